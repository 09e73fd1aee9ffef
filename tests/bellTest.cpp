/*
 * Checks that a Bell without an audio device leaves standard output empty: descriptor 1 is swapped
 * for a pipe while the bell is made and rung three times, then restored, and what the pipe holds
 * is compared with the empty string.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/sdl/bell.h"

using namespace kalmeron;

namespace {

// Runs `body` with standard output sent into a pipe; returns what reached it.
template <typename Body>
std::string captureStandardOutput(Body body) {
    // Text buffered earlier would otherwise be flushed into the pipe and counted as the body's.
    std::fflush(stdout);
    int pipeEnds[2];
    // Nothing reads while the body runs, so a blocking pipe could hang the test once full.
    if (pipe2(pipeEnds, O_NONBLOCK) != 0) return "<no pipe>";
    int saved = dup(STDOUT_FILENO);
    dup2(pipeEnds[1], STDOUT_FILENO);
    body();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(pipeEnds[1]);
    std::string seen;
    char buffer[64];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, size_t(n));
    close(pipeEnds[0]);
    return seen;
}

TEST(Bell, WithoutAnAudibleDeviceItRingsTheTerminalNeverStandardOutput) {
    for (const char* driver : {"dummy", "disk"}) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
        std::string output = captureStandardOutput([] {
            Bell bell;
            EXPECT_FALSE(bell.hasAudioDevice());
            for (int i = 0; i < 3; ++i) bell.ring();
        });
        EXPECT_EQ(output, "") << driver;
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
}

}  // namespace
