#include "app/web/poster.h"
#include "platform/web/webPlatform.h"
#include "renderer/entryText.h"
#include "renderer/runProcess.h"

using namespace kalmeron;

int main(int argc, char** argv) {
    // An instance started with "--poster" and kalmeron-render's arguments
    // draws a poster for the page (poster.js) instead of running the program.
    if (argc > 1 && std::string(argv[1]) == "--poster") return drawPoster({argv + 2, argv + argc});
    WebPlatform platform;
    platform.writeEntriesWith(&entryText);
    return runProcess(platform);
}
