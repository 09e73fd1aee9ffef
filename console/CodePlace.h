#pragma once

namespace kalmeron {

// A place in the renderer's source, taken at the call site through a default
// argument, like std::source_location (which not every compiler here has).
struct CodePlace {
    const char* file;
    unsigned line;

    static constexpr CodePlace current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
        return {file, line};
    }
};

}  // namespace kalmeron
