#pragma once
// Start-up, the run, and every way it ends: the report or "*Break*", the
// termination, and the exit status.
#include <functional>
#include <string>

#include "console/Console.h"

struct RunTimeError;

// Runs `program` (which never returns normally) on this thread and returns
// the exit status once the termination has run.
int runProgram(Console& console, const std::function<void()>& program);

// The report line of a run-time error, from its leading CR LF to its last.
std::string errorReport(const RunTimeError& error);
