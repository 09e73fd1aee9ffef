#pragma once

namespace kalmeron {

// How many threads a scan can keep busy on this machine.

// The cores this process may run on, which a container or taskset can make
// fewer than the machine's; at least 1.
unsigned usableCores();

}  // namespace kalmeron
