/*
 * Runs the program on the web platform, with entryText set as its entry writer beforehand.
 */
#include "platform/web/webPlatform.h"
#include "renderer/entryText.h"
#include "renderer/runProcess.h"

using namespace kalmeron;

int main() {
    WebPlatform platform;
    platform.writeEntriesWith(&entryText);
    return runProcess(platform);
}
