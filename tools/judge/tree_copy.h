// Copying a folder's tree from a descriptor of it: every entry is opened
// beneath the folder, never through a link; links are copied as links,
// folders and regular files as such (holes kept as holes), other kinds
// left out. --keep copies a dead sandbox's working folder so, from the
// descriptor the judge held while the sandbox ran (the tmpfs lives on
// while it is open), and a plain run's folder that cannot be moved to
// another file system.
#ifndef SUSPECTS_TOOLS_JUDGE_TREE_COPY_H
#define SUSPECTS_TOOLS_JUDGE_TREE_COPY_H

#include <climits>
#include <cstdint>
#include <string>

namespace judge {

struct TreeCopyRules {
  // What one copy takes at most: entries (folders, files and links), bytes
  // of files by their apparent size, and folders deep. What is past a cap
  // is left out.
  int entries;
  int64_t bytes;
  int depth;
  // Files keep their permissions and new folders are made as any other;
  // else files are 0644 and folders 0755.
  bool as_found;
};

// A sandbox's files, all the solution's: within caps, ordinary modes.
constexpr TreeCopyRules SandboxCopyRules = {10000, int64_t{16} << 20, 32, false};
// The judge's own scratch folder.
constexpr TreeCopyRules ScratchCopyRules = {INT_MAX, INT64_MAX, INT_MAX, true};

// Copies the tree below folder_fd into the folder to, made when missing.
// 0, or the errno of the first entry that could not be copied; the others
// are copied all the same.
int CopyTree(int folder_fd, const std::string& to, const TreeCopyRules& rules);

}  // namespace judge

#endif
