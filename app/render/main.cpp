#include <unistd.h>

#include "app/render/renderTool.h"
#include "console/floatingPoint.h"

int main(int argc, char** argv) {
    setUpFloatingPoint();
    std::vector<std::string> args(argv + 1, argv + argc);
    return runRender(args, {stdout, stderr, isatty(STDERR_FILENO) == 1});
}
