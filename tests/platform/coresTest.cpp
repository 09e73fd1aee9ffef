#include <gtest/gtest.h>

#include "platform/cores.h"

namespace kalmeron {
namespace {

TEST(Cores, IdleCoresLeaveTheCoresOtherProcessesRunOn) {
    struct Case {
        unsigned machine, usable, runnable, idle;
    } cases[] = {
        {15, 15, 1, 15},   // this thread alone
        {15, 15, 2, 14},   // one busy loop beside it
        {15, 15, 0, 15},   // no count read
        {15, 4, 2, 4},     // an affinity of four, the busy core elsewhere
        {15, 4, 14, 2},    // thirteen others
        {15, 15, 40, 1},   // a loaded machine still scans
        {1, 1, 3, 1},
        {8, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.machine << " cores, " << c.usable << " usable, " << c.runnable
                                        << " runnable");
        EXPECT_EQ(idleCoresOf(c.machine, c.usable, c.runnable), c.idle);
    }
    EXPECT_GE(idleCores(), 1u);
    EXPECT_LE(idleCores(), usableCores());
}

}  // namespace
}  // namespace kalmeron
