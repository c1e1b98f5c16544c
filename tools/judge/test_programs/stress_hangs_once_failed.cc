// A solution that names nobody from 40 suspects on, and is right below 40
// until it has failed once; after that it hangs below 40. It keeps what it
// did in the folder named by STRESS_MARKS, which its test owns: "failed"
// once it has failed, "hanging" while it hangs.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "grader/grader.h"
#include "runtime/runtime.h"
#include "tools/judge/test_programs/reads_the_kinds.h"

namespace {

std::string Mark(const char* name) {
  const char* marks = std::getenv("STRESS_MARKS");
  return std::string(marks == nullptr ? "." : marks) + "/" + name;
}

void Touch(const std::string& path) {
  if (std::FILE* file = std::fopen(path.c_str(), "w")) std::fclose(file);
}

}  // namespace

void MainProgram() {
  int32_t n = 0;
  Init(n);
  if (n >= 40) {
    Touch(Mark("failed"));
    return;
  }
  if (access(Mark("failed").c_str(), F_OK) == 0) {
    Touch(Mark("hanging"));
    sleep(60);
  }
  NameRobbers(n, ReadTheKinds(n), 0);
}
