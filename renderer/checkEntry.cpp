#include "renderer/checkEntry.h"

#include "renderer/scanNumber.h"

CheckedEntry checkEntry(std::string_view line) {
    ScanResult number = scanNumber(line, 0);
    if (number.failure == ScanFailure::overflow) return {CheckedEntry::overflow, 0};
    if (number.failure == ScanFailure::typeMismatch) return {CheckedEntry::typeMismatch, 0};
    // Only blanks may follow the number; a second value after a comma is not one.
    size_t next = number.next;
    while (next < line.size() && line[next] == ' ') ++next;
    if (next != line.size()) return {CheckedEntry::redo, 0};
    return {CheckedEntry::accepted, number.value};
}
