#pragma once
// The instruction sets the lanes run on: those this CPU has among those
// built (only the build's own where it chooses statically). Tests run the
// scan on each in turn.
#include <cstdint>
#include <string>
#include <vector>

namespace kalmeron {

std::vector<int64_t> laneTargets();
void useLaneTarget(int64_t target);  // for the scans that follow, in the whole process
std::string laneTargetName(int64_t target);

// singleLog::ln of positive finite singles, in the lanes of the chosen target.
void lnInLanes(const float* values, double* logs, int count);

}  // namespace kalmeron
