// The package folder's file operations, through std::filesystem.
#include "tools/export/package_folder.h"

#include <stdexcept>

#include "tools/judge/files.h"

namespace judge_export {

namespace fs = std::filesystem;

namespace {

// Turns the error code of a failed std::filesystem call into an exception naming both the action
// and the path. It does not return, so callers need no code after it.
[[noreturn]] void Failed(const std::string& what, const fs::path& path, const std::error_code& error) {
  throw std::runtime_error("cannot " + what + " " + path.string() + ": " + error.message());
}

}  // namespace

// Folders that already exist are not an error here, so Write and Copy can call this before each
// file.
void PackageFolder::MakeFolder(const std::string& path) const {
  std::error_code error;
  fs::create_directories(root_ / path, error);
  if (error) Failed("make folder", root_ / path, error);
}

void PackageFolder::Write(const std::string& path, const std::string& bytes, bool executable) const {
  fs::path target = root_ / path;
  // MakeFolder puts root_ in front again, so the parent must first be made relative to it: for
  // "a/b.txt" it gets "a".
  MakeFolder(target.parent_path().lexically_relative(root_).string());
  judge::WriteWholeFile(target.string(), bytes);
  if (!executable) return;
  std::error_code error;
  // The add option keeps the read and write bits the file already has; without it these three bits
  // would replace them.
  fs::permissions(target, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add, error);
  if (error) Failed("make executable", target, error);
}

void PackageFolder::Copy(const std::string& path, const fs::path& from) const {
  fs::path target = root_ / path;
  MakeFolder(target.parent_path().lexically_relative(root_).string());
  std::error_code error;
  // With no copy options, a target that already exists is an error, not overwritten.
  fs::copy_file(from, target, error);
  if (error) Failed("copy " + from.string() + " to", target, error);
}

void PackageFolder::CopyFolder(const std::string& path, const fs::path& from) const {
  fs::path target = root_ / path;
  // Makes the target itself, with its parents, so that the copy below puts the contents of from
  // straight into it.
  MakeFolder(path);
  std::error_code error;
  fs::copy(from, target, fs::copy_options::recursive, error);
  if (error) Failed("copy " + from.string() + " to", target, error);
}

}  // namespace judge_export
