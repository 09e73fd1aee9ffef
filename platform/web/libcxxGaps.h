#pragma once
// What emscripten's libc++ (13) lacks of C++20, and its C library of Linux,
// that the shared sources use, filled in for the web build only (given to
// every file with -include).
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {

template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}

// Decimal text to the nearest double. musl's strtod rounds correctly and its
// locale is always "C"; it reports ERANGE where the result overflows or
// underflows, and the value is then left alone, as from_chars does.
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    char text[64];
    size_t length = size_t(last - first);
    if (length == 0 || length >= sizeof text) return {first, errc::invalid_argument};
    memcpy(text, first, length);
    text[length] = 0;
    char* end = nullptr;
    errno = 0;
    double parsed = strtod(text, &end);
    if (end == text) return {first, errc::invalid_argument};
    const char* stop = first + (end - text);
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = parsed;
    return {stop, errc{}};
}

// The shortest text that reads back as `value` (musl's strtof rounds
// correctly), in printf's %g form rather than to_chars's own choice of form.
inline to_chars_result to_chars(char* first, char* last, float value) {
    char text[32];
    int length = 0;
    for (int digits = 1; digits <= 9; ++digits) {
        length = snprintf(text, sizeof text, "%.*g", digits, double(value));
        if (strtof(text, nullptr) == value || value != value) break;
    }
    if (length < 0 || length > last - first) return {last, errc::value_too_large};
    memcpy(first, text, size_t(length));
    return {first + length, errc{}};
}

}  // namespace std
#endif

// The page's C library has no renameat2, and its file system no hard links
// for the fallback of a link and an unlink. One program alone owns that file
// system, so a look before the rename is as good as the flag there.
#if defined(__EMSCRIPTEN__) && !defined(RENAME_NOREPLACE)
#include <fcntl.h>
#include <unistd.h>
#define RENAME_NOREPLACE 1
inline int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned flags) {
    if ((flags & RENAME_NOREPLACE) && faccessat(toDirectory, to, F_OK, 0) == 0) {
        errno = EEXIST;
        return -1;
    }
    return renameat(fromDirectory, from, toDirectory, to);
}
#endif
