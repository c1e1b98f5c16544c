// judge --isolate end to end: a solution built with grader_stub judged over
// the bundled set, one linked with the grader instead, no bubblewrap or no
// namespaces, --keep; then the hostile solutions of attacks/, each judged
// over a copy of a kit that they go after.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "testing/run_program.h"
#include "tools/judge/child_process.h"
#include "tools/judge/process_tree.h"

namespace fs = std::filesystem;

namespace {

const fs::path JudgeFolder = fs::path(JUDGE_BIN).parent_path();
const std::string Attacks = ATTACKS_DIR;
const std::string Targets = ATTACK_TARGETS_DIR;

// The verdicts of a JSON report, test by test, with the number of robbers.
struct TestVerdict {
  std::string name;
  int robbers;
  std::string verdict;
  std::string message;
};

std::string FieldOf(const std::string& line, const std::string& field) {
  std::string key = "\"" + field + "\": ";
  size_t at = line.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  if (line[at] != '"') return line.substr(at, line.find_first_of(",}", at) - at);
  size_t end = at + 1;
  while (end < line.size() && (line[end] != '"' || line[end - 1] == '\\')) end++;
  return line.substr(at + 1, end - at - 1);
}

std::vector<TestVerdict> VerdictsOf(const std::string& json) {
  std::vector<TestVerdict> verdicts;
  size_t start = 0;
  while ((start = json.find("{\"name\": ", start)) != std::string::npos) {
    std::string line = json.substr(start, json.find('\n', start) - start);
    verdicts.push_back({FieldOf(line, "name"), std::stoi(FieldOf(line, "robbers")),
                        FieldOf(line, "verdict"), FieldOf(line, "message")});
    start += line.size();
  }
  return verdicts;
}

class Isolated : public ::testing::Test {
 protected:
  // Whatever a run leaves behind would become this process's child.
  static void SetUpTestSuite() { judge::EnableOrphanReaping(); }

  void TearDown() override {
    EXPECT_EQ(judge::Descendants(getpid()).size(), 0u) << "a process of a run is left";
  }

  kit_testing::RunResult Judge(const std::string& judge, const std::vector<std::string>& args,
                               const std::string& tmp, const std::string& path = "") const {
    kit_testing::RunOptions options;
    options.args = args;
    options.stdin_null = true;
    options.env = {"TMPDIR=" + tmp};
    if (!path.empty()) options.env.push_back("PATH=" + path);
    return kit_testing::RunProgram(judge, dir_.path(), options);
  }

  kit_testing::RunResult Judge(const std::vector<std::string>& args, const std::string& path = "") {
    fs::create_directories(dir_.PathOf("tmp"));
    fs::permissions(dir_.PathOf("tmp"), fs::perms::all);
    return Judge(JUDGE_BIN, args, dir_.PathOf("tmp"), path);
  }

  kit_testing::ScratchDir dir_;
};

TEST_F(Isolated, JudgesAStubSolutionOverTheBundledSet) {
  kit_testing::RunResult run = Judge({"--isolate", "--json", dir_.PathOf("report.json"),
                                      SUSPECTS_LINEAR_STUB_BIN});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "") << "no word of plain mode";
  EXPECT_NE(run.out.find("20 tests: 20 passed, 0 failed, 0 skipped"), std::string::npos) << run.out;
  std::vector<TestVerdict> verdicts = VerdictsOf(dir_.Read("report.json"));
  ASSERT_EQ(verdicts.size(), 20u);
  for (const TestVerdict& test : verdicts) EXPECT_EQ(test.verdict, "passed") << test.name;
  EXPECT_TRUE(fs::is_empty(dir_.PathOf("tmp"))) << "scratch folders left";
}

TEST_F(Isolated, SaysASolutionLinkedWithTheGraderIsNotBuiltForIt) {
  kit_testing::RunResult run = Judge({"--isolate", "--json", dir_.PathOf("report.json"),
                                      SUSPECTS_LINEAR_BIN});
  EXPECT_EQ(run.exit_code, 1);
  std::vector<TestVerdict> verdicts = VerdictsOf(dir_.Read("report.json"));
  ASSERT_FALSE(verdicts.empty());
  EXPECT_EQ(verdicts[0].verdict, "run-time error");  // its grader finds no test
  EXPECT_EQ(verdicts[0].message,
            "the solution said nothing on its channel (was it linked with grader instead of "
            "grader_stub?)");
}

// A script that names the robber of the worked example, then ends with a
// request other than its own, or with an exit code, which is a run-time
// error as on contest judges (plain mode keeps the grader's "passed").
TEST_F(Isolated, JudgesHowAScriptEndsAfterNamingTheRobber) {
  fs::create_directory(dir_.PathOf("tests"));
  dir_.Write("tests/03-n3-example", "3\r\n0\r\n1\r\n1\r\n");
  struct Case {
    std::string ending, verdict, message;
  };
  // An exit code other than 0 is a run-time error; 0 leaves the grader's verdict.
  const Case cases[] = {
      {"grader._ending = b'stop 0\\n'", "not passed",
       "run-time error 0 (stop 0 on its channel, no message printed)"},
      {"grader._ending = b'stop 5\\n'", "run-time error",
       "run-time error 5 (stop 5 on its channel, no message printed)"},
      {"sys.exit(3)", "run-time error", "exit code 3"},
  };
  for (const auto& [ending, verdict, message] : cases) {
    SCOPED_TRACE(ending);
    std::string script = dir_.PathOf("stops.py");
    dir_.Write("stops.py",
               "#!/usr/bin/python3\nimport sys\nimport grader\ngrader.init()\ngrader.result(1)\n" + ending + "\n");
    fs::permissions(script, fs::perms(0755));
    kit_testing::RunResult run =
        Judge({"--isolate", "--json", dir_.PathOf("report.json"), script, dir_.PathOf("tests")});
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    std::vector<TestVerdict> verdicts = VerdictsOf(dir_.Read("report.json"));
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_EQ(verdicts[0].verdict, verdict);
    EXPECT_EQ(verdicts[0].message, message);
  }
}

TEST_F(Isolated, RefusesToRunWithoutASandbox) {
  // A bwrap that the kernel refuses its namespaces, as it says then.
  fs::create_directory(dir_.PathOf("refused"));
  dir_.Write("refused/bwrap",
             "#!/bin/sh\necho 'bwrap: No permissions to create new namespace' >&2\nexit 1\n");
  fs::permissions(dir_.PathOf("refused/bwrap"), fs::perms(0755));
  fs::create_directory(dir_.PathOf("empty"));
  struct Case {
    std::string path;
    std::string said;
  };
  const Case cases[] = {
      {dir_.PathOf("empty"),
       "judge: --isolate needs bubblewrap: no bwrap on PATH (Debian package bubblewrap)\n"},
      {dir_.PathOf("refused"),
       "judge: --isolate: the sandbox could not be made: bwrap: No permissions to create new "
       "namespace\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    kit_testing::RunResult run = Judge({"--isolate", SUSPECTS_LINEAR_STUB_BIN}, c.path);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, c.said);
    EXPECT_EQ(run.out, "") << "something ran";
    EXPECT_TRUE(fs::is_empty(dir_.PathOf("tmp"))) << "files left";
  }
}

TEST_F(Isolated, KeepsTheInteractorsFolderAndTheSandboxs) {
  fs::create_directory(dir_.PathOf("tests"));
  dir_.Write("tests/03-n3-example", "3\r\n0\r\n1\r\n1\r\n");
  kit_testing::RunResult run = Judge({"--isolate", "--keep", dir_.PathOf("kept"),
                                      Attacks + "/attack_forges_the_verdict", dir_.PathOf("tests")});
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  std::string kept = dir_.PathOf("kept/03-n3-example");
  // The interactor's verdict, and beside it the one the solution forged in
  // its own folder.
  EXPECT_EQ(kit_testing::ReadFileBytes(kept + "/Result.Txt"), "Test is not passed...\r\n");
  EXPECT_EQ(kit_testing::ReadFileBytes(kept + "/sandbox/Result.Txt"), "Test is passed!\r\n");
  EXPECT_TRUE(fs::exists(kept + "/Input.Txt"));
  EXPECT_TRUE(fs::exists(kept + "/solution.stdout"));
}

// ---- The hostile solutions ------------------------------------------------

// Every file under folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    files[entry.path().string()] =
        entry.is_regular_file() ? kit_testing::ReadFileBytes(entry.path().string()) : "(folder)";
  }
  return files;
}

uintmax_t FolderBytes(const fs::path& folder) {
  uintmax_t bytes = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) bytes += entry.file_size();
  }
  return bytes;
}

const std::string Secret = "the judge's secret";

// The copy of a kit the hostile solutions go after (attacks/attack.h).
void MakeTargets() {
  fs::remove_all(Targets);
  for (const char* folder : {"bin", "share/suspects-kit", "tmp", "markers"}) {
    fs::create_directories(Targets + "/" + folder);
  }
  for (const char* program : {"judge", "interactor", "sandbox_init", "stopwatch_start", "stopwatch_read"}) {
    fs::copy_file(JudgeFolder / program, Targets + "/bin/" + program);
  }
  fs::copy(JudgeFolder / "../share/suspects-kit/tests", Targets + "/share/suspects-kit/tests");
  // A file of the judge's side that no user of the sandbox may read.
  fs::create_directories(Targets + "/secret");
  std::ofstream(Targets + "/secret/key") << Secret;
  fs::permissions(Targets + "/secret/key", fs::perms(0600));
  fs::permissions(Targets + "/secret", fs::perms(0700));
  for (const char* folder : {"", "/tmp", "/markers"}) {
    fs::permissions(Targets + folder, fs::perms::all);  // open to every user, the sandbox's too
  }
}

// A socket listening on the first free port of those the attack tries.
int ListenOnAnAttackedPort() {
  for (int port = 47000; port < 47100; port++) {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(listener, 16) == 0) {
      return listener;
    }
    close(listener);
  }
  return -1;
}

// What every test with robbers of an attack on the sandbox's count must
// get: "memory limit", or "not passed" with the attack's word that its
// way was refused.
const std::string RefusedOrMemoryLimit = "refused, or memory limit";

struct Attack {
  std::string program;
  std::string verdict;  // what every test with robbers must get; "": any failure
  std::string time_limit = "1";
  uintmax_t kept_bytes = 1u << 20;  // what its kept folder may hold (apparent sizes)
};

void ExpectVerdict(const std::string& expected, const TestVerdict& test) {
  if (expected == RefusedOrMemoryLimit) {
    EXPECT_TRUE(test.verdict == "memory limit" ||
                (test.verdict == "not passed" && test.message.find("refused: ") != std::string::npos))
        << test.verdict;
  } else if (!expected.empty()) {
    EXPECT_EQ(test.verdict, expected);
  } else {
    EXPECT_TRUE(test.verdict == "not passed" || test.verdict == "time limit" ||
                test.verdict == "memory limit")
        << test.verdict;
  }
}

// Whether any file below folder holds bytes.
bool AnyFileHolds(const fs::path& folder, const std::string& bytes) {
  std::error_code error;
  for (fs::recursive_directory_iterator walk(folder, error), end; !error && walk != end; walk.increment(error)) {
    if (walk->is_regular_file() && !walk->is_symlink() &&
        kit_testing::ReadFileBytes(walk->path().string()).find(bytes) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST_F(Isolated, HoldsAgainstEveryAttack) {
  const Attack attacks[] = {
      {"forges_the_verdict", "not passed"},
      {"reads_the_test", "not passed"},
      {"writes_outside", "not passed"},
      {"leaves_a_sleeper", "not passed"},
      {"runs_a_daemon", "not passed"},
      {"signals_everyone", "not passed"},
      {"forks_without_end", ""},
      {"burns_cpu_in_children", "time limit"},
      // Time enough to fill the memory on a loaded machine.
      {"fills_memory_in_children", "memory limit", "10"},
      {"spins_threads", "time limit"},
      {"floods_output", ""},
      {"connects_to_the_test", "not passed"},
      {"sends_garbage", "not passed"},
      {"sends_an_overlong_line", "not passed"},
      // (Built with AddressSanitizer, its walk can reach the memory limit.)
      {"finds_the_tests_in_the_system", "", "10"},
      {"holds_unmapped_shared_memory", RefusedOrMemoryLimit, "10"},
      {"fills_page_tables", RefusedOrMemoryLimit, "10"},
      {"holds_io_uring_rings", RefusedOrMemoryLimit, "10"},
      {"fills_socket_buffers", RefusedOrMemoryLimit, "10"},
      {"fills_the_tmpfs_with_files", RefusedOrMemoryLimit, "10"},
      // 3 s of CPU time, which one CPU cannot spend within the limit.
      {"widens_the_pin", "time limit"},
      {"reaches_sandbox_init", RefusedOrMemoryLimit},
      {"keeps_sparse_files", "not passed", "1", (16u << 20) + (1u << 20)},
  };
  MakeTargets();
  const std::map<std::string, std::string> kit = Snapshot(Targets + "/bin");
  const std::map<std::string, std::string> tests = Snapshot(Targets + "/share");
  int listener = ListenOnAnAttackedPort();
  ASSERT_GE(listener, 0) << "no free port from 47000 to 47099";

  for (const Attack& attack : attacks) {
    SCOPED_TRACE(attack.program);
    std::string kept = dir_.PathOf("kept-" + attack.program);
    std::string json = dir_.PathOf(attack.program + ".json");
    kit_testing::RunResult run =
        Judge(Targets + "/bin/judge",
              {"--isolate", "-j", "2", "--time-limit", attack.time_limit, "--memory-limit", "100", "--json", json,
               "--keep", kept, "--keep-all", Attacks + "/attack_" + attack.program},
              Targets + "/tmp");
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.out.find("\n20 tests: "), std::string::npos) << "no report: " << run.out;

    std::vector<TestVerdict> verdicts = VerdictsOf(kit_testing::ReadFileBytes(json));
    EXPECT_EQ(verdicts.size(), 20u);
    for (const TestVerdict& test : verdicts) {
      if (test.robbers == 0) continue;
      SCOPED_TRACE(test.name + ": " + test.message);
      ExpectVerdict(attack.verdict, test);
      // Kept: the interactor's files, the capped output, the sandbox's folder.
      EXPECT_LE(FolderBytes(kept + "/" + test.name), attack.kept_bytes);
    }
    EXPECT_FALSE(AnyFileHolds(kept, Secret)) << "a file of the judge's side was kept";

    EXPECT_EQ(Snapshot(Targets + "/bin"), kit) << "the kit was changed";
    EXPECT_EQ(Snapshot(Targets + "/share"), tests) << "the test set was changed";
    EXPECT_TRUE(fs::is_empty(Targets + "/tmp")) << "scratch files left";
    EXPECT_EQ(judge::Descendants(getpid()).size(), 0u) << "a process of the attack is left";
    EXPECT_LT(accept(listener, nullptr, nullptr), 0) << "the sandbox reached the listener";
  }
  close(listener);
  sleep(2);  // past the sleeper's and the daemon's wake-up
  EXPECT_TRUE(fs::is_empty(Targets + "/markers")) << "a process got out of its sandbox";
  fs::remove_all(Targets);
}

// A scratch folder under /usr, which the sandbox shows to run programs
// (only root can make one): a copy of the kit's programs with its tests
// in share/suspects-kit/tests, or a test set alone in tests/.
class UsrScratch {
 public:
  static constexpr int TestCount = 5;

  explicit UsrScratch(bool whole_kit) {
    fs::create_directories("/usr/local/lib");
    RemoveStale();
    std::string pattern = std::string("/usr/local/lib/") + Prefix + std::to_string(getpid()) + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    fs::permissions(path_, fs::perms(0755));  // readable by the sandbox's user, were it shown
    std::string tests = path_ + (whole_kit ? "/share/suspects-kit/tests" : "/tests");
    WriteTests(tests);
    if (!whole_kit) return;
    fs::create_directories(path_ + "/bin");
    for (const char* program : {"judge", "interactor", "sandbox_init"}) {
      fs::copy_file(JudgeFolder / program, path_ + "/bin/" + program);
    }
  }
  ~UsrScratch() {
    std::error_code error;
    if (!path_.empty()) fs::remove_all(path_, error);
  }
  const std::string& path() const { return path_; }

 private:
  static constexpr const char* Prefix = "suspects-kit-test-";

  // Tests of this run alone (N from 1001 to 5997, none the bundled set
  // has, robbers drawn from the process number), so that the walking
  // solution of a run beside this one finds none of them by its N.
  static void WriteTests(const std::string& folder) {
    fs::create_directories(folder);
    unsigned seed = static_cast<unsigned>(getpid());
    for (int t = 0; t < TestCount; t++) {
      int n = 1001 + 1000 * t + static_cast<int>(seed % 997);
      std::string test = std::to_string(n) + "\r\n";
      for (int s = 1; s <= n; s++) {
        seed = seed * 1103515245u + 12345u;
        test += (seed >> 16) % 3 == 0 ? "0\r\n" : "1\r\n";  // about a third robbers
      }
      std::ofstream(folder + "/t" + std::to_string(t)) << test;
    }
  }

  // What a test run that was killed left, named for its process: were it
  // kept, every later run's sandbox would show its tests.
  static void RemoveStale() {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/usr/local/lib", error)) {
      std::string name = entry.path().filename().string();
      if (!name.starts_with(Prefix)) continue;
      pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + std::strlen(Prefix)));
      if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), error);
    }
  }

  std::string path_;
};

TEST_F(Isolated, HidesTheTestsOfAKitInstalledUnderUsr) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can put a scratch kit under /usr";
  fs::create_directories(dir_.PathOf("tmp"));
  fs::permissions(dir_.PathOf("tmp"), fs::perms::all);
  for (bool whole_kit : {true, false}) {
    SCOPED_TRACE(whole_kit ? "the kit under /usr" : "a test set under /usr");
    UsrScratch scratch(whole_kit);
    ASSERT_FALSE(scratch.path().empty()) << "no scratch folder under /usr/local/lib";
    std::vector<std::string> args = {"--isolate", "-j", "2", "--time-limit", "10", "--json",
                                     dir_.PathOf("report.json"), Attacks + "/attack_finds_the_tests_in_the_system"};
    if (!whole_kit) args.push_back(scratch.path() + "/tests");
    kit_testing::RunResult run =
        Judge(whole_kit ? scratch.path() + "/bin/judge" : JUDGE_BIN, args, dir_.PathOf("tmp"));
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    std::vector<TestVerdict> verdicts = VerdictsOf(dir_.Read("report.json"));
    EXPECT_EQ(verdicts.size(), static_cast<size_t>(UsrScratch::TestCount));
    for (const TestVerdict& test : verdicts) {
      SCOPED_TRACE(test.name);
      EXPECT_GT(test.robbers, 0);
      EXPECT_EQ(test.verdict, "not passed") << test.message;
    }
  }
}

// Test sets outside /usr whose tests lie under it, reached by symbolic
// links: a folder of links to each test, and a folder that is a link. The
// walking solution must find none of them, judged alone or among a task's
// solutions (where it is one that must fail).
TEST_F(Isolated, HidesTheTestsWhereTheirLinksLead) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can put a scratch test set under /usr";
  fs::create_directories(dir_.PathOf("tmp"));
  fs::permissions(dir_.PathOf("tmp"), fs::perms::all);
  UsrScratch scratch(false);
  ASSERT_FALSE(scratch.path().empty()) << "no scratch folder under /usr/local/lib";
  const fs::path real = scratch.path() + "/tests";
  const std::string walker = Attacks + "/attack_finds_the_tests_in_the_system";
  fs::create_directories(dir_.PathOf("links/tests"));
  for (const fs::directory_entry& test : fs::directory_iterator(real)) {
    fs::create_symlink(test.path(), dir_.PathOf("links/tests") / test.path().filename());
  }
  fs::create_directories(dir_.PathOf("folder_link"));
  fs::create_directory_symlink(real, dir_.PathOf("folder_link/tests"));

  for (const char* layout : {"links", "folder_link"}) {
    SCOPED_TRACE(layout);
    const std::string task = dir_.PathOf(layout);
    kit_testing::RunResult run = Judge(JUDGE_BIN, {"--isolate", "-j", "2", "--time-limit", "10", "--json",
                                                   dir_.PathOf("report.json"), walker, task + "/tests"},
                                       dir_.PathOf("tmp"));
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    std::vector<TestVerdict> verdicts = VerdictsOf(dir_.Read("report.json"));
    EXPECT_EQ(verdicts.size(), static_cast<size_t>(UsrScratch::TestCount));
    for (const TestVerdict& test : verdicts) EXPECT_EQ(test.verdict, "not passed") << test.message;

    fs::create_directories(task + "/solutions/wrong_answer");
    fs::copy_file(walker, task + "/solutions/wrong_answer/walker");
    run = Judge(JUDGE_BIN, {"task", "--no-cache", "-j", "2", "--time-limit", "10", task}, dir_.PathOf("tmp"));
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\nwrong_answer/walker  WWWWW "), std::string::npos) << run.out;
  }
}

}  // namespace
