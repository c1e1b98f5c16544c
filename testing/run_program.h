// Test support: scratch folders and running a program in one, with its
// exit status, standard output and standard error captured as bytes.
#ifndef SUSPECTS_TESTING_RUN_PROGRAM_H
#define SUSPECTS_TESTING_RUN_PROGRAM_H

#include <functional>
#include <string>
#include <vector>

namespace kit_testing {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes. Anyone may work in it, so that a program
// run as the lower user can too.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;  // "" when missing
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

struct RunOptions {
  std::vector<std::string> args;          // after the program's own name
  std::vector<std::string> env;           // NAME=VALUE added to the environment
  std::string stdin_bytes;                // fed through a pipe; closed after
  bool stdin_null = false;                // /dev/null instead of a pipe
  // For a test that needs "access denied": root passes every permission
  // check, so a root test runs the program as nobody, from a copy that
  // nobody can reach (see ReachableCopy); an ordinary user is refused
  // access by itself and runs the program as it is.
  bool as_lower_user = false;
  // Programs that the program starts: with as_lower_user under root they
  // are copied beside its copy, where it must look for them first.
  std::vector<std::string> companions;
  bool on_terminal = false;               // standard output on a pseudo-terminal
  long file_size_limit = -1;              // RLIMIT_FSIZE in bytes, SIGXFSZ ignored
  int interrupt_after_ms = -1;            // send SIGINT this long after start
  int second_interrupt_after_ms = -1;     // and again this long after start
  int timeout_ms = 60000;                 // SIGKILL after this
  // When set, standard input stays open after stdin_bytes until this
  // returns true (or the program ends). It is asked while the program runs:
  // once at the start and again whenever its standard output or standard
  // error has grown, with the program's pid and the bytes seen so far, so a
  // test can look at files or send signals at a known point of the run.
  std::function<bool(int pid, const std::string& out, const std::string& err)> hold_stdin_until;
};

struct RunResult {
  int exit_code = -1;   // -1 when killed by a signal
  int signal = 0;       // the signal that ended it, if any
  std::string out;      // standard output bytes (or the terminal's)
  std::string err;      // standard error bytes
};

RunResult RunProgram(const std::string& program, const std::string& dir,
                     const RunOptions& options = {});

// A hold_stdin_until that sends the program `signal` once, when its
// standard output first shows `text` (a sign of progress), and never
// ends its input.
std::function<bool(int, const std::string&, const std::string&)> SignalOnceShown(int signal,
                                                                                 const std::string& text);

// Whether the tests run as root.
bool IsRoot();

// The path to run `program` by as the lower user: when root, a copy under
// the same name in a folder that everyone can enter (the kit may lie in a
// folder only root can enter), made once per process and removed at its
// end, so that programs copied together stand beside each other; for an
// ordinary user, the program itself.
std::string ReachableCopy(const std::string& program);

// Reads a whole file as bytes; "" when missing.
std::string ReadFileBytes(const std::string& path);

// UTF-8 text as Windows-1251 bytes (through iconv), for expected texts.
std::string Cp1251(const std::string& utf8);

}  // namespace kit_testing

#endif
