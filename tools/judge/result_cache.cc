// The cache's folder, its keys, and judging through it.
#include "tools/judge/result_cache.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "tools/judge/digest.h"
#include "tools/judge/files.h"
#include "tools/judge/script.h"
#include "tools/judge/stop_signals.h"
#include "tools/judge/tool_identity.h"

namespace fs = std::filesystem;

namespace judge {

// The file names in the folder depend on this one: OpenCache takes it as part of a default folder,
// while a folder given with --cache is used as it stands.
const char* const TaskCacheFolder = ".judge-cache";
const char* const KitVersion = SUSPECTS_KIT_VERSION;

namespace {

// Files that are no entry (an entry's temporary file left by a judge
// that was killed) are removed once they are this old, so that a judge
// writing one now keeps it.
constexpr auto StaleAfter = std::chrono::hours(1);

// Tools that honour CACHEDIR.TAG look for the signature at the start of the file, so that line has
// to stay first and unaltered.
const char* const CacheDirTag =
    "Signature: 8a477f597d28d172789f06886806bc55\n"
    "# The judge's cache of results and builds: it can be removed at any time.\n";

std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The whole text must be the number: "12x", " 12" and "" are refused. On "12x" the value may
// already have been set to 12, so a caller must not use it after false.
template <typename T>
bool ParseNumber(const std::string& text, T& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// An absent value becomes the empty text and a zero becomes "0", so a run without an exit code
// stays distinct from one that exited with 0.
template <typename T>
std::string Optional(const std::optional<T>& value) {
  if (!value) return "";
  if constexpr (std::is_floating_point_v<T>) return Number(*value);
  else return std::to_string(*value);
}

// The number is parsed into a local first, so a refused text leaves the caller's value as it was.
// Empty text is a success that means absent.
template <typename T>
bool ParseOptional(const std::string& text, std::optional<T>& value) {
  if (text.empty()) {
    value.reset();
    return true;
  }
  T number{};
  if (!ParseNumber(text, number)) return false;
  value = number;
  return true;
}

// ParseVerdict finds just the verdicts listed here. One left out would still be written by
// ResultEntry, but its entry would be refused on reading and the test judged again in each run.
constexpr Verdict AllVerdicts[] = {
    Verdict::Passed,   Verdict::NotPassed, Verdict::NoVerdict,   Verdict::TimeLimit,
    Verdict::MemoryLimit, Verdict::Skipped, Verdict::BadTest, Verdict::LogMismatch,
    Verdict::RunTimeError,
};

bool ParseVerdict(const std::string& text, Verdict& verdict) {
  for (Verdict v : AllVerdicts) {
    if (text == VerdictName(v)) {
      verdict = v;
      return true;
    }
  }
  return false;
}

// The test's name and size are left out, since the key covers the test's bytes and not its name;
// ReportOf fills them in from the test at hand. The pair is stored so that PairReached can tell
// from the file alone which pair it belongs to.
CacheEntry ResultEntry(const ResultKeys& keys, const TestReport& r) {
  CacheEntry entry;
  entry.kind = "result";
  entry.key = keys.key;
  entry.fields = {
      {"pair", keys.pair},
      {"verdict", VerdictName(r.verdict)},   {"test_calls", Optional(r.test_calls)},
      {"stopwatch_s", Optional(r.stopwatch_s)}, {"wall_ms", Number(r.wall_ms)},
      {"cpu_ms", Number(r.cpu_ms)},          {"peak_kib", std::to_string(r.peak_kib)},
      {"exit_code", Optional(r.exit_code)},  {"signal", r.signal},
      {"message", r.message},
  };
  return entry;
}

// Reads back what ResultEntry wrote; the field names and their number must agree between the two.
// Anything missing or malformed gives none, which JudgeCached treats as a result not held.
std::optional<TestReport> ReportOf(const CacheEntry& entry, const TestCase& test) {
  TestReport r;
  r.name = test.name;
  r.size = test.size;
  r.cached = true;
  const std::string* field[9];
  const char* names[9] = {"verdict", "test_calls", "stopwatch_s", "wall_ms", "cpu_ms",
                          "peak_kib", "exit_code", "signal", "message"};
  // Ten fields in all, the pair and the nine names above. As each of the ten is also looked up by
  // name, an entry with an extra or repeated field is refused along with one that lacks a field.
  if (entry.fields.size() != 10 || entry.Field("pair") == nullptr) return std::nullopt;
  for (int k = 0; k < 9; k++) {
    field[k] = entry.Field(names[k]);
    if (field[k] == nullptr) return std::nullopt;
  }
  // The chain stops at the first field that does not parse. The fields set before it are dropped
  // with the local report, so no half-read result gets out.
  bool ok = ParseVerdict(*field[0], r.verdict) && ParseOptional(*field[1], r.test_calls) &&
            ParseOptional(*field[2], r.stopwatch_s) && ParseNumber(*field[3], r.wall_ms) &&
            ParseNumber(*field[4], r.cpu_ms) && ParseNumber(*field[5], r.peak_kib) &&
            ParseOptional(*field[6], r.exit_code);
  if (!ok) return std::nullopt;
  r.signal = *field[7];
  r.message = *field[8];
  return r;
}

// Tidy tells entries from other files by this. A temporary file such as <key>.Ab12Cd has 71
// characters, so it is no entry and falls under the StaleAfter rule.
bool IsKeyName(const std::string& name) {
  return name.size() == 64 && name.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The GNU build ID of the running program, or "" when it has none.
std::string OwnBuildId() {
  std::string id;
  // The lambda is called for each loaded object until it returns nonzero. It captures nothing,
  // because the C interface takes a plain function pointer, so the result travels through the data
  // pointer.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto& found = *static_cast<std::string*>(data);
        for (int k = 0; k < info->dlpi_phnum; k++) {
          const ElfW(Phdr)& header = info->dlpi_phdr[k];
          if (header.p_type != PT_NOTE) continue;
          // Segment addresses in the header are relative to where the object was loaded, hence the
          // added base.
          auto* at = reinterpret_cast<const char*>(info->dlpi_addr + header.p_vaddr);
          const char* end = at + header.p_memsz;
          // A note is a header, a name and a description, the last two each padded to four bytes:
          // (n + 3) & ~3 turns 5 into 8 and leaves 20 as it is. The loop needs room for a whole
          // header before it reads one.
          while (at + sizeof(ElfW(Nhdr)) <= end) {
            auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
            const char* name = at + sizeof(ElfW(Nhdr));
            const char* desc = name + ((note->n_namesz + 3) & ~3u);
            // The name's length of 4 counts its closing NUL, so the comparison takes in the NUL as
            // well.
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 &&
                std::string_view(name, 4) == std::string_view("GNU", 4)) {
              // The ID is kept as raw bytes, which may include NULs, so the length is given
              // explicitly.
              found.assign(desc, note->n_descsz);
              return 1;
            }
            at = desc + ((note->n_descsz + 3) & ~3u);
          }
        }
        return 1;  // the first object is the program itself
      },
      &id);
  return id;
}

// A copy of the session to run a test at twice its limits, keeping nothing.
Session DoubledSession(const Session& session) {
  Session doubled;
  doubled.options = session.options;
  doubled.options.keep_dir.reset();
  doubled.options.keep_all = false;
  doubled.programs = session.programs;
  doubled.limits = DoubledLimits(session.limits);
  doubled.stubs = session.stubs;
  if (session.isolated) {
    // The isolated setup carries its own time and wall limits beside the session's, so both copies
    // have to be doubled; otherwise the sandbox would still stop the run at the first limits.
    doubled.isolated = *session.isolated;
    doubled.isolated->limits.time_s = doubled.limits.time_s;
    doubled.isolated->limits.wall_s = WallLimitS(doubled.limits);
    doubled.isolated->keep_work = false;
  }
  return doubled;
}

}  // namespace

JudgeCache::JudgeCache(std::string folder, bool prune_unreached, std::uintmax_t size_cap)
    : folder_(std::move(folder)), prune_unreached_(prune_unreached), size_cap_(size_cap) {
  std::error_code error;
  for (const char* part : {"", "/results", "/builds"}) {
    // The error is not looked at here: the check on the next line decides, so a folder that
    // already exists passes. The empty part comes first and makes the cache folder itself.
    fs::create_directories(folder_ + part, error);
    if (!fs::is_directory(folder_ + part, error)) {
      throw std::runtime_error("cannot make the cache folder " + folder_ + part);
    }
  }
  // Writing the tag also shows early that a new folder takes files. A folder that has its tag
  // already is not tried again, and a later failure to write is absorbed by Write.
  if (!fs::exists(folder_ + "/CACHEDIR.TAG", error)) {
    try {
      WriteWholeFile(folder_ + "/CACHEDIR.TAG", CacheDirTag);
    } catch (const std::runtime_error&) {
      throw std::runtime_error("cannot write into the cache folder " + folder_);
    }
  }
}

std::optional<CacheEntry> JudgeCache::Read(const std::string& path, const std::string& kind,
                                           const std::string& key) {
  // The key counts as reached even when nothing can be read, so Tidy will not prune an entry that
  // this run goes on to write under it.
  ReachKey(key);
  std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  // ParseEntry compares the kind and key stored inside with those asked for, so a file copied to
  // another key's name gives none. A refused entry keeps its old time, so it gains no place in
  // Tidy's order.
  std::optional<CacheEntry> entry = ParseEntry(*bytes, kind, key);
  if (entry) utimensat(AT_FDCWD, path.c_str(), nullptr, 0);  // used now: the last to go
  return entry;
}

void JudgeCache::Write(const std::string& path, const CacheEntry& entry) {
  std::error_code error;
  // Results lie in subfolders made as they are needed. A failure here is left to show itself in
  // the write that follows.
  fs::create_directories(fs::path(path).parent_path(), error);
  try {
    WriteWholeFile(path, EntryText(entry));
  } catch (const std::runtime_error&) {
    // A cache that cannot take an entry only judges it again next time.
  }
}

// Key aa01... is looked for in results/aa/aa01.... The pair is reached before the lookup, so on a
// miss the pair's results under other limits are still held back from pruning.
std::optional<TestReport> JudgeCache::Result(const ResultKeys& keys, const TestCase& test) {
  Reach(keys);
  std::optional<CacheEntry> entry =
      Read(folder_ + "/results/" + keys.key.substr(0, 2) + "/" + keys.key, "result", keys.key);
  return entry ? ReportOf(*entry, test) : std::nullopt;
}

void JudgeCache::KeepResult(const ResultKeys& keys, const TestReport& report) {
  Reach(keys);
  Write(folder_ + "/results/" + keys.key.substr(0, 2) + "/" + keys.key, ResultEntry(keys, report));
}

std::optional<CacheEntry> JudgeCache::Build(const std::string& key) {
  return Read(folder_ + "/builds/" + key, "build", key);
}

// The kind is set here because Build asks for "build" and would refuse any other. The caller must
// have filled in the key, which is also the file's name.
void JudgeCache::KeepBuild(CacheEntry entry) {
  entry.kind = "build";
  ReachKey(entry.key);
  Write(folder_ + "/builds/" + entry.key, entry);
}

// For builds, which belong to no pair. It takes the mutex itself, and the mutex is not recursive,
// so it must not be called where the lock is already held, as in Tidy.
void JudgeCache::ReachKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  reached_.insert(key);
}

void JudgeCache::Reach(const ResultKeys& keys) {
  std::lock_guard<std::mutex> lock(mutex_);
  reached_.insert(keys.key);
  reached_pairs_.insert(keys.pair);
}

namespace {

// Whether the file is a result whose pair this run reached.
bool PairReached(const fs::path& path, const std::set<std::string>& pairs) {
  std::string name = path.filename().string();
  std::optional<CacheEntry> entry = ParseEntry(ReadWholeFile(path.string()).value_or(""), "result", name);
  const std::string* pair = entry ? entry->Field("pair") : nullptr;
  return pair != nullptr && pairs.count(*pair) > 0;
}

}  // namespace

void JudgeCache::Tidy() {
  // Held for the whole walk, so the reached sets cannot change while files are compared with them.
  std::lock_guard<std::mutex> lock(mutex_);
  struct Kept {
    fs::file_time_type used;
    std::uintmax_t size;
    fs::path path;
  };
  std::vector<Kept> kept;
  const auto now = fs::file_time_type::clock::now();
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder_, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    // Trouble with a single file goes into its own error code; the one in the loop's condition
    // would end the walk.
    std::error_code asked;
    // Files directly in the cache folder, such as CACHEDIR.TAG, are passed over and so are never
    // removed.
    if (!it->is_regular_file(asked) || it->path().parent_path() == fs::path(folder_)) continue;
    std::string name = it->path().filename().string();
    fs::file_time_type used = it->last_write_time(asked);
    if (asked) continue;
    bool entry = IsKeyName(name);
    // The lookup by name comes first because it is cheap; a result file is opened only if its key
    // was not reached. Builds lie one level higher than results, so the grandparent folder tells
    // the two apart.
    bool unreached = entry && prune_unreached_ && !reached_.count(name) &&
                     !(it->path().parent_path().parent_path().filename() == "results" &&
                       PairReached(it->path(), reached_pairs_));
    if ((!entry && now - used > StaleAfter) || unreached) {
      fs::remove(it->path(), asked);
    } else if (entry) {
      kept.push_back({used, it->file_size(asked), it->path()});
    }
  }
  // Newest first. Read refreshes a file's time on each hit, so the time stands for last use and
  // not for first writing.
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.used > b.used; });
  std::uintmax_t total = 0;
  for (const Kept& entry : kept) {
    total += entry.size;
    // A removed entry's size stays in the total, so once the cap is passed all older entries go
    // too. With three entries of size s and a cap of 2s the totals are s, 2s and 3s, and the third
    // is removed.
    if (total > size_cap_) fs::remove(entry.path, error);
  }
}

std::unique_ptr<JudgeCache> OpenCache(const Options& options, const std::string& default_folder,
                                      const char* command) {
  std::string folder = options.cache_dir.value_or(default_folder);
  if (options.no_cache || folder.empty()) return nullptr;
  try {
    // Pruning is allowed just for the default folder. One named by the user may hold entries of
    // other tasks, which this run would not reach.
    return std::make_unique<JudgeCache>(folder, !options.cache_dir);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s; judging without the cache\n", command, error.what());
    return nullptr;
  }
}

const std::string& KitIdentity() {
  // Worked out once per process, at the first call; the language makes that first call safe from
  // several threads.
  static const std::string identity = [] {
    Digest digest;
    digest.Add(std::string("suspects-kit ") + KitVersion);
    std::string id = OwnBuildId();
    // Without a build ID the running program's own bytes stand in for it, so another build of the
    // judge still gives another key.
    if (id.empty()) digest.AddFile("/proc/self/exe");
    else digest.Add(id);
    for (const char* program : {"interactor", "sandbox_init"}) {
      if (!digest.AddFile((OwnFolder() / program).string())) digest.Add("none");
    }
    return digest.Hex();
  }();
  return identity;
}

// Every setting of a run that can change its result goes in here.
// Two digests, the programs' (the pair's part) and the settings', one
// space between.
std::string SessionKey(const Session& session) {
  Digest programs, settings;
  programs.Add("programs 1").Add(KitIdentity());
  settings.Add("settings 1");
  const Limits& limits = session.limits;
  // The wall limit goes in as WallLimitS resolves it, so a default limit and the same limit
  // written out share one key.
  settings.Add(Number(limits.time_s)).Add(Number(WallLimitS(limits))).Add(std::to_string(limits.memory_kib));
  bool read = true;
  if (session.isolated) {
    const IsolatedSetup& setup = *session.isolated;
    settings.Add("isolated").Add(setup.stdio_channel ? "channel on standard input and output" : "channel on 3 and 4");
    settings.Add(std::to_string(setup.limits.processes)).Add(std::to_string(setup.limits.file_kib));
    read = programs.Add("isolated").AddFolder(setup.sandbox.folder);
  } else {
    settings.Add("plain");
    read = programs.Add("plain").Add(fs::path(session.programs.solution).filename().string())
               .AddFile(session.programs.solution);
  }
  // A script's results depend on the interpreter that runs it too. One
  // that is there but cannot be told apart leaves the results unkeyed.
  const std::string interpreter = ScriptInterpreter(session.programs.solution, session.isolated.has_value());
  if (!interpreter.empty()) {
    const std::string identity = ToolIdentity(interpreter);
    std::error_code error;
    if (identity.empty() && fs::exists(interpreter, error)) {
      throw std::runtime_error("cannot tell the interpreter " + interpreter + " apart for the cache's key");
    }
    programs.Add("interpreter").Add(interpreter).Add(identity);
  }
  // The stopwatch programs count as settings: changing one gives a new key but leaves the pair the
  // same.
  for (const std::string* program : {&session.programs.stopwatch_start, &session.programs.stopwatch_read}) {
    settings.Add(program->empty() ? "no stopwatch" : "stopwatch");
    if (!program->empty()) read = read && settings.AddFile(*program);
  }
  // A failed read must not yield a key, since two different unreadable programs could then share
  // results.
  if (!read) throw std::runtime_error("cannot read the programs to judge for the cache's key");
  return programs.Hex() + " " + settings.Hex();
}

// The pair's digest takes the part before the space, so it stays the same when only the settings
// change. The test's name is in neither digest, so a renamed test finds its old result.
ResultKeys ResultKeysOf(const std::string& session_key, const TestCase& test) {
  Digest key, pair;
  std::string programs = session_key.substr(0, session_key.find(' '));
  return {key.Add(session_key).Add(test.bytes).Hex(), pair.Add(programs).Add(test.bytes).Hex()};
}

Settled SettledOf(const TestReport& r, const Limits& limits) {
  if (r.verdict == Verdict::Skipped) return Settled::No;
  if (r.verdict == Verdict::TimeLimit) return Settled::IfFarPast;
  // A run that never got going says something of the judge's machine.
  if (!r.exit_code && r.signal.empty() && r.verdict != Verdict::MemoryLimit) return Settled::No;
  // With limits of 2 s CPU and 5 s wall, a run over 1000 ms CPU or 2500 ms wall is not settled;
  // exactly half still is. A limit of zero or less is not compared.
  const double cpu_limit_ms = limits.time_s * 1000, wall_limit_ms = WallLimitS(limits) * 1000;
  if (cpu_limit_ms > 0 && r.cpu_ms > cpu_limit_ms / 2) return Settled::No;
  if (wall_limit_ms > 0 && r.wall_ms > wall_limit_ms / 2) return Settled::No;
  return Settled::Yes;
}

Limits DoubledLimits(const Limits& limits) {
  // Memory stays as it was. A default wall limit is resolved before doubling, so the result holds
  // an explicit one.
  return {2 * limits.time_s, limits.memory_kib, 2 * WallLimitS(limits)};
}

bool FarPast(const TestReport& doubled, const Limits& limits) {
  // The limits are the original ones, not the doubled: at 2 s the CPU time must pass 4000 ms.
  // Without a CPU limit there is nothing to be past, hence the test for zero.
  return doubled.verdict == Verdict::TimeLimit && limits.time_s > 0 &&
         doubled.cpu_ms > 2 * limits.time_s * 1000;
}

TestReport JudgeCached(JudgeCache* cache, const Session& session, const std::string& session_key,
                       const TestCase& test) {
  const Options& options = session.options;
  // A test over max_n goes straight to JudgeOne and its pair is not marked as reached.
  if (cache == nullptr || (options.max_n && test.size.n > *options.max_n)) {
    return JudgeOne(session, test);
  }
  const ResultKeys keys = ResultKeysOf(session_key, test);
  if (!options.keep_dir) {
    std::optional<TestReport> kept = cache->Result(keys, test);
    if (kept) return *kept;
  }
  TestReport report = JudgeOne(session, test);
  // A run cut off by a stop request says nothing lasting about the program, so it is not kept. The
  // flag is tested again after the doubled run for the same reason.
  if (StopRequested) return report;
  Settled settled = SettledOf(report, session.limits);
  if (settled == Settled::IfFarPast) {
    // The second run serves only to decide whether to keep the first; the report returned and
    // stored is the one made at the real limits.
    TestReport doubled = JudgeOne(DoubledSession(session), test);
    settled = !StopRequested && FarPast(doubled, session.limits) ? Settled::Yes : Settled::No;
  }
  if (settled == Settled::Yes) {
    TestReport kept = report;
    kept.kept_in.clear();
    cache->KeepResult(keys, kept);
  } else {
    // When folders are kept, Result was not called, so this is what marks the pair as reached and
    // saves its other entries from Tidy.
    cache->Reach(keys);
  }
  return report;
}

}  // namespace judge
