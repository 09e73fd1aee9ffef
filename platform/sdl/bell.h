#pragma once
// The PC speaker's beep: a short tone on the sound device, or the terminal's
// bell where there is none.
#include <SDL_audio.h>

#include <cstdint>
#include <vector>

namespace kalmeron {

class Bell {
public:
    // On the platform thread, after SDL_Init: opens the audio device if one exists.
    Bell();
    ~Bell();
    Bell(const Bell&) = delete;
    Bell& operator=(const Bell&) = delete;

    // Any thread; returns at once. A ring while a tone still sounds adds nothing.
    void ring() noexcept;

private:
    void openDevice();

    SDL_AudioDeviceID device_ = 0;
    std::vector<int16_t> tone_;
    int terminal_ = -1;  // where "\a" goes without a device
};

}  // namespace kalmeron
