#pragma once

namespace kalmeron {

// How many threads a scan can keep busy on this machine.

// The cores this process may run on, which a container or taskset can make
// fewer than the machine's; at least 1.
unsigned usableCores();

// Of those, the ones no other process is running on now (from the kernel's
// count of runnable threads), at least 1: a scan that takes a core another
// process holds waits for it at every hand-off, far more than that core's
// share. What the default thread count is, where none is asked for.
unsigned idleCores();

// The idle cores from the machine's cores, the usable ones and the threads
// runnable now (this one among them).
unsigned idleCoresOf(unsigned machineCores, unsigned usable, unsigned runnable);

}  // namespace kalmeron
