// Google Benchmark for the work of one protocol line: ReadInt with its
// SkipLine over a file of numbers, WriteInt into a disk file, and one
// accepted Test call of the grader with its log line. The files are real
// (in a scratch folder), so the figures include the runtime's 128-byte
// hand-ons to the operating system.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "grader/grader.h"
#include "runtime/runtime.h"

namespace {

struct Scratch {
  std::filesystem::path path;
  Scratch() {
    char pattern[] = "/tmp/suspects-perftest-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string file = (path / name).string();
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
};

const Scratch& Folder() {
  static Scratch scratch;
  return scratch;
}

constexpr int NumbersPerFile = 100000;

void BM_ReadInt(benchmark::State& state) {
  std::string numbers;
  for (int i = 0; i < NumbersPerFile; i++) numbers += "1234567\r\n";
  static Text file;
  BindText(file, Folder().Write("Numbers.Txt", numbers).c_str());
  OpenRead(file);
  int left = NumbersPerFile;
  for (auto _ : state) {
    if (left-- == 0) {
      OpenRead(file);  // back to the start
      left = NumbersPerFile - 1;
    }
    benchmark::DoNotOptimize(ReadInt(file));
    SkipLine(file);
  }
  CloseText(file);
  if (InOutRes != 0) state.SkipWithError("I/O error");
}
BENCHMARK(BM_ReadInt);

void BM_WriteInt(benchmark::State& state) {
  static Text file;
  BindText(file, (Folder().path / "Numbers.Out").c_str());
  OpenWrite(file);
  int32_t value = 1234567;
  int written = 0;
  for (auto _ : state) {
    if (++written == 10000000) {
      OpenWrite(file);  // empties the file again
      written = 0;
    }
    WriteInt(file, value++);
  }
  CloseText(file);
  if (InOutRes != 0) state.SkipWithError("I/O error");
}
BENCHMARK(BM_WriteInt);

// N = 200 with 99 robbers, the largest test the reference solution runs;
// the grader accepts 20000 calls in one process, so the benchmark makes
// exactly the 19900 calls of the full pair survey.
void BM_TestCall(benchmark::State& state) {
  std::string input = "200\r\n";
  for (int i = 1; i <= 200; i++) input += (i % 2 == 0 && i < 199) ? "0\r\n" : "1\r\n";
  Folder().Write("Input.Txt", input);
  if (chdir(Folder().path.c_str()) != 0) {
    state.SkipWithError("chdir failed");
    return;
  }
  int32_t n = 0;
  Init(n);
  int32_t i = 1;
  int32_t j = 2;
  for (auto _ : state) {
    int32_t x = 0;
    int32_t y = 0;
    Test(i, j, x, y);
    benchmark::DoNotOptimize(x + y);
    if (++j > n) j = ++i + 1;
  }
}
BENCHMARK(BM_TestCall)->Iterations(19900);

}  // namespace

BENCHMARK_MAIN();
