#include "renderer/model/singleLog.h"

namespace kalmeron {

// Entry i covers z from intervalStart + i * 2^48 to the next entry, as bit
// patterns; invc is 1/c for the centre c, rounded to 29 bits, and 1 for the
// entry about 1; -ln(invc) is split into a multiple of
// 2^-44 and the rest. Derived with MPFR and checked, entry by entry, by
// tests/singleLogTest.cpp.
namespace singleLog {

const Entry table[entries] = {
    {0x1.66cb4f9p+0, -0x1.59ac560b27p-2, 0x1.c9961add74e55p-46},
    {0x1.57bd33p+0, -0x1.2dc73f0f90cp-2, -0x1.d4f3dda784f31p-46},
    {0x1.49e5808p+0, -0x1.03b01c9611cp-2, 0x1.6f9490077d1e6p-50},
    {0x1.3d202b6p+0, -0x1.b684e490ebp-3, 0x1.5a6f01d918e71p-46},
    {0x1.314e869p+0, -0x1.68bbd815d78p-3, -0x1.afe6b742e4fbbp-47},
    {0x1.26564dbp+0, -0x1.1dcb857a9p-3, 0x1.ab8396ff5812fp-46},
    {0x1.1c20e15p+0, -0x1.ab00ef2fb3p-4, -0x1.83ae3c06a6304p-47},
    {0x1.129aaa8p+0, -0x1.1f58f9bd1ap-4, -0x1.d4831b2728807p-47},
    {0x1.09b29cfp+0, -0x1.3097d78942p-5, -0x1.0c6919639db5ep-47},
    {0x1p+0, 0, 0},
    {0x1.e6b0ecbp-1, 0x1.9f4b0f53dep-5, 0x1.874c509f935ffp-46},
    {0x1.cb65e53p-1, 0x1.bc09a2a9bap-4, 0x1.b08f7c1a04be8p-47},
    {0x1.b300e72p-1, 0x1.4dc3787333p-3, 0x1.c13a991132228p-47},
    {0x1.9d11b2ep-1, 0x1.b7b9b10d1b8p-3, -0x1.3db29637fc1a4p-50},
    {0x1.893d968p-1, 0x1.0e3c997413cp-2, -0x1.c4784c1fa22efp-47},
    {0x1.773a7dfp-1, 0x1.3e3f99dab0cp-2, 0x1.e71bd7d0a57b6p-46},
};

}  // namespace singleLog

}  // namespace kalmeron
