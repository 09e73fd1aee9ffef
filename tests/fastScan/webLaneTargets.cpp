// The lane targets' choice for the page's lanes tests, which build both of
// the page's targets, the one lane and WebAssembly SIMD, and run each case
// on both: what libhwy gives natively, which Debian does not build for
// WebAssembly. An engine that loads the module has WebAssembly SIMD, so
// both are always there.
#include <hwy/highway.h>

namespace hwy {

namespace {
int64_t targetsForTest = 0;  // 0: every target built
}

int64_t SupportedTargets() { return targetsForTest != 0 ? targetsForTest : HWY_TARGETS; }

void SetSupportedTargetsForTest(int64_t targets) {
    targetsForTest = targets;
    // The next dispatch chooses again.
    GetChosenTarget().DeInit();
}

ChosenTarget& GetChosenTarget() {
    static ChosenTarget chosen;
    return chosen;
}

}  // namespace hwy
