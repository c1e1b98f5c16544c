// The grader's call interface. A solution calls Init once, first; then Test
// for the pairs it wants to ask about; then Result for each robber. A call
// that breaks the protocol ends the run inside the call, so each of them
// returns only when it has accepted the call.
#ifndef SUSPECTS_GRADER_GRADER_H
#define SUSPECTS_GRADER_GRADER_H

#include <cstdint>

// Reads the test on the first call and stores the number of suspects in N.
void Init(int32_t& N);
// x: what suspect i says of suspect j, y: what j says of i (1 honest,
// 0 robber).
void Test(int32_t i, int32_t j, int32_t& x, int32_t& y);
// Names suspect i as a robber.
void Result(int32_t i);

#endif
