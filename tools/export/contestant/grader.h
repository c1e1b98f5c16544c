// grader.h: the calls a solution of the suspects task makes.
//
// Your source includes this header, defines MainProgram() and calls Init
// first, then Test for the pairs it wants to ask about, then Result for
// every robber. The grader's main() calls MainProgram(); the run ends when
// it returns or calls Stop. A call that the grader refuses ends the run
// inside the call, so each call returns only when it was accepted.
//
// Use these calls and the C++ standard library; do not read standard input
// or write standard output: they may be the grader's channel.
#ifndef SUSPECTS_CONTESTANT_GRADER_H
#define SUSPECTS_CONTESTANT_GRADER_H

#include <cstdint>

// Stores the number of suspects, 1 to 10000, in N. Call it once, first.
void Init(int32_t& N);
// x: what suspect i says of suspect j, y: what j says of i (1 honest,
// 0 robber). At most 20000 calls, all of them before the first Result.
void Test(int32_t i, int32_t j, int32_t& x, int32_t& y);
// Names suspect i as a robber.
void Result(int32_t i);
// Ends the program at once with exit code `code`; returning from
// MainProgram is Stop(0). The judging system takes any other code for a
// run-time error, whatever the grader's verdict.
[[noreturn]] void Stop(int16_t code);

// Yours: the solution's main program.
void MainProgram();

#endif
