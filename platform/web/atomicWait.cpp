// std::atomic's wait and notify for the threaded page. Emscripten's libc++
// (13) has no futex for them: its wait polls, each sleep half as long as it
// has waited so far (a worker that waited 40 ms wakes up to 20 ms late),
// and its notify wakes nobody. These take the place of its definitions
// (its atomic.cpp, which then never links): a wait sleeps on a futex of a
// table keyed by the address, and a notify wakes it. The one-thread page
// never waits on an atomic and keeps libc++'s own.
#ifdef __EMSCRIPTEN_PTHREADS__
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>

#include <emscripten/threading.h>

_LIBCPP_BEGIN_NAMESPACE_STD

namespace {

// As in libc++'s own, one table for the process: the interface is free
// functions of an address. Addresses that share an entry only wake each
// other spuriously, which every wait allows.
struct alignas(64) WaitEntry {
    atomic<uint32_t> changes{0};   // counts the notifies, the futex word
    atomic<uint32_t> sleepers{0};  // waits under way: a notify without any wakes nobody
};
constexpr size_t waitEntries = 256;
WaitEntry waitTable[waitEntries];

WaitEntry& entryOf(const volatile void* location) {
    auto address = reinterpret_cast<uintptr_t>(location);
    return waitTable[(address >> 2 ^ address >> 10) % waitEntries];
}

// Sequentially consistent on both sides: either the waiter's futex sees
// the notify's change, or the notify sees the waiter and wakes it.
void notifyAt(const volatile void* location) {
    WaitEntry& entry = entryOf(location);
    entry.changes.fetch_add(1);
    if (entry.sleepers.load() != 0) emscripten_futex_wake(&entry.changes, INT_MAX);
}

__cxx_contention_t monitorAt(const volatile void* location) { return entryOf(location).changes.load(); }

void waitAt(const volatile void* location, __cxx_contention_t monitored) {
    WaitEntry& entry = entryOf(location);
    entry.sleepers.fetch_add(1);
    // Returns at once if a notify came after the monitor's read.
    emscripten_futex_wait(&entry.changes, static_cast<uint32_t>(monitored), INFINITY);
    entry.sleepers.fetch_sub(1);
}

}  // namespace

// Every definition of libc++'s atomic.cpp, so that its object never links.
_LIBCPP_EXPORTED_FROM_ABI void __cxx_atomic_notify_one(void const volatile* location) { notifyAt(location); }
_LIBCPP_EXPORTED_FROM_ABI void __cxx_atomic_notify_all(void const volatile* location) { notifyAt(location); }
_LIBCPP_EXPORTED_FROM_ABI __cxx_contention_t __libcpp_atomic_monitor(void const volatile* location) {
    return monitorAt(location);
}
_LIBCPP_EXPORTED_FROM_ABI void __libcpp_atomic_wait(void const volatile* location, __cxx_contention_t monitored) {
    waitAt(location, monitored);
}
_LIBCPP_EXPORTED_FROM_ABI void __cxx_atomic_notify_one(__cxx_atomic_contention_t const volatile* location) {
    notifyAt(location);
}
_LIBCPP_EXPORTED_FROM_ABI void __cxx_atomic_notify_all(__cxx_atomic_contention_t const volatile* location) {
    notifyAt(location);
}
_LIBCPP_EXPORTED_FROM_ABI __cxx_contention_t __libcpp_atomic_monitor(__cxx_atomic_contention_t const volatile* location) {
    return monitorAt(location);
}
_LIBCPP_EXPORTED_FROM_ABI void __libcpp_atomic_wait(__cxx_atomic_contention_t const volatile* location,
                                                    __cxx_contention_t monitored) {
    waitAt(location, monitored);
}

_LIBCPP_END_NAMESPACE_STD
#endif
