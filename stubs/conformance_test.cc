// Every stub fed one table of replies: each takes the good ones alike (the
// requests that follow show what it made of them, and it ends with the
// code and the bytes of the final reply) and refuses the rest alike: the
// stub's failure exit code and one line on standard error. Each stub is
// reached through the channel it speaks. Every reply is checked as the
// reply to its own request: where the final reply is due, only an exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "testing/interactor_peer.h"
#include "protocol/protocol.h"
#include "testing/run_program.h"

namespace {

using kit_testing::PeerChannel;

struct Stub {
  const char* name;
  std::vector<std::string> argv;
  PeerChannel channel;
  // Whether a user break is reported ("end 255"); the packaged C++ stubs,
  // for contest judges that never send one, just end by it.
  bool reports_breaks = true;
};

void PrintTo(const Stub& stub, std::ostream* out) { *out << stub.name; }

const Stub AllStubs[] = {
    {"GraderStub", {GRADER_STUB_ECHOES_BIN}, PeerChannel::Handles},
    {"CppKitCopy", {KIT_CPP_ECHOES_BIN}, PeerChannel::Handles, false},
    {"CppCmsCopyOnFifos", {CMS_CPP_ECHOES_BIN}, PeerChannel::Fifos, false},
    // DOMjudge's judgehost may pass arguments of its own: the Kattis copy
    // keeps to standard input and output whatever it is given.
    {"CppKattisCopyOnStandardStreams", {KATTIS_CPP_ECHOES_BIN, "-U", "11706"},
     PeerChannel::StandardStreams, false},
    {"C", {STUBS_BUILD_DIR "/c/echoes"}, PeerChannel::Handles},
    {"Pascal", {STUBS_BUILD_DIR "/pascal/echoes"}, PeerChannel::Handles},
    {"Python", {"/usr/bin/python3", STUBS_SCRIPTS_DIR "/echoes.py"}, PeerChannel::Handles},
};

// One request the stub must send, and the reply it gets: a line without
// its LF, or, when eof is set, these bytes and then the end of the stream.
// A user break may come while the stub waits for the reply: the stub must
// then report it ("end 255") before the reply is sent, and reply is the
// lines that answer both requests; or the peer has stopped reading when it
// comes, as an interactor that has sent its exit and gone.
enum class Break { None, WhileWaiting, PeerGone };
struct Exchange {
  std::string request;
  std::string reply;
  bool eof = false;
  Break interrupt = Break::None;
};

struct Case {
  const char* name;
  std::vector<Exchange> exchanges;
  int exit_code;        // StubFailedExit: refused
  std::string printed;  // by a stub that was not refused

  bool Interrupted() const { return exchanges.back().interrupt != Break::None; }
};

// The exchanges that lead up to a reply to the request named.
std::vector<Exchange> UpTo(const std::string& request, const std::string& reply, bool eof = false) {
  std::vector<Exchange> all = {{"init", "3"}, {"test 3 3", "1 0"}, {"result 1", "ok"},
                               {"result 0", "ok"}, {"end 0", "exit 0"}};
  std::vector<Exchange> exchanges;
  for (const Exchange& e : all) {
    if (e.request == request) break;
    exchanges.push_back(e);
  }
  exchanges.push_back({request, reply, eof});
  return exchanges;
}

// The same, with a user break while the stub waits for that reply.
std::vector<Exchange> BreakAt(const std::string& request, const std::string& replies,
                              Break interrupt = Break::WhileWaiting) {
  std::vector<Exchange> exchanges = UpTo(request, replies);
  exchanges.back().interrupt = interrupt;
  return exchanges;
}

constexpr int Refused = Protocol::StubFailedExit;

std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"a whole run", UpTo("end 0", "exit 0"), 0, ""},
      {"the largest numbers",
       {{"init", "2147483647"},
        {"test 2147483647 2147483647", "0 1"},
        {"result 0", "ok"},
        {"result 1", "ok"},
        {"end 0", "exit 3 414243"}},
       3, "ABC"},
      {"the smallest numbers",
       {{"init", "-2147483648"},
        {"test -2147483648 -2147483648", "1 1"},
        {"result 1", "ok"},
        {"result 1", "ok"},
        {"end 0", "exit 255"}},
       255, ""},
      {"an exit in reply to a call", UpTo("init", "exit 0 4142"), 0, "AB"},
      {"an exit in reply to a test", UpTo("test 3 3", "exit 2 0d0a"), 2, "\r\n"},
  };
  const char* const junk_numbers[] = {
      "1_0", "nope", "+3", " 3", "3 ", "", "2147483648", "-2147483649", "3\r", "-", "0x10", "3\t",
      "99999999999999999999", "exits 0", "exit", "exit x", "exit 256", "exit -1", "exit 0 4",
      "exit 0 zz", "exit 0 ", "exit 0  4142", "exit 0 4142 ", "exit 0 ABCD", "exit 0x1"};
  for (const char* junk : junk_numbers) cases.push_back({junk, UpTo("init", junk), Refused, ""});
  // Each answer of a test is the digit 0 or 1.
  for (const char* junk : {"1 0xyz", "1  0", "1", "1 0 1", "1\t0", "+1 0", "1 -", "2 0", "0 2",
                           "-1 1", "01 0", "1 -0"}) {
    cases.push_back({junk, UpTo("test 3 3", junk), Refused, ""});
  }
  for (const char* junk : {"ok ", "OK", "", "okay"}) {
    cases.push_back({junk, UpTo("result 1", junk), Refused, ""});
  }
  // A NUL byte ends no reply.
  const std::string nul(1, '\0');
  cases.push_back({"a NUL after a number", UpTo("init", "3" + nul), Refused, ""});
  cases.push_back({"a NUL after ok", UpTo("result 1", "ok" + nul + "x"), Refused, ""});
  cases.push_back({"a NUL after an exit", UpTo("end 0", "exit 0" + nul), Refused, ""});
  // HEX carries at most ExitTextMax bytes, and no line is longer than the
  // longest exit.
  std::string most;
  for (int k = 0; k < Protocol::ExitTextMax; k++) most += "41";
  cases.push_back({"the longest exit", UpTo("end 0", "exit 255 " + most), 255,
                   std::string(Protocol::ExitTextMax, 'A')});
  cases.push_back({"a HEX one byte too long", UpTo("end 0", "exit 0 " + most + "41"), Refused, ""});
  const std::string zeros(Protocol::ReplyMax - 2, '0');
  Case longest = {"a number as long as a reply may be", UpTo("end 0", "exit 0"), 0, ""};
  longest.exchanges.front().reply = zeros + "3";
  cases.push_back(longest);
  cases.push_back({"a number one byte longer", UpTo("init", zeros + "03"), Refused, ""});
  // Where the final reply is due, any other line is refused, even with a
  // good one after it.
  for (const char* junk : {"exit", "exit 256", "exit 0 4", "ok", "0 1", "3", ""}) {
    cases.push_back({junk, UpTo("end 0", std::string(junk) + "\nexit 0\n", true), Refused, ""});
  }
  // A break while a call waits: the call's reply comes first, checked as
  // that call's reply (an exit there is the final one), then the final.
  const Case breaks[] = {
      {"a break in init", BreakAt("init", "3\nexit 255"), 255, ""},
      {"a break in test", BreakAt("test 3 3", "1 0\nexit 255"), 255, ""},
      {"a break in result", BreakAt("result 1", "ok\nexit 255"), 255, ""},
      {"a break in test, then an exit in its reply", BreakAt("test 3 3", "exit 0 4142"), 0, "AB"},
      {"a break in test, then an exit from an interactor gone",
       BreakAt("test 3 3", "exit 0 4142", Break::PeerGone), 0, "AB"},
      {"a break in test, then a malformed reply", BreakAt("test 3 3", "1 0xyz\nexit 255"), Refused, ""},
      {"a break in test, then a reply of another call", BreakAt("test 3 3", "ok\nexit 255"), Refused, ""},
      {"a break in test, then two replies", BreakAt("test 3 3", "1 0\n1 0\nexit 255"), Refused, ""},
  };
  cases.insert(cases.end(), std::begin(breaks), std::end(breaks));
  cases.push_back({"a line longer than any reply", UpTo("init", std::string(5000, '1')), Refused, ""});
  cases.push_back({"the end of the stream", UpTo("init", "", true), Refused, ""});
  cases.push_back({"a part line", UpTo("init", "3", true), Refused, ""});
  cases.push_back({"the end before the final reply", UpTo("end 0", "", true), Refused, ""});
  return cases;
}

// Waits (a second at most) until the process sleeps, as in a read, with
// no break pending: a break must come while it waits, not before its read
// starts, and the peer may go only once the stub has acted on it.
void WaitUntilAsleep(pid_t pid) {
  const unsigned long long break_bit = 1ull << (SIGINT - 1);
  for (int tries = 0; tries < 1000; tries++) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    bool asleep = false, pending = false;
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("State:")) asleep = line.starts_with("State:\tS");
      if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) {
        pending = pending || (std::stoull(line.substr(7), nullptr, 16) & break_bit) != 0;
      }
    }
    if (!status.is_open() || (asleep && !pending)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Plays the case's exchanges with the stub: "" when it sent the requests
// expected and nothing after the last reply (a stub that takes a reply it
// should refuse goes on with the next request).
std::string Play(const Stub& stub, const Case& c, kit_testing::Ended& ended) {
  kit_testing::ScratchDir dir;
  kit_testing::Peer peer(stub.argv, dir.path(), stub.channel);
  for (const Exchange& e : c.exchanges) {
    std::string request = peer.Line();
    if (request != e.request) return "sent \"" + request + "\" instead of \"" + e.request + "\"";
    if (e.interrupt == Break::PeerGone) peer.CloseReceiving();
    if (e.interrupt != Break::None) {
      WaitUntilAsleep(peer.pid());
      kill(peer.pid(), SIGINT);
      WaitUntilAsleep(peer.pid());
    }
    if (e.interrupt == Break::WhileWaiting) {
      std::string end = peer.Line();
      if (end != "end 255") return "sent \"" + end + "\" after the break instead of \"end 255\"";
    }
    peer.Send(e.eof ? e.reply : e.reply + "\n");
    if (e.eof) peer.CloseSending();
  }
  std::string after = peer.Line();
  ended = peer.Wait();
  return after == "<eof>" ? "" : "went on with \"" + after + "\"";
}

// The lines of standard error that the stub writes.
std::string StubLines(const std::string& err) {
  std::string lines;
  for (size_t start = 0; start < err.size();) {
    size_t end = std::min(err.find('\n', start), err.size() - 1);
    if (err.compare(start, 13, "grader stub: ") == 0) lines += err.substr(start, end + 1 - start);
    start = end + 1;
  }
  return lines;
}

// How the run ended, in one line: "exit CODE, printed BYTES" for a stub
// that ended as told, "refused" for one that failed with its code and a
// line on standard error, else what went wrong.
std::string Outcome(const Stub& stub, const Case& c) {
  kit_testing::Ended ended;
  std::string wrong = Play(stub, c, ended);
  if (!wrong.empty()) return wrong;
  // A packaged stub on standard streams prints on standard error.
  const bool streams = stub.channel == PeerChannel::StandardStreams;
  const std::string& printed = streams ? ended.err : ended.out;
  // After a break, what the program says of it (Python's traceback) is
  // not the stub's.
  const std::string said = c.Interrupted() ? StubLines(ended.err) : ended.err;
  if (ended.exit_code == Refused) {
    bool one_line = said.rfind("grader stub: ", 0) == 0 && said.find('\n') == said.size() - 1;
    if (one_line && (streams || ended.out.empty())) return "refused";
  } else if (streams || said.empty()) {
    return "exit " + std::to_string(ended.exit_code) + ", printed \"" + printed + "\"";
  }
  return "exit " + std::to_string(ended.exit_code) + ", out \"" + ended.out + "\", err \"" +
         ended.err + "\"";
}

class Stubs : public testing::TestWithParam<Stub> {};

TEST_P(Stubs, TakeAndRefuseTheSameReplies) {
  setenv("PYTHONPATH", STUBS_DIR "/python", 1);
  for (const Case& c : Cases()) {
    if (c.Interrupted() && !GetParam().reports_breaks) continue;
    std::string expected = c.exit_code == Refused ? "refused"
                                                  : "exit " + std::to_string(c.exit_code) +
                                                        ", printed \"" + c.printed + "\"";
    EXPECT_EQ(Outcome(GetParam(), c), expected) << "reply \"" << c.name << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(Every, Stubs, testing::ValuesIn(AllStubs),
                         [](const testing::TestParamInfo<Stub>& info) { return info.param.name; });

}  // namespace
