// The Kattis input validator: a test is valid when the grader's own setup
// accepts it. The test (standard input) becomes "Input.Txt" in a scratch
// folder, and a child process runs the grader's Init there: it stops with
// 42 once Init has returned; a refused test ends it through the grader's
// error stop or a run-time stop instead. Exit 42 valid, 43 not, with the
// reason (the log's last line) on standard output.
//
//   input_validator < test
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "grader/grader.h"
#include "runtime/runtime.h"

namespace {

constexpr int Valid = 42;
constexpr int Invalid = 43;

bool CopyStream(int from, int to) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) return false;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
      if (w <= 0) return false;
      done += w;
    }
  }
}

std::string ReadFile(const std::string& path) {
  std::string bytes;
  int fd = open(path.c_str(), O_RDONLY);
  char buffer[4096];
  for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
  if (fd >= 0) close(fd);
  return bytes;
}

// The grader's setup in this process, which it ends.
[[noreturn]] void RunSetup(const std::string& folder) {
  if (chdir(folder.c_str()) != 0) _exit(Invalid);
  StartProgram();
  int32_t n = 0;
  Init(n);
  Stop(Valid);
}

std::string LastLine(const std::string& text) {
  std::string t = text;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  size_t at = t.find_last_of('\n');
  return at == std::string::npos ? t : t.substr(at + 1);
}

}  // namespace

int main() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/input-validator-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) {
    std::perror("input validator: cannot make a scratch folder");
    return 1;  // neither verdict: the judge reports a failed validator
  }
  const std::string input = folder + "/Input.Txt";
  int fd = open(input.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  bool copied = fd >= 0 && CopyStream(0, fd);
  if (fd >= 0 && close(fd) != 0) copied = false;
  int status = 0;
  pid_t child = copied ? fork() : -1;
  if (child == 0) RunSetup(folder);
  bool waited = child > 0 && waitpid(child, &status, 0) == child;
  std::string log = ReadFile(folder + "/Output.Txt");
  for (const char* name : {"Input.Txt", "Output.Txt", "Result.Txt"}) unlink((folder + "/" + name).c_str());
  rmdir(folder.c_str());
  if (!waited) {
    std::perror("input validator: cannot run the grader's setup");
    return 1;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == Valid) return Valid;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    std::printf("the grader refuses this test: %s\n", LastLine(log).c_str());
  } else {
    std::printf("the grader's setup stopped on this test (exit code %d, signal %d)\n",
                WIFEXITED(status) ? WEXITSTATUS(status) : -1, WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }
  return Invalid;
}
