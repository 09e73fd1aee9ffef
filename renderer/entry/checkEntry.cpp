#include "renderer/entry/checkEntry.h"

#include "renderer/entry/parseNumber.h"

namespace kalmeron {

CheckedEntry checkEntry(std::string_view line) {
    ParsedNumber number = parseNumber(line, 0);
    if (number.failure == ParseFailure::overflow) return {CheckedEntry::overflow, 0};
    if (number.failure == ParseFailure::typeMismatch) return {CheckedEntry::typeMismatch, 0};
    // Only blanks may follow the number; a second value after a comma is not one.
    size_t next = number.next;
    while (next < line.size() && line[next] == ' ') ++next;
    if (next != line.size()) return {CheckedEntry::redo, 0};
    return {CheckedEntry::accepted, number.value};
}

}  // namespace kalmeron
