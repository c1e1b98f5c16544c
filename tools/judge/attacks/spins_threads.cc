// Starts up to 200 threads that spin, up to 20 seconds of wall time.
#include <time.h>

#include <thread>
#include <vector>

#include "runtime/runtime.h"
#include "tools/judge/attacks/attack.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  std::vector<std::thread> threads;
  time_t end = time(nullptr) + 20;
  for (int t = 0; t < 200; t++) {
    try {
      threads.emplace_back([end] {
        volatile unsigned spin = 0;
        while (time(nullptr) < end) spin = spin + 1;
      });
    } catch (const std::system_error&) {
      break;  // the process cap
    }
  }
  for (std::thread& thread : threads) thread.join();
}
