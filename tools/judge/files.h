// Whole-file reads and writes for the judge.
#ifndef SUSPECTS_TOOLS_JUDGE_FILES_H
#define SUSPECTS_TOOLS_JUDGE_FILES_H

#include <optional>
#include <string>

namespace judge {

// The file's bytes; none when it cannot be read (error: the reason).
std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error = nullptr);

// Writes a temporary file beside path and renames it over path, so that
// path never holds half the bytes. Throws std::runtime_error.
void WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace judge

#endif
