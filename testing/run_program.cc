#include "testing/run_program.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace kit_testing {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "suspects-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
  chmod(path_.c_str(), 0777);  // a child dropped to nobody may work here
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream file(PathOf(name), std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + PathOf(name));
}

std::string ScratchDir::Read(const std::string& name) const { return ReadFileBytes(PathOf(name)); }

bool ScratchDir::Exists(const std::string& name) const {
  return std::filesystem::exists(PathOf(name));
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string Cp1251(const std::string& utf8) {
  iconv_t cd = iconv_open("CP1251", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  std::string in = utf8;
  std::string out(in.size() * 2 + 1, '\0');
  char* inp = in.data();
  size_t inleft = in.size();
  char* outp = out.data();
  size_t outleft = out.size();
  size_t rc = iconv(cd, &inp, &inleft, &outp, &outleft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) throw std::runtime_error("iconv failed on " + utf8);
  out.resize(out.size() - outleft);
  return out;
}

static long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

static void DrainInto(int fd, std::string& sink, bool& open) {
  char buffer[4096];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) {
    sink.append(buffer, static_cast<size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    open = false;  // EIO on a terminal whose other side has closed
  }
}

RunResult RunProgram(const std::string& program, const std::string& dir,
                     const RunOptions& options) {
  int in_pipe[2];
  int out_pipe[2];
  int err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  int terminal_master = -1;
  int terminal_slave = -1;
  if (options.on_terminal) {
    if (openpty(&terminal_master, &terminal_slave, nullptr, nullptr, nullptr) != 0) {
      throw std::runtime_error("openpty failed");
    }
    out_pipe[0] = terminal_master;
    out_pipe[1] = terminal_slave;
  } else if (pipe(out_pipe) != 0) {
    throw std::runtime_error("pipe failed");
  }

  std::vector<std::string> argv_strings = {program};
  argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  // A name given in options.env replaces the inherited one: getenv finds
  // the first entry of a name, so a duplicate would not take effect.
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; e++) {
    std::string entry = *e;
    size_t equals = entry.find('=');
    std::string name = entry.substr(0, equals + 1);
    bool replaced = false;
    for (const std::string& given : options.env) {
      if (equals != std::string::npos && given.compare(0, name.size(), name) == 0) replaced = true;
    }
    if (!replaced) env_strings.push_back(entry);
  }
  env_strings.insert(env_strings.end(), options.env.begin(), options.env.end());
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  struct passwd* nobody = options.as_nobody ? getpwnam("nobody") : nullptr;
  if (options.as_nobody && nobody == nullptr) throw std::runtime_error("no user nobody");

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (options.on_terminal) setsid();
    if (options.stdin_null) {
      int null_fd = open("/dev/null", O_RDONLY);
      dup2(null_fd, 0);
    } else {
      dup2(in_pipe[0], 0);
    }
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    for (int fd = 3; fd < 256; fd++) close(fd);
    signal(SIGINT, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    if (options.file_size_limit >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit = {static_cast<rlim_t>(options.file_size_limit),
                             static_cast<rlim_t>(options.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (chdir(dir.c_str()) != 0) _exit(125);
    if (nobody != nullptr) {
      if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(125);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  signal(SIGPIPE, SIG_IGN);
  if (!options.stdin_bytes.empty()) {
    ssize_t ignored = write(in_pipe[1], options.stdin_bytes.data(), options.stdin_bytes.size());
    (void)ignored;
  }
  bool stdin_open = static_cast<bool>(options.hold_stdin_until);
  if (!stdin_open) close(in_pipe[1]);

  RunResult result;
  bool out_open = true;
  bool err_open = true;
  long start = NowMs();
  bool first_sent = false;
  bool second_sent = false;
  int status = 0;
  bool exited = false;
  bool grown = true;  // ask the hold once at the start
  while (!exited || out_open || err_open) {
    if (stdin_open && (exited || (grown && options.hold_stdin_until(pid, result.out, result.err)))) {
      close(in_pipe[1]);
      stdin_open = false;
    }
    grown = false;
    long elapsed = NowMs() - start;
    if (!exited) {
      if (!first_sent && options.interrupt_after_ms >= 0 && elapsed >= options.interrupt_after_ms) {
        kill(pid, SIGINT);
        first_sent = true;
      }
      if (!second_sent && options.second_interrupt_after_ms >= 0 &&
          elapsed >= options.second_interrupt_after_ms) {
        kill(pid, SIGINT);
        second_sent = true;
      }
      if (elapsed >= options.timeout_ms) kill(pid, SIGKILL);
      if (waitpid(pid, &status, WNOHANG) == pid) exited = true;
    }
    pollfd fds[2] = {{out_open ? out_pipe[0] : -1, POLLIN, 0}, {err_open ? err_pipe[0] : -1, POLLIN, 0}};
    int ready = poll(fds, 2, 5);
    if (ready > 0) {
      size_t seen = result.out.size() + result.err.size();
      if (fds[0].revents != 0) DrainInto(out_pipe[0], result.out, out_open);
      if (fds[1].revents != 0) DrainInto(err_pipe[0], result.err, err_open);
      grown = result.out.size() + result.err.size() != seen;
    } else if (exited && ready == 0 && options.on_terminal) {
      out_open = false;  // a terminal may stay silent without reporting the end
    }
    if (exited && ready == 0 && !options.on_terminal) {
      // Pipes report their end; a grandchild may hold them open, so stop.
      out_open = err_open = false;
    }
  }
  if (stdin_open) close(in_pipe[1]);
  close(out_pipe[0]);
  close(err_pipe[0]);
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

}  // namespace kit_testing
