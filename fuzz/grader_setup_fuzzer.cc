// Fuzz target: the grader's setup over arbitrary "Input.Txt" bytes. Each
// input runs as a real run in a forked child (the grader ends its process,
// and its state must start zeroed): the child calls Init and stops. The
// parent predicts the outcome from the bytes with the token model (the
// exit code, the log, the verdict) and compares. The child's coverage
// counters are copied back to the parent before it exits, so the fuzzer is
// guided by the grader's code as well as by the model's.
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/token_model.h"
#include "grader/grader.h"
#include "runtime/runtime.h"
#include "testing/run_program.h"

extern "C" {
void __real___sanitizer_cov_8bit_counters_init(uint8_t* start, uint8_t* stop);
[[noreturn]] void __real__Z12PlatformExiti(int32_t code);
}

namespace {

std::string Folder;
uint8_t* Counters;  // the coverage counters of the instrumented code
size_t CounterCount;
uint8_t* SharedCounters;  // the child's counters, handed to the parent

std::string ReadingInput, BadN, KindUndefined, TooManyRobbers;
const std::string Passed = "Test is passed!\r\n";
const std::string NotPassed = "Test is not passed...\r\n";

struct Expected {
  int exit_code;
  std::string log;
  std::string verdict;
};

// What the setup must make of the bytes, by the input rules alone.
Expected Predict(std::string_view input) {
  fuzz_model::TokenReader reader(input);
  std::string log = ReadingInput + "\r\n";
  auto read_value = [&reader]() {
    std::optional<int32_t> value = reader.ReadInt();
    if (value.has_value()) reader.SkipLine();
    return value;
  };
  std::optional<int32_t> n = read_value();
  if (!n.has_value()) return {106, log, NotPassed};
  if (*n < 1 || *n > 10000) return {0, log + BadN + "\r\n", NotPassed};
  int32_t robbers = 0;
  for (int32_t i = 1; i <= *n; i++) {
    std::optional<int32_t> kind = read_value();
    if (!kind.has_value()) return {106, log, NotPassed};
    uint8_t low = static_cast<uint8_t>(*kind);
    if (low > 1) return {0, log + std::to_string(i) + KindUndefined + "\r\n", NotPassed};
    robbers += low == 0;
  }
  if (2 * robbers >= *n) return {0, log + TooManyRobbers + "\r\n", NotPassed};
  log += "Ok!\r\nInit(" + std::to_string(*n) + ")\r\n";
  return {0, log, robbers == 0 ? Passed : NotPassed};
}

std::string ReadFile(const std::string& name) {
  return kit_testing::ReadFileBytes(Folder + "/" + name);
}

void WriteInput(const uint8_t* data, size_t size) {
  std::string path = Folder + "/Input.Txt";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size) || close(fd) != 0) {
    perror("grader_setup_fuzzer: Input.Txt");
    abort();
  }
  unlink((Folder + "/Output.Txt").c_str());
  unlink((Folder + "/Result.Txt").c_str());
}

[[noreturn]] void RunChild() {
  int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(null_fd, 1);
  if (chdir(Folder.c_str()) != 0) _exit(125);
  StartProgram();
  int32_t n = 0;
  Init(n);
  Stop(0);
}

void MergeChildCoverage() {
  for (size_t i = 0; i < CounterCount; i++) {
    if (SharedCounters[i] > Counters[i]) Counters[i] = SharedCounters[i];
  }
}

void Finding(const char* what, const Expected& expected, int status) {
  fprintf(stderr, "grader_setup_fuzzer: %s (wait status %d, expected exit %d)\n", what, status,
          expected.exit_code);
  abort();
}

}  // namespace

// Every instrumented module announces its counters here; the whole program
// is one module, linked statically.
extern "C" void __wrap___sanitizer_cov_8bit_counters_init(uint8_t* start, uint8_t* stop) {
  if (Counters == nullptr) {
    Counters = start;
    CounterCount = static_cast<size_t>(stop - start);
  }
  __real___sanitizer_cov_8bit_counters_init(start, stop);
}

// The child's way out: its counters go to the parent first.
extern "C" [[noreturn]] void __wrap__Z12PlatformExiti(int32_t code) {
  if (SharedCounters != nullptr) memcpy(SharedCounters, Counters, CounterCount);
  __real__Z12PlatformExiti(code);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/grader-setup-fuzzer-XXXXXX";
  if (mkdtemp(pattern) == nullptr) abort();
  Folder = pattern;
  atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  });
  ReadingInput = kit_testing::Cp1251("Чтение входных данных...");
  BadN = kit_testing::Cp1251("Неправильное N!!!");
  KindUndefined = kit_testing::Cp1251("-й подозреваемый не определен!!!");
  TooManyRobbers = kit_testing::Cp1251("Слишком много грабителей!!!");
  if (CounterCount > 0) {
    void* shared = mmap(nullptr, CounterCount, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared != MAP_FAILED) SharedCounters = static_cast<uint8_t*>(shared);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteInput(data, size);
  Expected expected = Predict(std::string_view(reinterpret_cast<const char*>(data), size));
  if (SharedCounters != nullptr) memcpy(SharedCounters, Counters, CounterCount);
  pid_t child = fork();
  if (child < 0) abort();
  if (child == 0) RunChild();
  int status = 0;
  // libFuzzer's once-a-second timer check interrupts the wait.
  while (waitpid(child, &status, 0) != child) {
    if (errno != EINTR) abort();
  }
  if (SharedCounters != nullptr) MergeChildCoverage();

  if (!WIFEXITED(status)) Finding("the run ended by a signal", expected, status);
  if (WEXITSTATUS(status) != expected.exit_code) Finding("wrong exit code", expected, status);
  if (ReadFile("Output.Txt") != expected.log) Finding("wrong log", expected, status);
  if (ReadFile("Result.Txt") != expected.verdict) Finding("wrong verdict", expected, status);
  return 0;
}
