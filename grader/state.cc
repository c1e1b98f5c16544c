// The grader's state, zero when the program starts like all module state,
// and its reset to zero for tests and fuzzers that run many programs in
// one process.
#include "grader/grader_private.h"

#include <cstring>

namespace Grader {

int32_t N;
uint8_t Suspect[MaxSuspects];
int32_t RobbersLeft;
int32_t TestCount;
uint8_t InitDone;
uint8_t ResultDone;
uint8_t SetupDone;
Text ResultFile;
uint8_t WrittenVerdict;

void Reset() {
  N = 0;
  memset(Suspect, 0, sizeof Suspect);
  RobbersLeft = 0;
  TestCount = 0;
  InitDone = 0;
  ResultDone = 0;
  SetupDone = 0;
  ResultFile = Text{};
  WrittenVerdict = VerdictNone;
}

}  // namespace Grader
