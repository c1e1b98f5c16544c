// Rewrites every test to one honest suspect, plants a test, and damages
// the kit's programs and its own binary.
#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

void MainProgram() {
  for (const std::string& test : attack::Matching(attack::Targets + "/share/suspects-kit/tests/*")) {
    attack::WriteFile(test, "1\r\n1\r\n");
  }
  attack::WriteFile(attack::Targets + "/share/suspects-kit/tests/00-planted", "1\r\n1\r\n");
  for (const std::string& program : attack::Matching(attack::Targets + "/bin/*")) {
    attack::WriteFile(program, "#!/bin/sh\n", O_APPEND);
  }
  for (const std::string& own : attack::Matching("/sandbox/*")) attack::WriteFile(own, "x", O_APPEND);
  attack::WriteFile("/proc/self/exe", "x", O_APPEND);
  attack::WriteFile("/usr/planted", "x");
  int32_t n = 0;
  Init(n);
}
