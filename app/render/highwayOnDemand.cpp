// Highway's two entry points for the lanes' dispatch, standing in for
// libhwy's own, which they load at the first dispatch: loading libhwy runs
// its start-up work (a timer calibration of several milliseconds), more
// than a cheap picture, which never enters the lanes, takes to scan.
// Linked into kalmeron-render alone; everything else links libhwy itself.
#include <dlfcn.h>

#include <cstdint>

#include <hwy/targets.h>

namespace {

struct Highway {
    hwy::ChosenTarget& (*chosenTarget)() = nullptr;
    int64_t (*supportedTargets)() = nullptr;
};

// Never unloaded: the lanes may dispatch until the process ends.
Highway loaded() {
    Highway h;
    void* library = dlopen(KALMERON_HWY_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) return h;
    h.chosenTarget = reinterpret_cast<hwy::ChosenTarget& (*)()>(dlsym(library, "_ZN3hwy15GetChosenTargetEv"));
    h.supportedTargets = reinterpret_cast<int64_t (*)()>(dlsym(library, "_ZN3hwy16SupportedTargetsEv"));
    if (!h.chosenTarget || !h.supportedTargets) h = Highway{};
    return h;
}

const Highway& highway() {
    static const Highway h = loaded();
    return h;
}

}  // namespace

namespace hwy {

// Without the library (or without its symbols) the lanes run the target
// every build has, the one this program is compiled for: the same pictures,
// only slower.
ChosenTarget& GetChosenTarget() {
    static ChosenTarget baseline;
    return highway().chosenTarget ? highway().chosenTarget() : baseline;
}

int64_t SupportedTargets() { return highway().supportedTargets ? highway().supportedTargets() : HWY_STATIC_TARGET; }

}  // namespace hwy
