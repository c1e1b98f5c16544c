// The copy of a sandbox's working folder that --keep makes, taken once
// every process of the sandbox has ended, from a descriptor of the folder
// that the judge opened while the sandbox ran (the tmpfs lives on while
// it is open).
#ifndef SUSPECTS_TOOLS_JUDGE_SANDBOX_KEEP_H
#define SUSPECTS_TOOLS_JUDGE_SANDBOX_KEEP_H

#include <cstdint>
#include <string>

namespace judge {

// What one copy takes at most: entries (folders, files and links), bytes
// of files by their apparent size, and folders deep. What is past a cap
// is left out.
constexpr int KeptEntriesCap = 10000;
constexpr int64_t KeptBytesCap = int64_t{16} << 20;
constexpr int KeptDepthCap = 32;

// Copies the tree below folder_fd into the new folder to: every entry is
// opened beneath folder_fd, never through a link; links are copied as
// links, folders and regular files as such (holes kept as holes), other
// kinds left out.
void CopyKeptFolder(int folder_fd, const std::string& to);

}  // namespace judge

#endif
