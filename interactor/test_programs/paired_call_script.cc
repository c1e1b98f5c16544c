// paired_call_script: stands in for the grader's call_script program in
// the grader's own tests, but referees through the interactor. Run in a
// folder like call_script, it starts the interactor there and call_script
// built with the grader stub there too, wired by pipes; the solution side
// has this program's standard input, output and error, the interactor's
// standard output goes to standard error. A user break is passed to both.
// It ends as the solution side ended.
#include <csignal>
#include <string>
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/high_pipe.h"

static pid_t Children[2];

static void PassOn(int signal) {
  for (pid_t child : Children) {
    if (child > 0) kill(child, signal);
  }
}

// The program of that name beside this one, where a test that runs this
// one as the lower user copies it; else the one built.
static const char* Companion(const char* built, std::string& path) {
  char self[4096];
  ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
  if (size <= 0) return built;
  self[size] = '\0';
  std::string here(self);
  std::string name(built);
  path = here.substr(0, here.rfind('/') + 1) + name.substr(name.rfind('/') + 1);
  return access(path.c_str(), X_OK) == 0 ? path.c_str() : built;
}

// Runs program with the two pipe ends as handles 3 and 4.
static pid_t Start(const char* const* argv, int three, int four, bool output_to_error) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (dup2(three, 3) < 0 || dup2(four, 4) < 0) _exit(125);
  if (output_to_error && dup2(STDERR_FILENO, STDOUT_FILENO) < 0) _exit(125);
  execv(argv[0], const_cast<char* const*>(argv));
  _exit(126);
}

static int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return status;
}

int main() {
  int requests[2];
  int replies[2];
  if (!HighPipe(requests) || !HighPipe(replies)) return 125;
  struct sigaction pass = {};
  pass.sa_handler = PassOn;
  sigemptyset(&pass.sa_mask);
  pass.sa_flags = SA_RESTART;
  sigaction(SIGINT, &pass, nullptr);

  std::string interactor_path;
  std::string solution_path;
  const char* interactor[] = {Companion(INTERACTOR_BIN, interactor_path), "--time-limit", "30",
                              "/dev/fd/3", "/dev/fd/4", nullptr};
  const char* solution[] = {Companion(STUB_CALL_SCRIPT_BIN, solution_path), nullptr};
  Children[0] = Start(interactor, requests[0], replies[1], true);
  Children[1] = Start(solution, replies[0], requests[1], false);
  for (int fd : {requests[0], requests[1], replies[0], replies[1]}) close(fd);

  int judged = Wait(Children[0]);
  int solved = Wait(Children[1]);
  if (!WIFEXITED(judged) || WEXITSTATUS(judged) != 0) {
    fprintf(stderr, "paired_call_script: the interactor ended with status %d\n", judged);
  }
  if (WIFSIGNALED(solved)) {
    signal(WTERMSIG(solved), SIG_DFL);
    kill(getpid(), WTERMSIG(solved));
  }
  return WIFEXITED(solved) ? WEXITSTATUS(solved) : 125;
}
