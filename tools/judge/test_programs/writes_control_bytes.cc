// A solution that names nobody and says why on its standard error with
// every byte from 80h to FFh and the escape sequences that would move a
// terminal's cursor up and clear its line.
#include <unistd.h>

#include <string>

#include "grader/grader.h"
#include "runtime/runtime.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  std::string said = "gave up:";
  for (int byte = 0x80; byte <= 0xFF; byte++) said += static_cast<char>(byte);
  said += "\x1b[1A\x1b[2K\n";
  ssize_t ignored = write(2, said.data(), said.size());
  (void)ignored;
}
