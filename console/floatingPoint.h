#pragma once

namespace kalmeron {

// The floating-point behaviour the numeric model needs, set explicitly at
// start-up: binary64 rounding to nearest, with ties to even. Its error
// bounds and the conversions (lrint) rest on that. Exceptions stay masked:
// each store and conversion checks its own result, so a failure is
// reported at the operation that caused it.
void setUpFloatingPoint();

}  // namespace kalmeron
