#include "platform/web/webPlatform.h"
#include "renderer/runProcess.h"

using namespace kalmeron;

int main() {
    WebPlatform platform;
    return runProcess(platform);
}
