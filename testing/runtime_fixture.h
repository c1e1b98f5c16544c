// What the runtime's unit tests share: a fresh runtime for every case, run
// inside a scratch folder or on the in-memory platform, and faults put into
// chosen platform calls.
#ifndef SUSPECTS_TESTING_RUNTIME_FIXTURE_H
#define SUSPECTS_TESTING_RUNTIME_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runtime/platform.h"
#include "runtime/platform_memory.h"
#include "runtime/runtime.h"
#include "runtime/runtime_reset.h"
#include "testing/run_program.h"

namespace kit_testing {

// After `skip` calls of `call` have gone through, the next ones fail with
// `error` (an errno value, or PlatformShortWrite).
struct InjectedFault {
  PlatformCall call;
  int error;
  int skip;
};

inline std::vector<InjectedFault> Faults;

// Bytes as a short readable text for test names: other bytes as \xNN.
inline std::string Printable(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c > 0x20 && c < 0x7F) {
      text += static_cast<char>(c);
    } else {
      const char* digits = "0123456789ABCDEF";
      text += std::string("\\x") + digits[c >> 4] + digits[c & 15];
    }
  }
  return text;
}

inline int FaultHook(PlatformCall call) {
  for (InjectedFault& fault : Faults) {
    if (fault.call != call) continue;
    if (fault.skip > 0) {
      fault.skip--;
      continue;
    }
    return fault.error;
  }
  return 0;
}

inline void FailCall(PlatformCall call, int error, int skip = 0) {
  Faults.push_back({call, error, skip});
  PlatformFault = FaultHook;
}

// The runtime as at program start, and no faults planned.
inline void ResetRuntimeAndFaults() {
  ResetRuntime();
  PlatformFault = nullptr;
  Faults.clear();
}

// Each case starts with a zeroed runtime in a fresh current folder.
class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRuntimeAndFaults();
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    home_ = here;
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }

  void TearDown() override {
    ResetRuntimeAndFaults();
    EXPECT_EQ(chdir(home_.c_str()), 0);
  }

  // f open for reading on a file holding bytes.
  void OpenOn(Text& f, const std::string& bytes, const char* name = "Data.Txt") {
    dir_.Write(name, bytes);
    BindText(f, name);
    OpenRead(f);
    ASSERT_EQ(InOutRes, 0);
  }

  // f open for writing on a new file.
  void CreateOn(Text& f, const char* name = "Out.Txt") {
    BindText(f, name);
    OpenWrite(f);
    ASSERT_EQ(InOutRes, 0);
  }

  std::string FileBytes(const std::string& name) const { return dir_.Read(name); }

  kit_testing::ScratchDir dir_;

 private:
  std::string home_;
};

// The same for a test linked with the in-memory platform (runtime_memory):
// its files live in memory, so a case costs no folder and no system call.
class MemoryRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemoryReset();
    ResetRuntimeAndFaults();
  }

  void TearDown() override {
    ResetRuntimeAndFaults();
    MemoryReset();
  }

  void OpenOn(Text& f, const std::string& bytes, const char* name = "Data.Txt") {
    MemoryPutFile(name, bytes.data(), static_cast<int32_t>(bytes.size()));
    BindText(f, name);
    OpenRead(f);
    ASSERT_EQ(InOutRes, 0);
  }
};

}  // namespace kit_testing

#endif
