#include "platform/web/WebPlatform.h"
#include "renderer/runProcess.h"

int main() {
    WebPlatform platform;
    return runProcess(platform);
}
