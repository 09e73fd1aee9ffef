#pragma once
// Paths that name one of the tool's own descriptors: /dev/stdin,
// /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N. A picture for one
// is written into that descriptor, as for "-o -": at its offset and with its
// flags (a pipe, a log opened for appending), never through the file behind
// it, which a rename would replace.
#include <optional>
#include <string>

namespace kalmeron {

std::optional<int> namedDescriptor(const std::string& path);

}  // namespace kalmeron
