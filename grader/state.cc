// The grader's state, zero when the program starts like all module state.
#include "grader/grader_private.h"

namespace Grader {

int32_t N;
uint8_t Suspect[MaxSuspects];
int32_t RobbersLeft;
int32_t TestCount;
uint8_t InitDone;
uint8_t ResultDone;
uint8_t SetupDone;
Text ResultFile;
uint8_t Verdict;

}  // namespace Grader
