#include <gtest/gtest.h>

#include "renderer/codeAddress.h"

using namespace kalmeron;

namespace {

// The renderer's sources lie in program order, 4 KiB each, four bytes a
// line; a place is named by its file's last component, wherever the build
// kept it. A file that is not one of them lies after them all.
TEST(CodeAddress, PlacesLieInProgramOrder) {
    struct Case {
        const char* file;
        unsigned line;
        uint16_t offset;
    } cases[] = {
        {"renderer/mainSequence.cpp", 16, 0x0054},
        {"/home/build/kalmeron/renderer/scan.h", 1, 0x1018},
        {"iteratePoint.h", 100, 0x21A4},
        {"renderer/promptNumber.cpp", 40, 0x30B4},
        {"renderer/consoleEnv.h", 8, 0x4034},
        {"tests/mainSequence.cpp.orig", 3, 0x4020},
    };
    uint16_t base = codeAddress(CodePlace::current()).base;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CodeAddress address = codeAddress(CodePlace{c.file, c.line});
        EXPECT_EQ(address.offset, c.offset);
        EXPECT_EQ(address.base, base);  // one base for the whole run
    }
}

}  // namespace
