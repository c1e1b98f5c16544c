// The judge's cache: the result of each (program, test) pair and each
// program built, kept in a folder so that a run judges only the pairs
// whose key is new. A key is a digest of everything that decides the
// result: for a result, the programs run (their bytes, with the sandbox's
// stub for a script), the test's bytes, the limits, the mode and the kit
// itself; for a build, the sources, the stub, the compiler with its
// version and the command.
//
//   DIR/results/<first two digits of the key>/<key>   one result
//   DIR/builds/<key>                                    one program built
//   DIR/CACHEDIR.TAG                                    for backup tools
//
// Each entry is one file (cache_entry.h) written beside its place and
// renamed into it, so that two judges sharing the folder never see half an
// entry; one that cannot be read, or does not hold what its key says, is
// judged again and written anew.
#ifndef SUSPECTS_TOOLS_JUDGE_RESULT_CACHE_H
#define SUSPECTS_TOOLS_JUDGE_RESULT_CACHE_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "tools/judge/cache_entry.h"
#include "tools/judge/session.h"

namespace judge {

// The folder judge task keeps its cache in, under the task's folder.
extern const char* const TaskCacheFolder;  // ".judge-cache"

// Past this many bytes the least recently used entries are removed.
constexpr std::uintmax_t CacheSizeCap = std::uintmax_t{512} << 20;

// A result's key, and its pair's: the program and the test, whatever the
// limits and the mode. An entry lives while its pair does.
struct ResultKeys {
  std::string key;
  std::string pair;
};

class JudgeCache {
 public:
  // Makes the folder when missing. prune_unreached: the folder belongs to
  // one task, and Tidy removes what this run did not reach. Throws
  // std::runtime_error, saying why, when the folder cannot be used.
  JudgeCache(std::string folder, bool prune_unreached, std::uintmax_t size_cap = CacheSizeCap);

  // A result read back for this test (name and size from the test,
  // cached set), or none. Either way the pair is reached.
  std::optional<TestReport> Result(const ResultKeys& keys, const TestCase& test);
  void KeepResult(const ResultKeys& keys, const TestReport& report);

  std::optional<CacheEntry> Build(const std::string& key);
  void KeepBuild(CacheEntry entry);

  // Keys this run has reached without reading (results near a limit).
  void Reach(const ResultKeys& keys);

  // At the end of a run that completed: when the folder is the task's,
  // the builds it did not reach and the results of pairs it did not reach
  // removed (a result of a pair judged under other limits stays, for a
  // run with those); then the oldest used until the folder is within its
  // size cap.
  void Tidy();

  const std::string& Folder() const { return folder_; }

 private:
  std::optional<CacheEntry> Read(const std::string& path, const std::string& kind,
                                 const std::string& key);
  void Write(const std::string& path, const CacheEntry& entry);

  std::string folder_;
  bool prune_unreached_;
  std::uintmax_t size_cap_;
  std::mutex mutex_;
  void ReachKey(const std::string& key);

  std::set<std::string> reached_;  // file names of entries
  std::set<std::string> reached_pairs_;
};

// The cache a command uses: --cache DIR, else default_folder ("": none),
// none with --no-cache. One that cannot be used is said on standard error
// after `command` and left out, and the command judges without it.
std::unique_ptr<JudgeCache> OpenCache(const Options& options, const std::string& default_folder,
                                      const char* command);

// What every result of a session's runs depends on but the test, an
// opaque key: once per session. Throws std::runtime_error when a program
// cannot be read.
std::string SessionKey(const Session& session);

ResultKeys ResultKeysOf(const std::string& session_key, const TestCase& test);

// The kit's version, as its package names it.
extern const char* const KitVersion;

// The kit itself: its version and its judging programs.
const std::string& KitIdentity();

// Whether a result would be the same on any other run: not one near a
// limit, which a busy machine decides. A time limit is settled only when a
// run at twice the limits shows it far past (FarPast).
enum class Settled { Yes, No, IfFarPast };
Settled SettledOf(const TestReport& report, const Limits& limits);

// The same limits doubled, for the run that tells a time limit far past.
Limits DoubledLimits(const Limits& limits);

// Whether that run, at DoubledLimits(limits), shows the time limit far
// past: it spent more than twice the CPU limit. Past the doubled wall
// limit alone is not enough, since a busy machine can stretch any run's
// wall time.
bool FarPast(const TestReport& doubled, const Limits& limits);

// Judges one test of the session; with a cache, reads the result back
// when it holds it, else judges and keeps it when it is settled. Without
// reading when the session keeps folders, since a result read back has
// none.
TestReport JudgeCached(JudgeCache* cache, const Session& session, const std::string& session_key,
                       const TestCase& test);

}  // namespace judge

#endif
