#pragma once
// Standard input, output and error as both programs treat them: a stream
// the program was started without is not written into silently, and a
// failed write to standard output is an error worth its own status.
#include <cstdio>

namespace kalmeron {

// Takes each of descriptors 0, 1 and 2 that is closed, with /dev/null opened
// the wrong way round (a write to it fails, a read too), so that nothing
// opened later gets its number and is then used as that stream, and what
// goes to a stream that was closed fails as it would have. Call first thing,
// before anything opens a descriptor.
void holdClosedStandardStreams();

// 0 when what was printed on `out` reached it (`printedAll`: every print
// call succeeded), else the error number.
int outputError(std::FILE* out, bool printedAll);

// For an answer such as the help: whether it reached `out`. If not,
// "PROGRAM: cannot write to standard output: why" goes to `err`, unless the
// reader went away (EPIPE): it wanted no more, and the status says enough.
bool answerPrinted(const char* program, std::FILE* out, std::FILE* err, bool printedAll);

}  // namespace kalmeron
