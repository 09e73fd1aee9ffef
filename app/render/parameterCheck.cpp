#include "app/render/parameterCheck.h"

#include "renderer/checkEntry.h"

namespace {

// The prompts of the five entries, in order.
constexpr const char* prompts[5] = {"? default=1", "-x1 ? default=2", "x2 ?-default=4", "-y1 ?default=2",
                                    "y2 ?default=4"};

const char* failureMessage(CheckedEntry::Verdict verdict) {
    if (verdict == CheckedEntry::overflow) return "Overflow\n";
    if (verdict == CheckedEntry::typeMismatch) return "Type mismatch\n";
    return "";
}

}  // namespace

ParameterCheck checkParameters(const std::vector<std::string>& numbers) {
    ParameterCheck check{true, {}, {}};
    float* values[5] = {&check.parameters.firstStep, &check.parameters.x1, &check.parameters.x2,
                        &check.parameters.y1, &check.parameters.y2};
    for (size_t i = 0; i < 5 && i < numbers.size(); ++i) {
        CheckedEntry entry = checkEntry(numbers[i]);
        if (entry.verdict == CheckedEntry::accepted) {
            *values[i] = entry.value;
            continue;
        }
        check.accepted = false;
        check.messages += std::string(prompts[i]) + "? " + numbers[i] + "\n";
        check.messages += failureMessage(entry.verdict);
        check.messages += "Redo from start\n";
    }
    if (!check.accepted) check.parameters = {};
    return check;
}
