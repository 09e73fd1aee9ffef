/*
 * Wraps an argument in single quotes for a message, masking control bytes and limiting its length.
 */
#include "app/render/quotedArgument.h"

namespace kalmeron {

std::string quotedArgument(std::string_view argument) {
    std::string shown = "'";
    for (char c : argument.substr(0, longestQuote)) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters.
        auto byte = static_cast<unsigned char>(c);
        shown += byte < 0x20 || byte == 0x7F ? '?' : c;
    }
    if (argument.size() > longestQuote) shown += "...";
    return shown + "'";
}

}  // namespace kalmeron
