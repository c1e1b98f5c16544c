/*
 * Runs a program in a child process and collects what it writes and how it ends, with scratch
 * folders and small byte helpers beside it. RunProgram prepares arguments, environment and pipes,
 * then forks: the child goes through StartChild into execve, while the parent loops in WatchChild
 * until the child is reaped and both outputs are closed. One Watch record carries the state of
 * that loop between SignalAndReap, which sends due signals and reaps, and CollectOutput, which
 * reads.
 */
#include "testing/run_program.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <memory>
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

namespace fs = std::filesystem;

namespace {

// A folder the lower user can reach: the temporary folder when every
// folder on its path lets others through, else /tmp.
fs::path ReachableTempRoot() {
  fs::path temp = fs::temp_directory_path();
  // The parent_path of the root is the root itself, which is how the walk knows that every folder
  // on the way has passed.
  for (fs::path p = temp; ; p = p.parent_path()) {
    struct stat info;
    if (stat(p.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return "/tmp";
    if (p == p.parent_path()) return temp;
  }
}

std::string MakeFolder(const char* prefix, mode_t mode) {
  std::string pattern = (ReachableTempRoot() / (std::string(prefix) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // mkdtemp makes the folder with mode 0700, so others get in only through this chmod, which the
  // umask does not touch.
  chmod(pattern.c_str(), mode);
  return pattern;
}

// The folder of ReachableCopy's copies, removed when the process ends.
struct CopyFolder {
  std::string path = MakeFolder("suspects-programs", 0755);
  ~CopyFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

}  // namespace

ScratchDir::ScratchDir() : path_(MakeFolder("suspects-test", 0777)) {}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream file(PathOf(name), std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + PathOf(name));
}

std::string ScratchDir::Read(const std::string& name) const { return ReadFileBytes(PathOf(name)); }

bool ScratchDir::Exists(const std::string& name) const { return fs::exists(PathOf(name)); }

bool IsRoot() { return geteuid() == 0; }

std::string ReachableCopy(const std::string& program) {
  if (!IsRoot()) return program;
  static CopyFolder folder;
  fs::path copy = fs::path(folder.path) / fs::path(program).filename();
  if (!fs::exists(copy)) {
    fs::copy_file(program, copy);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }
  return copy.string();
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::function<bool(int, const std::string&, const std::string&)> SignalOnceShown(int signal,
                                                                                 const std::string& text) {
  // Copies of the returned function share this flag, so the signal counts as sent for all of them.
  // It is set only when kill succeeds; after a failure the next call tries again.
  auto sent = std::make_shared<bool>(false);
  return [=](int pid, const std::string& out, const std::string&) {
    if (!*sent && out.find(text) != std::string::npos) *sent = kill(pid, signal) == 0;
    return false;
  };
}

std::string Cp1251(const std::string& utf8) {
  iconv_t cd = iconv_open("CP1251", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  std::string in = utf8;
  // A Windows-1251 character takes one byte and a UTF-8 one at least that, so the buffer is large
  // enough. A two-byte Cyrillic letter gets 5 bytes, iconv leaves outleft at 4, and the resize
  // below keeps 1.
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

// ---- RunProgram, step by step ---------------------------------------------

namespace {

long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// The child's three standard handles; standard output may be a terminal.
struct Pipes {
  int in[2];
  int out[2];
  int err[2];
};

Pipes OpenPipes(bool on_terminal) {
  Pipes p;
  if (pipe(p.in) != 0 || pipe(p.err) != 0) throw std::runtime_error("pipe failed");
  if (on_terminal) {
    if (openpty(&p.out[0], &p.out[1], nullptr, nullptr, nullptr) != 0) {
      throw std::runtime_error("openpty failed");
    }
  } else if (pipe(p.out) != 0) {
    throw std::runtime_error("pipe failed");
  }
  return p;
}

// The environment with the given NAME=VALUE entries. A name given replaces
// the inherited one: getenv finds the first entry of a name, so a
// duplicate would not take effect.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& given) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; e++) {
    std::string entry = *e;
    size_t equals = entry.find('=');
    // The name keeps its '=', so a given PATH=/x replaces PATH= but not PATHS=. For an entry
    // without '=', npos + 1 wraps to 0 and the name is empty, which would match everything; the
    // npos test below prevents that.
    std::string name = entry.substr(0, equals + 1);
    bool replaced = false;
    for (const std::string& g : given) {
      if (equals != std::string::npos && g.compare(0, name.size(), name) == 0) replaced = true;
    }
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), given.begin(), given.end());
  return env;
}

// The pointers lead into the strings themselves, so the vector must stay alive and unchanged until
// execve, which needs the closing null to find the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child: the handles, the limits, the folder, the user, the program.
[[noreturn]] void StartChild(const std::string& program, const std::string& dir,
                             const RunOptions& options, const Pipes& p, const passwd* lower,
                             char** argv, char** envp) {
  if (options.on_terminal) setsid();
  int in = options.stdin_null ? open("/dev/null", O_RDONLY) : p.in[0];
  dup2(in, 0);
  dup2(p.out[1], 1);
  dup2(p.err[1], 2);
  // Without this the child would keep its own copy of the write end of its input pipe and never
  // see the input end.
  for (int fd = 3; fd < 256; fd++) close(fd);
  // Ignored signals stay ignored across execve, and RunProgram leaves SIGPIPE ignored in the
  // parent, so a later child would inherit that.
  signal(SIGINT, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  if (options.file_size_limit >= 0) {
    // Ignored, so that a write past the limit fails with EFBIG instead of ending the program.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {static_cast<rlim_t>(options.file_size_limit),
                           static_cast<rlim_t>(options.file_size_limit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (chdir(dir.c_str()) != 0) _exit(125);
  // The group goes first: once the user is changed, the process has no right left to change its
  // group.
  if (lower != nullptr && (setgid(lower->pw_gid) != 0 || setuid(lower->pw_uid) != 0)) _exit(125);
  execve(program.c_str(), argv, envp);
  _exit(127);
}

// Takes at most 4096 bytes per call; the rest waits for the next poll. An interrupted read leaves
// the handle open.
void DrainInto(int fd, std::string& sink, bool& open) {
  char buffer[4096];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) {
    sink.append(buffer, static_cast<size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    open = false;  // EIO on a terminal whose other side has closed
  }
}

// A running child and what the parent knows of it.
struct Watch {
  pid_t pid;
  long start = NowMs();
  bool stdin_open = false;
  bool out_open = true;
  bool err_open = true;
  bool first_sent = false;
  bool second_sent = false;
  bool exited = false;
  bool grown = true;  // ask the hold once at the start
  int status = 0;
};

// The interrupts and the kill that are due, and whether the child ended.
void SignalAndReap(Watch& w, const RunOptions& options) {
  long elapsed = NowMs() - w.start;
  if (!w.first_sent && options.interrupt_after_ms >= 0 && elapsed >= options.interrupt_after_ms) {
    kill(w.pid, SIGINT);
    w.first_sent = true;
  }
  if (!w.second_sent && options.second_interrupt_after_ms >= 0 &&
      elapsed >= options.second_interrupt_after_ms) {
    kill(w.pid, SIGINT);
    w.second_sent = true;
  }
  if (elapsed >= options.timeout_ms) kill(w.pid, SIGKILL);
  // Once the child is reaped, WatchChild stops calling this, so no signal goes to a pid the system
  // may have given to another process.
  if (waitpid(w.pid, &w.status, WNOHANG) == w.pid) w.exited = true;
}

// One short wait for output, then what arrived.
void CollectOutput(Watch& w, const RunOptions& options, const Pipes& p, RunResult& result) {
  // poll skips an entry whose descriptor is -1, so a closed output is no longer waited for. The 5
  // ms limit also sets how often WatchChild checks signals and exit while the output is quiet.
  pollfd fds[2] = {{w.out_open ? p.out[0] : -1, POLLIN, 0}, {w.err_open ? p.err[0] : -1, POLLIN, 0}};
  int ready = poll(fds, 2, 5);
  if (ready > 0) {
    size_t seen = result.out.size() + result.err.size();
    if (fds[0].revents != 0) DrainInto(p.out[0], result.out, w.out_open);
    if (fds[1].revents != 0) DrainInto(p.err[0], result.err, w.err_open);
    w.grown = result.out.size() + result.err.size() != seen;
  } else if (w.exited && ready == 0) {
    // Pipes report their end, but a grandchild may hold them open; a
    // terminal may stay silent without reporting it. Either way, stop.
    w.out_open = false;
    if (!options.on_terminal) w.err_open = false;
  }
}

// Until the child has ended and its output is read.
void WatchChild(Watch& w, const RunOptions& options, const Pipes& p, RunResult& result) {
  while (!w.exited || w.out_open || w.err_open) {
    if (w.stdin_open &&
        (w.exited || (w.grown && options.hold_stdin_until(w.pid, result.out, result.err)))) {
      close(p.in[1]);
      w.stdin_open = false;
    }
    // Cleared after the hold was asked and before reading, so it is asked again only when
    // CollectOutput brings new bytes.
    w.grown = false;
    if (!w.exited) SignalAndReap(w, options);
    CollectOutput(w, options, p, result);
  }
  // The loop can end in the same round that finds the child's exit, before its own close is
  // reached.
  if (w.stdin_open) close(p.in[1]);
}

}  // namespace

RunResult RunProgram(const std::string& given_program, const std::string& dir,
                     const RunOptions& options) {
  const passwd* lower = nullptr;
  if (options.as_lower_user && IsRoot()) {
    lower = getpwnam("nobody");
    if (lower == nullptr) throw std::runtime_error("no user nobody");
  }
  const std::string program = options.as_lower_user ? ReachableCopy(given_program) : given_program;
  if (options.as_lower_user) {
    for (const std::string& companion : options.companions) ReachableCopy(companion);
  }
  std::vector<std::string> args = {program};
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env = EnvironmentWith(options.env);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  Pipes p = OpenPipes(options.on_terminal);

  Watch w;
  w.pid = fork();
  if (w.pid < 0) throw std::runtime_error("fork failed");
  if (w.pid == 0) StartChild(program, dir, options, p, lower, argv.data(), envp.data());
  // The child has its own copies of these ends. While the parent held a write end, reading the
  // output would never reach its end.
  close(p.in[0]);
  close(p.out[1]);
  close(p.err[1]);

  // The program may end without reading its input; the write then fails with EPIPE instead of
  // killing the tests.
  signal(SIGPIPE, SIG_IGN);
  if (!options.stdin_bytes.empty()) {
    ssize_t ignored = write(p.in[1], options.stdin_bytes.data(), options.stdin_bytes.size());
    (void)ignored;
  }
  w.stdin_open = static_cast<bool>(options.hold_stdin_until);
  if (!w.stdin_open) close(p.in[1]);

  RunResult result;
  WatchChild(w, options, p, result);
  close(p.out[0]);
  close(p.err[0]);
  if (WIFEXITED(w.status)) {
    result.exit_code = WEXITSTATUS(w.status);
  } else if (WIFSIGNALED(w.status)) {
    result.signal = WTERMSIG(w.status);
  }
  return result;
}

}  // namespace kit_testing
