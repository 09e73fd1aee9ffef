#include "platform/sdl/SdlPlatform.h"
#include "renderer/kalmeron.h"

int main() {
    SdlPlatform platform;
    return platform.run([&] { return runKalmeron(platform); });
}
