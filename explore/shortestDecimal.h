#pragma once
// The edge a gesture asks for, as a number a person would type: the
// decimal with the fewest significant digits (at most nine) that lies
// within `tolerance` of `target` and that the prompts read as a single
// within it too. Among the shortest, the nearest to the target; an exact
// tie goes as rounding to that many digits goes, to the even last digit
// (9 rounds up to the next power of ten). Where no such decimal exists
// (the tolerance is narrower than the singles there), the shortest that
// reads as the single nearest the target. None where that single would
// overflow.
#include <optional>
#include <string>

namespace kalmeron {

struct TypedNumber {
    std::string text;  // as typed: "0.8", "-2", "1.5e-7"
    float value;       // what the prompts read from it
};

std::optional<TypedNumber> shortestDecimal(double target, double tolerance);

// The texts of `digits` (no leading or trailing zeros) times ten to the
// power `exponent` of its first digit: plain from 1e-6 to below 1e9, the
// exponent form outside ("1.5e-7").
std::string decimalText(bool negative, const std::string& digits, int exponent);

}  // namespace kalmeron
