// The prompts' own check of a line, for the page: a link types its numbers
// only up to the first one the prompt will refuse, and the visitor types on.
#include <emscripten.h>

#include "renderer/entry/checkEntry.h"

extern "C" {

// 1 when the prompt accepts `line` as one number, 0 when it answers "Redo from start".
EMSCRIPTEN_KEEPALIVE int webEntryAccepted(const char* line) {
    return kalmeron::checkEntry(line).verdict == kalmeron::CheckedEntry::accepted;
}

}
