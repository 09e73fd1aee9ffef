#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sdl/bell.h"

using namespace kalmeron;

namespace {

// Runs `body` with standard output sent into a pipe; returns what reached it.
template <typename Body>
std::string captureStandardOutput(Body body) {
    std::fflush(stdout);
    int pipeEnds[2];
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
    // Where the disk driver would write what it plays.
    std::string played = testing::TempDir() + "bellTest-played.raw";
    std::remove(played.c_str());
    setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    for (const char* driver : {"dummy", "disk"}) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
        std::string output = captureStandardOutput([] {
            Bell bell;
            // No device nobody hears is held open: the sound system is let go at once.
            EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
            for (int i = 0; i < 3; ++i) bell.ring();
        });
        EXPECT_EQ(output, "") << driver;
        EXPECT_NE(access(played.c_str(), F_OK), 0) << driver << " played into " << played;
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    unsetenv("SDL_DISKAUDIOFILE");
}

}  // namespace
