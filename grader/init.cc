// Init: the solution's first call. It runs the setup once and hands the
// number of suspects over; any later call is logged and refused.
#include "grader/grader.h"
#include "grader/grader_private.h"
#include "grader/messages.h"

using namespace Grader;

void Init(int32_t& n) {
  if (InitDone == 0) {
    Setup();
    PrepareTestLines(N);
  }
  LogInit(N);
  if (ResultDone == 1) Fail(MsgInitAfterResult);
  if (InitDone == 1) Fail(MsgSecondInit);
  n = N;
  InitDone = 1;
}
