// A solution that keeps 32 threads busy (each for at most 20 seconds), so
// that it spends CPU time many times faster than wall time.
#include <time.h>

#include <thread>
#include <vector>

#include "grader/grader.h"
#include "runtime/runtime.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  std::vector<std::thread> threads;
  for (int t = 0; t < 32; t++) {
    threads.emplace_back([] {
      for (time_t end = time(nullptr) + 20; time(nullptr) < end;) {
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}
