#include "app/web/poster.h"
#include "platform/web/webPlatform.h"
#include "renderer/entry/entryText.h"
#include "renderer/fastScan/workerPool.h"
#include "renderer/runProcess.h"

using namespace kalmeron;

int main(int argc, char** argv) {
    // An instance started with "--poster" and kalmeron-render's arguments
    // draws a poster for the page (poster.js) instead of running the program.
    if (argc > 1 && std::string(argv[1]) == "--poster") return drawPoster({argv + 2, argv + argc});
    WebPlatform platform;
    platform.writeEntriesWith(&entryText);
    int status = runProcess(platform);
    // The scan's threads end with the run: their web workers, idle, then go
    // at once as the page lets go of the instance; one blocked in a wait
    // would outlive it by seconds, and with it the instance's memory.
    WorkerPool::shared().endThreads();
    return status;
}
