// Processes on pipes for the interactor's tests.
#include "testing/interactor_peer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "testing/high_pipe.h"

namespace kit_testing {

namespace {

// A descriptor above the ones the child gets, so that moving it to 3 or 4
// never meets another one there.
int High(int fd) {
  // Takes over fd: the original is closed even when the duplication fails, so callers must use
  // only the returned descriptor.
  int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  close(fd);
  if (high < 0) throw std::runtime_error("fcntl");
  return high;
}

void MakeHighPipe(int (&ends)[2]) {
  if (!HighPipe(ends)) throw std::runtime_error("pipe");
}

int CreateFile(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  return High(fd);
}

// Starts argv in dir with three and four as its handles 3 and 4 (or, when
// streams is set, as its standard input and output), standard input from
// /dev/null and standard output and error into files otherwise.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& dir, int three, int four,
            int out, int err, bool streams = false) {
  // The pointers lead into argv's own strings, and execv needs the closing null. The list is built
  // before fork, so the child has nothing to allocate.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid > 0) return pid;
  int null = open("/dev/null", O_RDONLY);
  // dup2 leaves its copy open across exec, while the high originals close by themselves. Exit code
  // 125 tells a failed set-up from 126, a failed execv.
  if (null < 0 || dup2(null, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(125);
  if (streams && (dup2(three, 0) < 0 || dup2(four, 1) < 0)) _exit(125);
  // With FIFOs three is -1 and both moves are skipped, since the peer opens its channel by path.
  if (!streams && three >= 0 && (dup2(three, 3) < 0 || dup2(four, 4) < 0)) _exit(125);
  if (chdir(dir.c_str()) != 0) _exit(125);
  // An ignored signal stays ignored across exec, and Peer's constructor ignores SIGPIPE in the
  // test process, so the child has to get the default back.
  signal(SIGPIPE, SIG_DFL);
  execv(args[0], args.data());
  _exit(126);
}

Ended Reap(pid_t pid, const kit_testing::ScratchDir& capture, const std::string& name) {
  int status = 0;
  // Any failed wait is repeated, an interrupted one for instance, so pid must be a child that
  // nobody has reaped yet.
  while (waitpid(pid, &status, 0) < 0) {
  }
  Ended ended;
  if (WIFEXITED(status)) ended.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
  // Read only after the process has ended, when its output files are complete.
  ended.out = capture.Read(name + ".out");
  ended.err = capture.Read(name + ".err");
  return ended;
}

}  // namespace

std::vector<std::string> InteractorArgv(const std::vector<std::string>& extra) {
  std::vector<std::string> argv = {INTERACTOR_BIN};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back("/dev/fd/3");
  argv.push_back("/dev/fd/4");
  return argv;
}

Peer::Peer(const std::vector<std::string>& argv, const std::string& dir, PeerChannel channel) {
  // A peer that has gone makes Send fail instead of ending the test.
  signal(SIGPIPE, SIG_IGN);
  int out = CreateFile(capture_.PathOf("peer.out"));
  int err = CreateFile(capture_.PathOf("peer.err"));
  if (channel == PeerChannel::Fifos) {
    const std::string replies = capture_.PathOf("replies"), requests = capture_.PathOf("requests");
    if (mkfifo(replies.c_str(), 0600) != 0 || mkfifo(requests.c_str(), 0600) != 0) {
      throw std::runtime_error("mkfifo");
    }
    std::vector<std::string> with_fifos = argv;
    with_fifos.push_back(replies);
    with_fifos.push_back(requests);
    pid_ = Spawn(with_fifos, dir, -1, -1, out, err);
    close(out);
    close(err);
    // The order the peer opens them in, so that neither side waits forever.
    send_ = open(replies.c_str(), O_WRONLY | O_CLOEXEC);
    receive_ = open(requests.c_str(), O_RDONLY | O_CLOEXEC);
    if (send_ < 0 || receive_ < 0) throw std::runtime_error("cannot open the peer's FIFOs");
    return;
  }
  int to_peer[2];
  int from_peer[2];
  MakeHighPipe(to_peer);
  MakeHighPipe(from_peer);
  pid_ = Spawn(argv, dir, to_peer[0], from_peer[1], out, err,
               channel == PeerChannel::StandardStreams);
  // The test must drop its copies of the peer's ends: while it held from_peer[1] itself, Line
  // would never see the end of the peer's output.
  for (int fd : {to_peer[0], from_peer[1], out, err}) close(fd);
  send_ = to_peer[1];
  receive_ = from_peer[0];
}

Peer::~Peer() {
  CloseSending();
  CloseReceiving();
  // Wait sets pid_ to -1, so a peer already reaped is not signalled again under a number the
  // system may have reused.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool Peer::Send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A pipe may take only part of the bytes, so the loop goes on from the first one not yet
    // written.
    ssize_t put = write(send_, bytes.data() + done, bytes.size() - done);
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

size_t Peer::SendUntilFull(const std::string& line) {
  // Non-blocking mode makes write fail on a full pipe instead of waiting; the old flags are put
  // back so that a later Send waits again.
  int flags = fcntl(send_, F_GETFL);
  fcntl(send_, F_SETFL, flags | O_NONBLOCK);
  size_t taken = 0;
  for (;;) {
    ssize_t put = write(send_, line.data(), line.size());
    if (put <= 0) break;
    taken += static_cast<size_t>(put);
  }
  fcntl(send_, F_SETFL, flags);
  return taken;
}

std::string Peer::Line() {
  for (;;) {
    // One read may bring several lines. After "init\ntest 1 2\n" the first call returns "init" and
    // the next finds "test 1 2" in received_ without reading.
    size_t lf = received_.find('\n');
    if (lf != std::string::npos) {
      std::string line = received_.substr(0, lf);
      received_.erase(0, lf + 1);
      return line;
    }
    char buffer[4096];
    ssize_t got = receive_ >= 0 ? read(receive_, buffer, sizeof buffer) : 0;
    // An unfinished last line is returned with the mark, "abc" as "abc<eof>", and stays in
    // received_, so further calls return the same.
    if (got <= 0) return received_.empty() ? "<eof>" : received_ + "<eof>";
    received_.append(buffer, static_cast<size_t>(got));
  }
}

void Peer::CloseSending() {
  if (send_ >= 0) close(send_);
  // The -1 makes a second close harmless, as when the destructor follows Wait.
  send_ = -1;
}

void Peer::CloseReceiving() {
  if (receive_ >= 0) close(receive_);
  receive_ = -1;
}

void Peer::Kill() { kill(pid_, SIGKILL); }

Ended Peer::Wait() {
  // Ends the peer's input first, so a peer that reads until the end can finish instead of keeping
  // waitpid waiting.
  CloseSending();
  Ended ended = Reap(pid_, capture_, "peer");
  pid_ = -1;
  return ended;
}

PairRun RunPair(const std::string& solution, const std::string& judge_dir,
                const std::string& solution_dir,
                const std::function<void(pid_t solution)>& meanwhile) {
  kit_testing::ScratchDir capture;
  int requests[2];
  int replies[2];
  MakeHighPipe(requests);
  MakeHighPipe(replies);
  int files[4] = {CreateFile(capture.PathOf("interactor.out")),
                  CreateFile(capture.PathOf("interactor.err")),
                  CreateFile(capture.PathOf("solution.out")),
                  CreateFile(capture.PathOf("solution.err"))};
  pid_t interactor =
      Spawn(InteractorArgv({"--time-limit", "60"}), judge_dir, requests[0], replies[1], files[0], files[1]);
  pid_t program = Spawn({solution}, solution_dir, replies[0], requests[1], files[2], files[3]);
  // Both children hold their own copies by now. If these stayed open, neither side would see the
  // channel end when the other exits.
  for (int fd : {requests[0], requests[1], replies[0], replies[1]}) close(fd);
  for (int fd : files) close(fd);
  // Called before either process is reaped, so the pid still belongs to the solution even if it
  // has already ended.
  if (meanwhile) meanwhile(program);
  PairRun run;
  run.solution = Reap(program, capture, "solution");
  run.interactor = Reap(interactor, capture, "interactor");
  return run;
}

}  // namespace kit_testing
