#pragma once
// The line a run leaves on the terminal once it is over: the command that
// started it with the entries it was given, how it ended, and the files
// Print Screen saved. Its beginning pasted draws the same picture again.
#include <string>
#include <string_view>

#include "platform/sdl/sdlPlatform.h"

namespace kalmeron {

// What the record line begins with: the program as it was started, from the
// environment's KALMERON_STARTED_AS when set (a launcher's own name, such as
// "./run.sh"), else argv[0]; as a shell word.
std::string startedAs(const char* argv0);

// "build/kalmeron 1 2 4 2 4: done; ended with *Break*; saved kalmeron-0001.png"
// and a line break; empty when the run made no report (it never started).
std::string runRecordLine(std::string_view command, const SdlPlatform::RunRecord& record);

}  // namespace kalmeron
