// Writing a package folder: files with their parent folders, copies of the
// kit's files and folders, executable modes. Every failure throws
// std::runtime_error naming the path.
#ifndef SUSPECTS_TOOLS_EXPORT_PACKAGE_FOLDER_H
#define SUSPECTS_TOOLS_EXPORT_PACKAGE_FOLDER_H

#include <filesystem>
#include <string>

namespace judge_export {

class PackageFolder {
 public:
  explicit PackageFolder(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }

  // path: relative to the root, "/" between folders.
  void Write(const std::string& path, const std::string& bytes, bool executable = false) const;
  void Copy(const std::string& path, const std::filesystem::path& from) const;  // keeps the mode
  void CopyFolder(const std::string& path, const std::filesystem::path& from) const;
  void MakeFolder(const std::string& path) const;

 private:
  std::filesystem::path root_;
};

}  // namespace judge_export

#endif
