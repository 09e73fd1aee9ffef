#pragma once
// Last-resort hand-back of the terminal on a crash. A signal handler can
// reach nothing but what it is given ahead of time, so the state it needs
// lives here, written once before the handlers go in.
#include <termios.h>

namespace kalmeron {

// Remembers how to give the terminal back: `ttyFd` gets `saved` again (-1
// for none) and, when `showCursor`, standard output gets the show-cursor
// sequence. Installs the handlers for the crash signals and every other
// signal that would end the process, std::terminate and exit(); each
// restores the terminal and then dies the way it would have. Called under
// the terminal's lock, by whichever thread takes it over (main or signal).
void armCrashRestore(int ttyFd, const termios& saved, bool showCursor);
// The terminal has been handed back the ordinary way: crashes leave it alone.
void disarmCrashRestore();

// Whether the screen holds a note of the platform's own that the crash's
// hand-back wipes (from the top left, where the note stands, to the end).
void eraseNoteAfterCrash(bool erase);

// Async-signal-safe, on any thread: restores the terminal if armed.
void restoreTerminalAfterCrash();

}  // namespace kalmeron
