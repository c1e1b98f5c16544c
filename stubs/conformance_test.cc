// Every stub fed one table of replies: each takes the good ones alike (the
// requests that follow show what it made of them, and it ends with the
// code and the bytes of the final reply) and refuses the rest alike: the
// stub's failure exit code and one line on standard error. Each stub is
// reached through the channel it speaks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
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
};

void PrintTo(const Stub& stub, std::ostream* out) { *out << stub.name; }

const Stub AllStubs[] = {
    {"GraderStub", {GRADER_STUB_ECHOES_BIN}, PeerChannel::Handles},
    {"CppKitCopy", {KIT_CPP_ECHOES_BIN}, PeerChannel::Handles},
    {"CppCmsCopyOnFifos", {CMS_CPP_ECHOES_BIN}, PeerChannel::Fifos},
    // DOMjudge's judgehost may pass arguments of its own: the Kattis copy
    // keeps to standard input and output whatever it is given.
    {"CppKattisCopyOnStandardStreams", {KATTIS_CPP_ECHOES_BIN, "-U", "11706"},
     PeerChannel::StandardStreams},
    {"C", {STUBS_BUILD_DIR "/c/echoes"}, PeerChannel::Handles},
    {"Pascal", {STUBS_BUILD_DIR "/pascal/echoes"}, PeerChannel::Handles},
    {"Python", {"/usr/bin/python3", STUBS_SCRIPTS_DIR "/echoes.py"}, PeerChannel::Handles},
};

// One request the stub must send, and the reply it gets: a line without
// its LF, or, when eof is set, these bytes and then the end of the stream.
struct Exchange {
  std::string request;
  std::string reply;
  bool eof = false;
};

struct Case {
  const char* name;
  std::vector<Exchange> exchanges;
  int exit_code;        // StubFailedExit: refused
  std::string printed;  // by a stub that was not refused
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
  for (const char* junk : {"1 0xyz", "1  0", "1", "1 0 1", "1\t0", "+1 0", "1 -"}) {
    cases.push_back({junk, UpTo("test 3 3", junk), Refused, ""});
  }
  for (const char* junk : {"ok ", "OK", "", "okay"}) {
    cases.push_back({junk, UpTo("result 1", junk), Refused, ""});
  }
  // The reply to a call that a user break interrupted may come before the
  // final one: a stub may pass over other lines there, up to the end.
  for (const char* junk : {"exit", "exit 256", "exit 0 4", "ok", "0 1"}) {
    cases.push_back({junk, UpTo("end 0", std::string(junk) + "\n", true), Refused, ""});
  }
  cases.push_back({"a line longer than any reply", UpTo("init", std::string(5000, '1')), Refused, ""});
  cases.push_back({"the end of the stream", UpTo("init", "", true), Refused, ""});
  cases.push_back({"a part line", UpTo("init", "3", true), Refused, ""});
  cases.push_back({"the end before the final reply", UpTo("end 0", "", true), Refused, ""});
  return cases;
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
    peer.Send(e.eof ? e.reply : e.reply + "\n");
    if (e.eof) peer.CloseSending();
  }
  std::string after = peer.Line();
  ended = peer.Wait();
  return after == "<eof>" ? "" : "went on with \"" + after + "\"";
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
  if (ended.exit_code == Refused) {
    bool one_line = ended.err.rfind("grader stub: ", 0) == 0 &&
                    ended.err.find('\n') == ended.err.size() - 1;
    if (one_line && (streams || ended.out.empty())) return "refused";
  } else if (streams || ended.err.empty()) {
    return "exit " + std::to_string(ended.exit_code) + ", printed \"" + printed + "\"";
  }
  return "exit " + std::to_string(ended.exit_code) + ", out \"" + ended.out + "\", err \"" +
         ended.err + "\"";
}

class Stubs : public testing::TestWithParam<Stub> {};

TEST_P(Stubs, TakeAndRefuseTheSameReplies) {
  setenv("PYTHONPATH", STUBS_DIR "/python", 1);
  for (const Case& c : Cases()) {
    std::string expected = c.exit_code == Refused ? "refused"
                                                  : "exit " + std::to_string(c.exit_code) +
                                                        ", printed \"" + c.printed + "\"";
    EXPECT_EQ(Outcome(GetParam(), c), expected) << "reply \"" << c.name << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(Every, Stubs, testing::ValuesIn(AllStubs),
                         [](const testing::TestParamInfo<Stub>& info) { return info.param.name; });

}  // namespace
