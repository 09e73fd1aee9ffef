/*
 * Reads the number from the spelling of the path alone, without asking the file system: /dev/fd/3
 * gives 3, and a spelling such as /dev//stdout gives nothing.
 */
#include "app/render/namedDescriptor.h"

namespace kalmeron {

std::optional<int> namedDescriptor(const std::string& path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    for (const char* folder : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
        if (!path.starts_with(folder)) continue;
        std::string number = path.substr(std::string(folder).size());
        // Nine digits fit an int. Leading zeros are refused, so 0 passes but 03 does not.
        if (number.empty() || number.size() > 9 || (number.size() > 1 && number[0] == '0')) return std::nullopt;
        int descriptor = 0;
        for (char c : number) {
            if (c < '0' || c > '9') return std::nullopt;
            descriptor = descriptor * 10 + (c - '0');
        }
        return descriptor;
    }
    return std::nullopt;
}

}  // namespace kalmeron
