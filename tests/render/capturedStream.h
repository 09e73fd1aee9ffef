#pragma once
// A stream that keeps what is written to it, for the tool's standard streams.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kalmeron {

// A stream that collects what is written to it.
struct CapturedStream {
    char* data = nullptr;
    size_t size = 0;
    std::FILE* file = open_memstream(&data, &size);
    ~CapturedStream() {
        if (file) std::fclose(file);
        std::free(data);
    }
    std::string text() {
        std::fflush(file);
        return std::string(data, size);
    }
};

}  // namespace kalmeron
