// The cache's entries, the results it keeps and gives back, what it
// trusts, and how it is tidied.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "testing/run_program.h"
#include "tools/judge/cache_entry.h"
#include "tools/judge/digest.h"
#include "tools/judge/files.h"
#include "tools/judge/result_cache.h"

namespace fs = std::filesystem;

namespace {

using judge::CacheEntry;
using judge::Settled;
using judge::TestReport;
using judge::Verdict;

// Each is 64 lowercase hex digits, the form Tidy takes for an entry's name. With shorter names the
// pruning and cap tests would see the files as stray ones.
const std::string KeyA(64, 'a'), KeyB(64, 'b'), KeyC(64, 'c');
// Results of two pairs, A and B, and of pair A under other limits, C.
const judge::ResultKeys A = {KeyA, "pair a"}, B = {KeyB, "pair b"}, C = {KeyC, "pair a"};

CacheEntry SampleEntry() {
  CacheEntry entry;
  entry.kind = "result";
  entry.key = KeyA;
  // A newline, a carriage return, a backslash and control bytes would each upset a format of one
  // line per field if written raw. The backslash before x41 is literal text and must not come back
  // as the letter A.
  entry.fields = {{"message", "line one\nline two\r\\x41 \x01\x7f end"}, {"empty", ""}};
  // The length is given because the text holds a NUL, at which a plain C string would end. The 28
  // bytes leave out the literal's own closing NUL.
  entry.body = std::string("bytes\0with a NUL\nand a line\n", 28);
  return entry;
}

TEST(CacheEntry, ReadsBackWhatWasWrittenByteForByte) {
  CacheEntry entry = SampleEntry();
  std::optional<CacheEntry> read = judge::ParseEntry(judge::EntryText(entry), "result", KeyA);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->fields, entry.fields);
  EXPECT_EQ(read->body, entry.body);
}

TEST(CacheEntry, TrustsNoEntryThatIsNotWhole) {
  const std::string text = judge::EntryText(SampleEntry());
  // The body begins with this word and no field holds it, so the offset falls inside the body. The
  // case that flips a bit there turns its b into a c and keeps the length the same.
  const size_t body_at = text.find("bytes");
  const struct {
    const char* what;
    std::function<std::string(std::string)> change;
    std::string kind, key;
  } cases[] = {
      {"as written", [](std::string t) { return t; }, "result", KeyA},  // the control
      {"another kind asked for", [](std::string t) { return t; }, "build", KeyA},
      {"another key asked for", [](std::string t) { return t; }, "result", KeyB},
      {"empty", [](std::string) { return std::string(); }, "result", KeyA},
      {"cut short", [](std::string t) { return t.substr(0, t.size() / 2); }, "result", KeyA},
      {"its last line cut", [](std::string t) { return t.substr(0, t.size() - 1); }, "result", KeyA},
      {"one byte of the body changed", [&](std::string t) { t[body_at] ^= 1; return t; }, "result", KeyA},
      {"bytes after the end", [](std::string t) { return t + "x"; }, "result", KeyA},
      {"another format's first line", [](std::string t) { return t.replace(t.find("cache 1"), 7, "cache 2"); }, "result", KeyA},
  };
  for (const auto& c : cases) {
    // The control proves that the other cases fail by their change and not because the sample
    // itself is refused.
    bool expected = std::string(c.what) == "as written";
    EXPECT_EQ(judge::ParseEntry(c.change(text), c.kind, c.key).has_value(), expected) << c.what;
  }
}

TEST(CacheEntry, RefusesAnEntryWhoseDigestWasMadeAgainForBadLines) {
  // Right digests over lines the writer never writes.
  for (const std::string& inside : {std::string("message bad\\q escape\n"), std::string("Upper case\n"),
                                    std::string("nospace\n"), std::string("body 99\nshort\n")}) {
    std::string text = "suspects-kit judge cache 1\nkind result\nkey " + KeyA + "\n" + inside;
    // The last case brings its own body line, which claims 99 bytes where far fewer follow; the
    // others need an empty body to be complete but for their one bad line.
    if (!inside.starts_with("body")) text += "body 0\n\n";
    text += "sha256 " + judge::DigestOf(text) + "\n";
    EXPECT_FALSE(judge::ParseEntry(text, "result", KeyA)) << inside;
  }
}

// Both sequences join to "abc", so a digest of the joined bytes alone would be equal. SessionKey
// and ResultKeysOf rely on the parts being kept apart.
TEST(Digest, FramesEachPartSoThatNoTwoSequencesMeet) {
  judge::Digest ab_c, a_bc;
  ab_c.Add("ab").Add("c");
  a_bc.Add("a").Add("bc");
  EXPECT_NE(ab_c.Hex(), a_bc.Hex());
  EXPECT_EQ(judge::DigestOf("abc").size(), 64u);
}

TEST(Settled, OnlyResultsFarFromTheLimits) {
  // Half of these limits is 1000 ms of CPU and 2500 ms of wall time. The case with 1100 ms CPU
  // crosses just the first and the one with 2600 ms wall just the second.
  const judge::Limits limits = {2.0, 256 * 1024, 5.0};
  const struct {
    const char* what;
    Verdict verdict;
    double cpu_ms, wall_ms;
    bool ran;
    Settled settled;
  } cases[] = {
      {"passed at once", Verdict::Passed, 100, 150, true, Settled::Yes},
      {"not passed at once", Verdict::NotPassed, 100, 150, true, Settled::Yes},
      {"run-time error", Verdict::RunTimeError, 10, 20, true, Settled::Yes},
      {"memory limit at once", Verdict::MemoryLimit, 300, 400, false, Settled::Yes},
      {"passed past half the CPU limit", Verdict::Passed, 1100, 1200, true, Settled::No},
      {"passed past half the wall limit", Verdict::Passed, 400, 2600, true, Settled::No},
      {"time limit", Verdict::TimeLimit, 2010, 2100, false, Settled::IfFarPast},
      {"a run that never started", Verdict::NoVerdict, 0, 0, false, Settled::No},
      {"skipped", Verdict::Skipped, 0, 0, false, Settled::No},
  };
  for (const auto& c : cases) {
    TestReport r;
    r.verdict = c.verdict;
    r.cpu_ms = c.cpu_ms;
    r.wall_ms = c.wall_ms;
    // Without an exit code or a signal a report looks like a run that never started. The memory
    // limit case is left so on purpose: SettledOf exempts that verdict.
    if (c.ran) r.exit_code = 0;
    EXPECT_EQ(judge::SettledOf(r, limits), c.settled) << c.what;
  }
  const struct {
    const char* what;
    Verdict verdict;
    double cpu_ms;
    // Twice the 2 s limit is 4000 ms. 4010 ms passes it, while 1500 ms means the doubled run ended
    // on wall time, which proves nothing about the program.
    bool far_past;
  } doubled_runs[] = {
      {"out of CPU time at twice the limit", Verdict::TimeLimit, 4010, true},
      {"out of wall time at twice the limit", Verdict::TimeLimit, 1500, false},
      {"ended within twice the limit", Verdict::Passed, 3000, false},
  };
  for (const auto& c : doubled_runs) {
    TestReport r;
    r.verdict = c.verdict;
    r.cpu_ms = c.cpu_ms;
    EXPECT_EQ(judge::FarPast(r, limits), c.far_past) << c.what;
  }
  judge::Limits doubled = judge::DoubledLimits(limits);
  EXPECT_EQ(doubled.time_s, 4.0);
  EXPECT_EQ(doubled.wall_s, 10.0);
  // A wall limit of -1 stands for the default, which for 1 s of CPU must come to 3 s before it is
  // doubled. Doubling the -1 itself would give -2.
  EXPECT_EQ(judge::DoubledLimits({1.0, 0, -1}).wall_s, 6.0) << "twice the default wall limit";
}

class CacheFolder : public ::testing::Test {
 protected:
  // The scratch folder exists but this subfolder does not, so the first JudgeCache in each test
  // has to make it.
  std::string Folder() const { return dir_.PathOf("cache"); }
  // Repeats the layout used by Result and KeepResult, and must change along with it.
  std::string ResultPath(const std::string& key) const {
    return Folder() + "/results/" + key.substr(0, 2) + "/" + key;
  }
  // The bytes are left unset, which does no harm here: the tests pass their keys by hand and do
  // not call ResultKeysOf.
  static judge::TestCase Test(const std::string& name) {
    judge::TestCase test;
    test.name = name;
    test.size.n = 5;
    test.size.robbers = 2;
    return test;
  }
  // The name differs from any test's, so a name taken from the entry would show. The stopwatch
  // time stays unset to check that absence survives, and the message is not ASCII to check its
  // bytes.
  static TestReport Report() {
    TestReport r;
    r.name = "judged under another name";
    r.verdict = Verdict::NotPassed;
    r.test_calls = 7;
    r.wall_ms = 12.25;
    r.cpu_ms = 3.5;
    r.peak_kib = 4096;
    r.exit_code = 0;
    r.message = "1-й подозреваемый - не грабитель!!!";
    return r;
  }
  kit_testing::ScratchDir dir_;
};

TEST_F(CacheFolder, GivesBackAResultAsFirstJudgedUnderTheTestsName) {
  {
    judge::JudgeCache cache(Folder(), true);
    EXPECT_FALSE(cache.Result(A, Test("t")));
    cache.KeepResult(A, Report());
  }
  // A second cache object over the same folder, so the result has to come from the file.
  judge::JudgeCache cache(Folder(), true);
  std::optional<TestReport> r = cache.Result(A, Test("02-n5"));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->cached);
  EXPECT_EQ(r->name, "02-n5");
  EXPECT_EQ(r->size.n, 5);
  EXPECT_EQ(r->verdict, Verdict::NotPassed);
  EXPECT_EQ(r->test_calls, 7);
  EXPECT_FALSE(r->stopwatch_s);
  EXPECT_EQ(r->wall_ms, 12.25);
  EXPECT_EQ(r->cpu_ms, 3.5);
  EXPECT_EQ(r->peak_kib, 4096);
  EXPECT_EQ(r->exit_code, 0);
  EXPECT_EQ(r->message, Report().message);
  EXPECT_TRUE(fs::exists(Folder() + "/CACHEDIR.TAG"));
}

TEST_F(CacheFolder, IgnoresAnEntryThatIsNotTheOneItsNameSays) {
  judge::JudgeCache cache(Folder(), true);
  cache.KeepResult(A, Report());
  fs::create_directories(fs::path(ResultPath(KeyB)).parent_path());
  // The copy is whole and its digest is right; what gives it away is the key inside, which is
  // still A's.
  fs::copy_file(ResultPath(KeyA), ResultPath(KeyB));
  EXPECT_FALSE(cache.Result(B, Test("t"))) << "an entry of another key";
  judge::WriteWholeFile(ResultPath(KeyA), "rubbish\n");
  EXPECT_FALSE(cache.Result(A, Test("t"))) << "an entry that is no entry";
  fs::remove(ResultPath(KeyA));
  // Reading a folder as a file must count as a miss and not end the run with an error.
  fs::create_directory(ResultPath(KeyA));
  EXPECT_FALSE(cache.Result(A, Test("t"))) << "a folder in its place";
}

TEST_F(CacheFolder, PrunesThePairsARunDidNotReachOnlyInATasksOwnFolder) {
  {
    judge::JudgeCache cache(Folder(), true);
    for (const judge::ResultKeys* keys : {&A, &B, &C}) cache.KeepResult(*keys, Report());
  }
  // The added ending makes the name no key, so the age rule applies to it; just written, it is far
  // younger than an hour.
  judge::WriteWholeFile(ResultPath(KeyA) + ".Ab12Cd", "a writer's temporary file");
  {
    judge::JudgeCache shared(Folder(), false);
    // Reaching A alone leaves B unreached, so B would go if this cache pruned.
    ASSERT_TRUE(shared.Result(A, Test("t")));
    shared.Tidy();
  }
  EXPECT_TRUE(fs::exists(ResultPath(KeyB))) << "a shared folder lost an entry";
  {
    judge::JudgeCache own(Folder(), true);
    // This reaches key A and "pair a". C has another key but the same pair, so it stays, while B
    // matches on neither and goes.
    ASSERT_TRUE(own.Result(A, Test("t")));
    own.Tidy();
  }
  EXPECT_TRUE(fs::exists(ResultPath(KeyA)));
  EXPECT_TRUE(fs::exists(ResultPath(KeyC))) << "the pair's result under other limits was removed";
  EXPECT_FALSE(fs::exists(ResultPath(KeyB))) << "an entry no pair reached is kept";
  EXPECT_TRUE(fs::exists(ResultPath(KeyA) + ".Ab12Cd")) << "a young temporary file was removed";
}

TEST_F(CacheFolder, KeepsTheMostRecentlyUsedWithinItsCap) {
  {
    judge::JudgeCache cache(Folder(), false);
    for (const judge::ResultKeys* keys : {&A, &B, &C}) cache.KeepResult(*keys, Report());
  }
  // The keys and the pair names are equally long and the report is the same, so the three entries
  // have one size and the cap can be counted in entries.
  const std::uintmax_t entry_size = fs::file_size(ResultPath(KeyA));
  auto age = [&](const std::string& key, int hours) {
    fs::last_write_time(ResultPath(key), fs::file_time_type::clock::now() - std::chrono::hours(hours));
  };
  // Set by hand because files written within moments of each other would have no dependable order.
  age(KeyA, 3);
  age(KeyB, 2);
  age(KeyC, 1);
  // Reading A makes it the newest, so the order is A, C, B. The totals are one, two and three
  // sizes; two equals the cap and stays, so B alone is removed.
  judge::JudgeCache cache(Folder(), false, 2 * entry_size);
  ASSERT_TRUE(cache.Result(A, Test("t")));  // used now: the last to go
  cache.Tidy();
  EXPECT_TRUE(fs::exists(ResultPath(KeyA)));
  EXPECT_FALSE(fs::exists(ResultPath(KeyB)));
  EXPECT_TRUE(fs::exists(ResultPath(KeyC)));
}

TEST_F(CacheFolder, SaysWhyItCannotUseAFolder) {
  dir_.Write("file", "");
  // A path that runs through a regular file cannot become a folder whatever the user's rights, so
  // the test holds for root too.
  EXPECT_THROW(judge::JudgeCache(dir_.PathOf("file/cache"), true), std::runtime_error);
}

}  // namespace
