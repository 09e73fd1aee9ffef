#pragma once

namespace kalmeron {

// Standard input, output and error as the program expects them to be.

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// nothing opened later takes its number and is then used as that stream.
// Call first thing, before anything opens a descriptor.
void openClosedStandardStreams();

}  // namespace kalmeron
