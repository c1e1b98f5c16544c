// What the grader's modules share: its state and its private operations.
// Everything lives in namespace Grader so that a solution's own names
// (its N, say) never meet the grader's.
#ifndef SUSPECTS_GRADER_GRADER_PRIVATE_H
#define SUSPECTS_GRADER_GRADER_PRIVATE_H

#include <cstdint>

#include "grader/rules.h"
#include "runtime/runtime.h"

namespace Grader {

// Suspect states: the kinds of "Input.Txt" (KindRobber, KindHonest), and a
// robber already named.
constexpr uint8_t StateNamed = 2;

extern int32_t N;                    // 1..10000 once the setup accepted the test
extern uint8_t Suspect[MaxSuspects];  // state of suspect i at Suspect[i - 1]
extern int32_t RobbersLeft;
extern int32_t TestCount;
extern uint8_t InitDone;
extern uint8_t ResultDone;
extern uint8_t SetupDone;  // the test has been read and accepted
extern Text ResultFile;
// What "Result.Txt" holds once it is written and closed, for a program
// that reports the verdict further (the interactor's callers).
constexpr uint8_t VerdictNone = 0;
constexpr uint8_t VerdictPassed = 1;
constexpr uint8_t VerdictNotPassed = 2;
extern uint8_t WrittenVerdict;

// Suspects are numbered from 1.
inline uint8_t& SuspectAt(int32_t i) { return Suspect[i - 1]; }

void Setup();
// The call lines of the log, each one write statement and its check.
// PrepareTestLines makes the number texts of the Test lines for suspects
// 1..n, once the test is read; LogTest needs them.
void PrepareTestLines(int32_t n);
void LogInit(int32_t n);
void LogTest(int32_t i, int32_t j, int32_t x, int32_t y);
void LogResult(int32_t i);
[[noreturn]] void Fail(const char* message);
void Finish();

// Every variable above back to zero, as at program start.
void Reset();

}  // namespace Grader

#endif
