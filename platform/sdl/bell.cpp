#include "platform/sdl/bell.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include <cstring>

namespace kalmeron {

namespace {

constexpr int sampleRate = 44100;
constexpr int toneHz = 800;
constexpr double toneSeconds = 0.25;
constexpr int16_t amplitude = 3000;  // about a tenth of full scale

// A square wave; the last few milliseconds fade so the tone ends without a click.
std::vector<int16_t> squareTone(int rate) {
    auto samples = size_t(rate * toneSeconds);
    size_t fade = size_t(rate / 200);
    std::vector<int16_t> tone(samples);
    for (size_t i = 0; i < samples; ++i) {
        bool high = (i * 2 * toneHz / size_t(rate)) % 2 == 0;
        double gain = i + fade > samples ? double(samples - i) / double(fade) : 1.0;
        tone[i] = int16_t((high ? amplitude : -amplitude) * gain);
    }
    return tone;
}

// The dummy and disk drivers accept a device that nobody hears.
bool isAudible(const char* driver) {
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "disk") != 0;
}

}  // namespace

Bell::Bell() {
    // A sound server's client sizes a large shared-memory file as it connects:
    // under a small file-size limit that would be SIGXFSZ, the end of the run.
    // Ignored meanwhile, the client sees an error instead and the open fails
    // or does without (the terminal's bell then serves).
    struct sigaction ignore {}, previous{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &previous);
    openDevice();
    sigaction(SIGXFSZ, &previous, nullptr);
    if (device_ == 0) {
        // Non-blocking, so that a terminal held by flow control cannot stall a ring.
        terminal_ = open("/dev/tty", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
}

void Bell::openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        if (isAudible(SDL_GetCurrentAudioDriver())) {
            SDL_AudioSpec want{}, have{};
            want.freq = sampleRate;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = 1024;
            device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
            if (device_ != 0) {
                tone_ = squareTone(have.freq);
                SDL_PauseAudioDevice(device_, 0);
            }
        }
        if (device_ == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

Bell::~Bell() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (terminal_ >= 0) close(terminal_);
}

void Bell::ring() noexcept {
    if (device_ != 0) {
        if (SDL_GetQueuedAudioSize(device_) == 0)
            SDL_QueueAudio(device_, tone_.data(), Uint32(tone_.size() * sizeof(int16_t)));
        return;
    }
    // Never standard output: that is the program's own output.
    ssize_t written = write(terminal_ >= 0 ? terminal_ : STDERR_FILENO, "\a", 1);
    (void)written;  // a bell that cannot sound is no failure
}

}  // namespace kalmeron
