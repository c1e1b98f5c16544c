// What the interactor's tests share: the interactor started on pipes that
// the test holds (so a test can play the solution's side byte by byte), a
// program started with pipes as its handles 3 and 4 (so a test can play the
// interactor's side), and a whole paired run of both.
#ifndef SUSPECTS_TESTING_INTERACTOR_PEER_H
#define SUSPECTS_TESTING_INTERACTOR_PEER_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/run_program.h"

namespace kit_testing {

struct Ended {
  int exit_code = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string out;
  std::string err;
};

// Where a peer finds its channel: handles 3 (what Send writes) and 4 (what
// Line reads); two FIFOs named by its last two arguments, opened in that
// order; or its standard input and output.
enum class PeerChannel { Handles, Fifos, StandardStreams };

// A program running in dir with the test's pipes as its channel.
class Peer {
 public:
  Peer(const std::vector<std::string>& argv, const std::string& dir,
       PeerChannel channel = PeerChannel::Handles);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Writes bytes to its handle 3; false when it no longer reads them.
  bool Send(const std::string& bytes);
  // Writes until the pipe is full, without waiting; the bytes taken.
  size_t SendUntilFull(const std::string& line);
  // The next line from its handle 4 without the LF; "<eof>" at the end.
  std::string Line();
  void CloseSending();
  void CloseReceiving();
  void Kill();
  Ended Wait();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int send_ = -1;
  int receive_ = -1;
  std::string received_;
  kit_testing::ScratchDir capture_;
};

// The interactor in dir, started as "interactor [extra...] /dev/fd/3
// /dev/fd/4": the test writes the requests and reads the replies.
std::vector<std::string> InteractorArgv(const std::vector<std::string>& extra = {});

// A solution built with the stub in solution_dir and the interactor in
// judge_dir, wired to each other; meanwhile, when given, is called with the
// solution's pid once both run.
struct PairRun {
  Ended solution;
  Ended interactor;
};
PairRun RunPair(const std::string& solution, const std::string& judge_dir,
                const std::string& solution_dir,
                const std::function<void(pid_t solution)>& meanwhile = {});

}  // namespace kit_testing

#endif
