// The C library of the web has no CPU affinity; the scan asks for it to
// know how many cores it may use. With threads: the browser's count (the
// call fails, so the scan asks std::thread). On one thread: one core.
#include <cerrno>
#include <sched.h>

extern "C" {

int sched_getaffinity(pid_t, size_t size, cpu_set_t* set) {
#ifdef __EMSCRIPTEN_PTHREADS__
    (void)size;
    (void)set;
    errno = ENOSYS;
    return -1;
#else
    CPU_ZERO_S(size, set);
    CPU_SET_S(0, size, set);
    return 0;
#endif
}

int __sched_cpucount(size_t size, const cpu_set_t* set) {
    int count = 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(set);
    for (size_t i = 0; i < size; ++i)
        for (unsigned char b = bytes[i]; b; b &= b - 1) ++count;
    return count;
}

}
