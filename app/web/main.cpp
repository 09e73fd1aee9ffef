#include "platform/web/WebPlatform.h"
#include "renderer/kalmeron.h"

int main() {
    WebPlatform platform;
    return runKalmeron(platform);
}
