// Runs the program on the fake platform with the given entry lines typed at
// its prompts and writes the screen, once the program waits for more, as a
// binary PPM: the frame an end-to-end run must show.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "platform/fake/fakePlatform.h"
#include "renderer/runProcess.h"

using namespace kalmeron;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: frameDump OUT.ppm [line ...]\n";
        return 2;
    }
    FakePlatform platform;
    for (int i = 2; i < argc; ++i) platform.typeText(std::string(argv[i]) + "\r");
    try {
        runProcess(platform);
    } catch (const KeyQueueClosed&) {
    }
    if (platform.shownFrame.empty()) {
        std::cerr << "frameDump: the program never showed a frame\n";
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << "P6\n" << frameWidth << " " << frameHeight << "\n255\n";
    for (uint8_t attribute : platform.shownFrame) {
        const Rgb& c = platform.palette[attribute & 15];
        out.put(static_cast<char>(c.r)).put(static_cast<char>(c.g)).put(static_cast<char>(c.b));
    }
    return out ? 0 : 1;
}
