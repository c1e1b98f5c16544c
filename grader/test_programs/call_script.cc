// call_script: a solution that makes the grader calls listed in the
// environment variable GRADER_CALLS, blank-separated, in order:
//   I        Init
//   T:i,j    Test(i, j)
//   R:i      Result(i)
//   P        Test for every pair i < j of the grader's N, ascending
//   M:n      Test(1, 2) n times
//   S        read a number from standard input
//   W:text   write a line to Output
//   B:name   open the named file for reading (a FIFO waits there)
//   E        a run-time error of the solution (an overflow)
//   X:code   Stop(code)
// The program then ends normally.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "grader/grader.h"
#include "runtime/runtime.h"

static int32_t N;
static Text Waiting;

static void Survey() {
  for (int32_t i = 1; i < N; i++) {
    for (int32_t j = i + 1; j <= N; j++) {
      int32_t x = 0;
      int32_t y = 0;
      Test(i, j, x, y);
    }
  }
}

static void Run(const std::string& call) {
  const char kind = call[0];
  const std::string arg = call.size() > 2 ? call.substr(2) : "";
  int32_t x = 0;
  int32_t y = 0;
  switch (kind) {
    case 'I':
      Init(N);
      break;
    case 'T': {
      int32_t i = 0;
      int32_t j = 0;
      char comma = 0;
      std::istringstream(arg) >> i >> comma >> j;
      Test(i, j, x, y);
      break;
    }
    case 'R':
      Result(std::stoi(arg));
      break;
    case 'P':
      Survey();
      break;
    case 'M':
      for (int32_t n = std::stoi(arg); n > 0; n--) Test(1, 2, x, y);
      break;
    case 'S':
      ReadInt(Input);
      SkipLine(Input);
      CheckIO();
      break;
    case 'W':
      WriteString(Output, arg.c_str());
      EndLine(Output);
      CheckIO();
      break;
    case 'B':
      BindText(Waiting, arg.c_str());
      OpenRead(Waiting);
      CheckIO();
      break;
    case 'E':
      SubtractChecked(INT32_MIN, 1);
      break;
    case 'X':
      Stop(static_cast<int16_t>(std::stoi(arg)));
    default:
      std::abort();
  }
}

void MainProgram() {
  const char* calls = std::getenv("GRADER_CALLS");
  std::istringstream words(calls != nullptr ? calls : "");
  std::string call;
  while (words >> call) Run(call);
}
