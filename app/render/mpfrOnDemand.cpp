// The GNU MPFR calls of the exact path (renderer/model/exactModel.cpp),
// standing in for libmpfr's own, which they load at the first call: most
// pictures never take the exact path, and a cheap picture takes a few
// milliseconds, in which mapping and relocating libmpfr shows.
// Linked into kalmeron-render alone; everything else links libmpfr itself.
// The Debian package still depends on libmpfr (cmake/debianPackage.cmake).
#include <dlfcn.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include <mpfr.h>

namespace {

struct Mpfr {
    decltype(&mpfr_init2) init2;
    decltype(&mpfr_clear) clear;
    decltype(&mpfr_free_cache2) freeCache2;
    decltype(&mpfr_set_flt) setFlt;
    decltype(&mpfr_get_flt) getFlt;
    decltype(&mpfr_set4) set4;
    decltype(&mpfr_add) add;
    decltype(&mpfr_sub) sub;
    decltype(&mpfr_ui_sub) uiSub;
    decltype(&mpfr_mul) mul;
    decltype(&(mpfr_mul_si)) mulSi;
    decltype(&mpfr_mul_2ui) mul2ui;
    decltype(&(mpfr_div_si)) divSi;
    decltype(&mpfr_log) log;
};

// As the loader reports a library missing at start-up, with its status:
// the picture cannot go on without the exact path.
[[noreturn]] void cannotLoad(const char* why) {
    std::fprintf(stderr, "kalmeron-render: error while loading shared libraries: %s\n", why ? why : KALMERON_MPFR_SONAME);
    _exit(127);
}

template <class Function>
void bind(void* library, Function& function, const char* name) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function) cannotLoad(dlerror());
}

// Never unloaded: any thread may take the exact path until the process ends.
Mpfr loaded() {
    void* library = dlopen(KALMERON_MPFR_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) cannotLoad(dlerror());
    Mpfr m;
    bind(library, m.init2, "mpfr_init2");
    bind(library, m.clear, "mpfr_clear");
    bind(library, m.freeCache2, "mpfr_free_cache2");
    bind(library, m.setFlt, "mpfr_set_flt");
    bind(library, m.getFlt, "mpfr_get_flt");
    bind(library, m.set4, "mpfr_set4");
    bind(library, m.add, "mpfr_add");
    bind(library, m.sub, "mpfr_sub");
    bind(library, m.uiSub, "mpfr_ui_sub");
    bind(library, m.mul, "mpfr_mul");
    bind(library, m.mulSi, "mpfr_mul_si");
    bind(library, m.mul2ui, "mpfr_mul_2ui");
    bind(library, m.divSi, "mpfr_div_si");
    bind(library, m.log, "mpfr_log");
    return m;
}

const Mpfr& mpfr() {
    static const Mpfr m = loaded();
    return m;
}

}  // namespace

// The names in parentheses: mpfr.h makes some of them macros.
extern "C" {

void(mpfr_inits2)(mpfr_prec_t precision, mpfr_ptr x, ...) {
    va_list more;
    va_start(more, x);
    for (; x; x = va_arg(more, mpfr_ptr)) mpfr().init2(x, precision);
    va_end(more);
}

void(mpfr_clears)(mpfr_ptr x, ...) {
    va_list more;
    va_start(more, x);
    for (; x; x = va_arg(more, mpfr_ptr)) mpfr().clear(x);
    va_end(more);
}

void(mpfr_free_cache2)(mpfr_free_cache_t way) { mpfr().freeCache2(way); }
int(mpfr_set_flt)(mpfr_ptr to, float value, mpfr_rnd_t r) { return mpfr().setFlt(to, value, r); }
float(mpfr_get_flt)(mpfr_srcptr from, mpfr_rnd_t r) { return mpfr().getFlt(from, r); }
int(mpfr_set4)(mpfr_ptr to, mpfr_srcptr from, mpfr_rnd_t r, int sign) { return mpfr().set4(to, from, r, sign); }
int(mpfr_add)(mpfr_ptr to, mpfr_srcptr a, mpfr_srcptr b, mpfr_rnd_t r) { return mpfr().add(to, a, b, r); }
int(mpfr_sub)(mpfr_ptr to, mpfr_srcptr a, mpfr_srcptr b, mpfr_rnd_t r) { return mpfr().sub(to, a, b, r); }
int(mpfr_ui_sub)(mpfr_ptr to, unsigned long a, mpfr_srcptr b, mpfr_rnd_t r) { return mpfr().uiSub(to, a, b, r); }
int(mpfr_mul)(mpfr_ptr to, mpfr_srcptr a, mpfr_srcptr b, mpfr_rnd_t r) { return mpfr().mul(to, a, b, r); }
int(mpfr_mul_si)(mpfr_ptr to, mpfr_srcptr a, long b, mpfr_rnd_t r) { return mpfr().mulSi(to, a, b, r); }
int(mpfr_mul_2ui)(mpfr_ptr to, mpfr_srcptr a, unsigned long b, mpfr_rnd_t r) { return mpfr().mul2ui(to, a, b, r); }
int(mpfr_div_si)(mpfr_ptr to, mpfr_srcptr a, long b, mpfr_rnd_t r) { return mpfr().divSi(to, a, b, r); }
int(mpfr_log)(mpfr_ptr to, mpfr_srcptr a, mpfr_rnd_t r) { return mpfr().log(to, a, r); }

}  // extern "C"
