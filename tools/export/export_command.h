// judge export cms|kattis DIR [TESTS|TASK]: writes a task package for a judging
// system into DIR, which must be missing or empty.
#ifndef SUSPECTS_TOOLS_EXPORT_EXPORT_COMMAND_H
#define SUSPECTS_TOOLS_EXPORT_EXPORT_COMMAND_H

#include <filesystem>
#include <string>
#include <vector>

namespace judge_export {

extern const std::string ExportHelpText;

// args: those after "export"; judge_folder: where the judge is. Returns
// the exit status: 0 written, 1 failed while writing (nothing is left in
// DIR then), 2 a usage or set-up error (nothing written).
int ExportMain(const std::vector<std::string>& args, const std::filesystem::path& judge_folder);

}  // namespace judge_export

#endif
