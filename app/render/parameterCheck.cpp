/*
 * Converts up to five argument strings by position into the fields of Entries. Each goes through
 * checkEntry, and a failed one adds a refusal line without stopping the loop, so one call reports
 * them all.
 */
#include "app/render/parameterCheck.h"

#include "platform/quotedArgument.h"
#include "renderer/entry/checkEntry.h"
#include "renderer/entry/parameterEntries.h"

namespace kalmeron {

namespace {

const char* refusal(CheckedEntry::Verdict verdict) {
    if (verdict == CheckedEntry::overflow) return "is out of range (Overflow)";
    if (verdict == CheckedEntry::typeMismatch) return "does not fit its type (Type mismatch)";
    return "is not a number";
}

}  // namespace

ParameterCheck checkParameters(const std::vector<std::string>& numbers) {
    ParameterCheck check{true, {}, {}};
    // The order must match parameterEntry::inOrder, whose names are looked up by the same index.
    float* values[5] = {&check.parameters.firstStep, &check.parameters.x1, &check.parameters.x2,
                        &check.parameters.y1, &check.parameters.y2};
    // Missing numbers keep their initial values, so an empty list is accepted.
    for (size_t i = 0; i < 5 && i < numbers.size(); ++i) {
        CheckedEntry entry = checkEntry(numbers[i]);
        if (entry.verdict == CheckedEntry::accepted) {
            *values[i] = entry.value;
            continue;
        }
        check.accepted = false;
        check.refusals.push_back(std::string(parameterEntry::inOrder[i].name) + ": " + quotedArgument(numbers[i]) + " " + refusal(entry.verdict));
    }
    // One refusal also discards the numbers that were accepted.
    if (!check.accepted) check.parameters = {};
    return check;
}

}  // namespace kalmeron
