// One entry of the judge's cache as a file: what kind of thing it holds,
// the key it was stored under, named fields and a body of bytes, closed by
// a digest of all of it. An entry is trusted only when every line is as
// written here, its kind and key are the ones asked for and the digest
// matches.
//
//   suspects-kit judge cache 1
//   kind result
//   key <64 hex digits>
//   <field> <value, with \\, \n, \r and \xHH escapes>
//   ...
//   body <byte count>
//   <the body's bytes>
//   sha256 <64 hex digits of every byte above this line>
#ifndef SUSPECTS_TOOLS_JUDGE_CACHE_ENTRY_H
#define SUSPECTS_TOOLS_JUDGE_CACHE_ENTRY_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace judge {

struct CacheEntry {
  std::string kind;  // one word
  std::string key;
  std::vector<std::pair<std::string, std::string>> fields;  // names: one word each
  std::string body;

  // The value of the field, or none.
  const std::string* Field(const std::string& name) const;
};

std::string EntryText(const CacheEntry& entry);

// The entry in bytes, when they hold a whole entry of this kind and key.
std::optional<CacheEntry> ParseEntry(const std::string& bytes, const std::string& kind,
                                     const std::string& key);

}  // namespace judge

#endif
