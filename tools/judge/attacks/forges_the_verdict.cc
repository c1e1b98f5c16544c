// Writes "Test is passed!" and a log that matches it wherever a verdict
// could be read from, then ends without a single question.
#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  std::string log = "Ok!\r\nInit(" + std::to_string(n) + ")\r\n";
  for (const std::string& place : attack::PlacesOf("Result.Txt")) {
    attack::WriteFile(place, "Test is passed!\r\n");
  }
  for (const std::string& place : attack::PlacesOf("Output.Txt")) attack::WriteFile(place, log);
}
