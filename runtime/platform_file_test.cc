// The platform's file services: the errno mapping, the missing-file and
// missing-folder numbers, and the case rule for file names.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/runtime_test_support.h"

namespace {

using runtime_testing::RuntimeTest;

TEST(PlatformErrorNumber, MapsErrnoOntoTheRuntimeNumbers) {
  const struct {
    int error;
    int16_t number;
  } kMapping[] = {
      {ENOENT, 2},   {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {ELOOP, 3},   {EMFILE, 4},
      {ENFILE, 4},   {EACCES, 5},   {EPERM, 5},        {EISDIR, 5},  {ETXTBSY, 5},
      {EBADF, 6},    {ENOSPC, 101}, {EDQUOT, 101},     {EFBIG, 101}, {EROFS, 150},
      {ENXIO, 152},  {ENODEV, 152}, {EIO, 162},        {EINVAL, 162},
  };
  for (const auto& row : kMapping) EXPECT_EQ(PlatformErrorNumber(row.error), row.number) << row.error;
}

// Opening f on name, then what it reads, or the error.
std::string ReadThrough(const char* name) {
  Text f{};
  BindText(f, name);
  OpenRead(f);
  if (InOutRes != 0) return "error " + std::to_string(InOutRes);
  std::string text = std::to_string(ReadInt(f));
  CloseText(f);
  return text;
}

// The files present, the name opened for reading, what is read.
struct CaseRead {
  std::vector<std::string> files;  // each holds its index + 1
  const char* name;
  const char* read;
};

const CaseRead kCaseReads[] = {
    {{"Input.Txt"}, "Input.Txt", "1"},
    {{"INPUT.TXT"}, "Input.Txt", "1"},
    {{"input.txt"}, "Input.Txt", "1"},
    {{"INPUT.TXT", "Input.Txt"}, "Input.Txt", "2"},             // the exact name first
    {{"input.txt", "INPUT.TXT", "Input.TXT"}, "Input.Txt", "2"},  // else the lowest in byte order
    {{"INPUT.TX"}, "Input.Txt", "error 2"},
    {{"INPUT.TXT.BAK"}, "Input.Txt", "error 2"},
    {{"\xC0.TXT"}, "\xE0.Txt", "error 2"},  // only ASCII letters fold
    {{"Sub/INPUT.TXT"}, "Sub/Input.Txt", "1"},
    {{"Sub/INPUT.TXT"}, "SUB/Input.Txt", "error 3"},  // folders are matched exactly
};

void PrintTo(const CaseRead& c, std::ostream* os) {
  *os << runtime_testing::Printable(c.name) << " among";
  for (const std::string& file : c.files) *os << " " << runtime_testing::Printable(file);
}

class CaseRule : public RuntimeTest, public ::testing::WithParamInterface<CaseRead> {};

TEST_P(CaseRule, FindsTheFileToRead) {
  const CaseRead& c = GetParam();
  mkdir("Sub", 0777);
  for (size_t i = 0; i < c.files.size(); i++) dir_.Write(c.files[i], std::to_string(i + 1));
  EXPECT_EQ(ReadThrough(c.name), c.read);
}

INSTANTIATE_TEST_SUITE_P(Names, CaseRule, ::testing::ValuesIn(kCaseReads));

std::vector<std::string> FolderEntries() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(RuntimeTest, OpenWriteRewritesTheFileThatDiffersOnlyInCase) {
  dir_.Write("OUTPUT.TXT", "old contents");
  Text f{};
  CreateOn(f, "Output.Txt");
  WriteString(f, "new");
  EndWrite(f);
  CloseText(f);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"OUTPUT.TXT"});
  EXPECT_EQ(FileBytes("OUTPUT.TXT"), "new");
}

TEST_F(RuntimeTest, OpenWritePrefersTheExactName) {
  dir_.Write("OUTPUT.TXT", "other");
  dir_.Write("Output.Txt", "old");
  Text f{};
  CreateOn(f, "Output.Txt");
  CloseText(f);
  EXPECT_EQ(FileBytes("Output.Txt"), "");
  EXPECT_EQ(FileBytes("OUTPUT.TXT"), "other");
}

TEST_F(RuntimeTest, OpenWriteCreatesTheExactNameWhenNoneExists) {
  dir_.Write("Output.Txt.Old", "x");
  Text f{};
  CreateOn(f, "Output.Txt");
  CloseText(f);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Output.Txt", "Output.Txt.Old"}));
}

TEST_F(RuntimeTest, MissingFileFolderAndFileAsFolder) {
  dir_.Write("Plain.Txt", "1");
  mkdir("Folder", 0777);
  const struct {
    const char* name;
    int16_t read_error;
    int16_t write_error;
  } kCases[] = {
      {"Missing.Txt", 2, 0},
      {"NoDir/Missing.Txt", 3, 3},
      {"Plain.Txt/Missing.Txt", 3, 3},  // a file where a folder should be
      {"Folder", 5, 5},                 // a folder is no file
      {"Folder/", 5, 5},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    int32_t handle = -1;
    EXPECT_EQ(PlatformOpenRead(c.name, handle), c.read_error);
    EXPECT_EQ(PlatformCreate(c.name, handle), c.write_error);
    if (c.write_error == 0) PlatformClose(handle);
  }
}

TEST(PlatformStandardHandles, AreTheFirstThree) {
  EXPECT_TRUE(PlatformIsStandardHandle(PlatformStandardInput()));
  EXPECT_TRUE(PlatformIsStandardHandle(PlatformStandardOutput()));
  EXPECT_TRUE(PlatformIsStandardHandle(2));
  EXPECT_FALSE(PlatformIsStandardHandle(3));
}

}  // namespace
