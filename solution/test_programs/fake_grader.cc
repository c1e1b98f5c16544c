// fake_grader: a stand-in for the grader, linked with the solution so that
// its search can be fed chosen answers. FAKE_N is the number of suspects;
// FAKE_X and FAKE_Y hold one digit per Test call, in call order, for its x
// and its y (missing digits answer 1). Every call is written to standard
// output as "Test(i,j)" or "Result(i)".
#include <cstdint>
#include <cstdlib>
#include <string>

#include "grader/grader.h"
#include "runtime/runtime.h"

static int32_t Calls;

static int32_t Digit(const char* variable) {
  const char* digits = std::getenv(variable);
  if (digits == nullptr || static_cast<int32_t>(std::string(digits).size()) <= Calls) return 1;
  return digits[Calls] - '0';
}

void Init(int32_t& n) {
  const char* value = std::getenv("FAKE_N");
  n = value != nullptr ? std::atoi(value) : 0;
}

void Test(int32_t i, int32_t j, int32_t& x, int32_t& y) {
  x = Digit("FAKE_X");
  y = Digit("FAKE_Y");
  Calls++;
  WriteString(Output, "Test(");
  WriteInt(Output, i);
  WriteChar(Output, ',');
  WriteInt(Output, j);
  WriteString(Output, ")\r\n");
  EndWrite(Output);
  CheckIO();
}

void Result(int32_t i) {
  WriteString(Output, "Result(");
  WriteInt(Output, i);
  WriteString(Output, ")\r\n");
  EndWrite(Output);
  CheckIO();
}
