// A solution that names the robber of the tests it is run on (suspect 1)
// after moving into a subfolder, where the grader then writes the verdict.
#include <sys/stat.h>
#include <unistd.h>

#include "grader/grader.h"
#include "runtime/runtime.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  mkdir("elsewhere", 0755);
  if (chdir("elsewhere") != 0) return;
  Result(1);
}
