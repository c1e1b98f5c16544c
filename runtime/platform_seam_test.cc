// What both implementations of the seam must do alike, built twice: as
// platform_seam_test over real files in a scratch folder, and as
// platform_seam_memory_test over the in-memory platform (SEAM_IN_MEMORY).
// The case rule for names, the missing-file, missing-folder and folder
// numbers, handles used the wrong way, and a disk that fills up.
#include <string>
#include <utility>
#include <vector>

#include "testing/runtime_fixture.h"

#ifndef SEAM_IN_MEMORY
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

namespace {

#ifdef SEAM_IN_MEMORY

class SeamTest : public kit_testing::MemoryRuntimeTest {
 protected:
  void Put(const std::string& name, const std::string& bytes) {
    MemoryPutFile(name.c_str(), bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  void PutFolder(const std::string& name) { MemoryPutFolder(name.c_str()); }
  void Remove(const std::string& name) { MemoryRemoveFile(name.c_str()); }
  // The file of exactly this name, or "missing".
  std::string Bytes(const std::string& name) {
    int32_t count = 0;
    const uint8_t* bytes = MemoryFileBytes(name.c_str(), count);
    return bytes == nullptr ? "missing" : std::string(reinterpret_cast<const char*>(bytes), count);
  }
  void LimitDisk(int32_t bytes) { MemorySetDiskRoom(bytes); }
};

#else

class SeamTest : public kit_testing::RuntimeTest {
 protected:
  void TearDown() override {
    if (limited_) setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, SIG_DFL);
    RuntimeTest::TearDown();
  }

  void Put(const std::string& name, const std::string& bytes) { dir_.Write(name, bytes); }
  void PutFolder(const std::string& name) { mkdir(name.c_str(), 0777); }
  void Remove(const std::string& name) { unlink(name.c_str()); }
  std::string Bytes(const std::string& name) {
    return dir_.Exists(name) ? dir_.Read(name) : "missing";
  }
  // A file-size limit: for one new file the same as a disk that fills up.
  void LimitDisk(int32_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    limited_ = true;
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
  }

 private:
  struct rlimit saved_ = {};
  bool limited_ = false;
};

#endif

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
    {{"INPUT.TXT"}, "Sub/Input.Txt", "error 2"},  // the fold stays in its folder
    {{"Sub/INPUT.TXT"}, "SUB/Input.Txt", "error 3"},  // folders are matched exactly
};

void PrintTo(const CaseRead& c, std::ostream* os) {
  *os << kit_testing::Printable(c.name) << " among";
  for (const std::string& file : c.files) *os << " " << kit_testing::Printable(file);
}

class CaseRule : public SeamTest, public ::testing::WithParamInterface<CaseRead> {};

TEST_P(CaseRule, FindsTheFileToRead) {
  const CaseRead& c = GetParam();
  PutFolder("Sub");
  for (size_t i = 0; i < c.files.size(); i++) Put(c.files[i], std::to_string(i + 1));
  EXPECT_EQ(ReadThrough(c.name), c.read);
}

INSTANTIATE_TEST_SUITE_P(Names, CaseRule, ::testing::ValuesIn(kCaseReads));

using Files = std::vector<std::pair<std::string, std::string>>;

// "Output.Txt" written among the files present; what each name then holds.
TEST_F(SeamTest, OpenWriteFollowsTheCaseRule) {
  const struct {
    const char* rule;
    Files before;
    Files after;
  } kCases[] = {
      {"rewrites the file that differs only in case", {{"OUTPUT.TXT", "old contents"}},
       {{"OUTPUT.TXT", "new"}, {"Output.Txt", "missing"}}},
      {"prefers the exact name", {{"OUTPUT.TXT", "other"}, {"Output.Txt", "old"}},
       {{"OUTPUT.TXT", "other"}, {"Output.Txt", "new"}}},
      {"creates the exact name when none exists", {{"Output.Txt.Old", "x"}},
       {{"Output.Txt.Old", "x"}, {"Output.Txt", "new"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rule);
    for (const auto& [name, bytes] : c.before) Put(name, bytes);
    Text f{};
    BindText(f, "Output.Txt");
    OpenWrite(f);
    WriteString(f, "new");
    CloseText(f);
    EXPECT_EQ(InOutRes, 0);
    for (const auto& [name, bytes] : c.after) {
      EXPECT_EQ(Bytes(name), bytes) << name;
      Remove(name);
    }
  }
}

TEST_F(SeamTest, MissingFileFolderAndFileAsFolder) {
  Put("Plain.Txt", "1");
  PutFolder("Folder");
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

// A handle used against its kind, or after its close, is a bad handle.
TEST_F(SeamTest, HandleUsedTheWrongWayIsBad) {
  Put("In.Txt", "12");
  int32_t reading = -1;
  int32_t writing = -1;
  ASSERT_EQ(PlatformOpenRead("In.Txt", reading), 0);
  ASSERT_EQ(PlatformCreate("Out.Txt", writing), 0);
  uint8_t buffer[4] = {'x'};
  int32_t count = -1;
  EXPECT_EQ(PlatformWrite(reading, buffer, 1, count), 6);
  EXPECT_EQ(PlatformRead(writing, buffer, 4, count), 6);
  EXPECT_EQ(PlatformClose(reading), 0);
  EXPECT_EQ(PlatformRead(reading, buffer, 4, count), 6);
  EXPECT_EQ(PlatformClose(reading), 6);
  EXPECT_EQ(PlatformClose(writing), 0);
}

// A file created anew reads back from its start; a create truncates.
TEST_F(SeamTest, CreateTruncatesAndReadsBackInBlocks) {
  Put("Data.Txt", std::string(300, 'a'));
  int32_t handle = -1;
  ASSERT_EQ(PlatformCreate("Data.Txt", handle), 0);
  const uint8_t bytes[] = {'1', '2', '3'};
  int32_t count = -1;
  EXPECT_EQ(PlatformWrite(handle, bytes, 3, count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(PlatformClose(handle), 0);
  ASSERT_EQ(PlatformOpenRead("Data.Txt", handle), 0);
  uint8_t buffer[2];
  std::string read;
  do {
    ASSERT_EQ(PlatformRead(handle, buffer, 2, count), 0);
    read.append(reinterpret_cast<const char*>(buffer), count);
  } while (count > 0);
  EXPECT_EQ(read, "123");
  EXPECT_EQ(PlatformClose(handle), 0);
}

// The disk takes 200 bytes: the first block goes whole, the second in
// part, and the runtime makes that a disk-full stop with what fitted kept.
TEST_F(SeamTest, FullDiskTakesAWriteInPart) {
  LimitDisk(200);
  Text f{};
  BindText(f, "Out.Txt");
  OpenWrite(f);
  ASSERT_EQ(InOutRes, 0);
  WriteString(f, std::string(300, 'x').c_str());
  EXPECT_EQ(InOutRes, 101);
  InOutRes = 0;
  CloseText(f);
  EXPECT_EQ(Bytes("Out.Txt"), std::string(200, 'x'));
}

}  // namespace
