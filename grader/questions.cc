// Test and Result: the solution's questions about a pair of suspects and
// its naming of the robbers. Both log the call and refuse one that breaks
// the protocol.
#include "grader/grader.h"
#include "grader/grader_private.h"
#include "grader/messages.h"

using namespace Grader;

static bool IsSuspect(int32_t i) { return i >= 1 && i <= N; }

// What suspect "from" says of suspect "about": an honest one tells the
// truth, a robber draws.
static int32_t Statement(int32_t from, int32_t about) {
  if (SuspectAt(from) == KindHonest) return SuspectAt(about);
  return Random(2);
}

void Test(int32_t i, int32_t j, int32_t& x, int32_t& y) {
  if (InitDone == 0) Fail(MsgNoInitYet);
  if (i == j || !IsSuspect(i) || !IsSuspect(j)) Fail(MsgBadTest);
  if (ResultDone == 1) Fail(MsgTestAfterResult);
  TestCount++;
  // Two statements, so the draw for x comes before the draw for y.
  int32_t says_i = Statement(i, j);
  int32_t says_j = Statement(j, i);
  LogTest(i, j, says_i, says_j);
  // The call over the limit is logged, but its answers never reach the
  // caller.
  if (TestCount > MaxTests) Fail(MsgTooManyTests);
  x = says_i;
  y = says_j;
}

void Result(int32_t i) {
  if (InitDone == 0) Fail(MsgNoInitYet);
  LogResult(i);
  if (!IsSuspect(i)) Fail(MsgBadResult);
  ResultDone = 1;
  if (SuspectAt(i) == KindHonest) {
    WriteInt(Output, i);
    EndWrite(Output);
    CheckIO();
    Fail(MsgNotARobber);
  }
  if (SuspectAt(i) == StateNamed) {
    WriteString(Output, MsgNamedBefore);
    WriteInt(Output, i);
    EndWrite(Output);
    CheckIO();
    Fail(MsgNamedBeforeEnd);
  }
  SuspectAt(i) = StateNamed;
  RobbersLeft--;
}
