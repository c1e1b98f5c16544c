// The life of a Text variable: every row of its state table, naming,
// opening on the standard handles, closing. End to end: a failed open as
// the run-time stop of the program.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "testing/runtime_fixture.h"
#include "runtime/text_private.h"
#include "testing/stop_message.h"

namespace {

using kit_testing::RunOptions;
using kit_testing::RunProgram;
using kit_testing::RunResult;
using kit_testing::ScratchDir;
using kit_testing::FailCall;
using kit_testing::RuntimeTest;

// The order is tied to kOpNames, which is indexed by these values; a new operation needs its name
// at the same place, and a case in Apply.
enum Op { Bind, Read, Write, Close, ReadNumber, Skip, String, Char, Int, Line };
const char* const kOpNames[] = {"BindText", "OpenRead", "OpenWrite", "CloseText", "ReadInt",
                                "SkipLine", "WriteString", "WriteChar", "WriteInt", "EndLine"};
// Indexed by Text's State, so the order follows the values 0 to 3 of the state constants.
const char* const kStateNames[] = {"Unnamed", "Closed", "Reading", "Writing"};

// One transition: a variable in state from gets op, with or without a failing platform call, and
// must end in state to with error in InOutRes.
struct StateRow {
  uint8_t from;
  Op op;
  PlatformCall fault_call;  // with fault_error 0: no fault
  int fault_error;
  uint8_t to;
  int16_t error;
};

// Only fills the column. The test arms a fault only when fault_error is not 0, so the call named
// here does not matter.
constexpr PlatformCall kNone = CallOpenRead;

// A failed close does not stop a reopen: a reading variable whose close gives EBADF is still
// opened again and ends in TextReading, with 6 left in InOutRes. A failed open after a good close
// ends in TextClosed instead, since the old file is already gone. Operations that do not fit the
// state leave it as it was and give 102 for an open without a name, 103 for a close, 104 for a
// read and 105 for a write.
const StateRow kRows[] = {
    {TextUnnamed, Bind, kNone, 0, TextClosed, 0},
    {TextUnnamed, Read, kNone, 0, TextUnnamed, 102},
    {TextUnnamed, Write, kNone, 0, TextUnnamed, 102},
    {TextUnnamed, Close, kNone, 0, TextUnnamed, 103},
    {TextUnnamed, ReadNumber, kNone, 0, TextUnnamed, 104},
    {TextUnnamed, Skip, kNone, 0, TextUnnamed, 104},
    {TextUnnamed, String, kNone, 0, TextUnnamed, 105},
    {TextUnnamed, Char, kNone, 0, TextUnnamed, 105},
    {TextUnnamed, Int, kNone, 0, TextUnnamed, 105},
    {TextUnnamed, Line, kNone, 0, TextUnnamed, 105},

    {TextClosed, Bind, kNone, 0, TextClosed, 0},
    {TextClosed, Read, kNone, 0, TextReading, 0},
    {TextClosed, Read, CallOpenRead, ENOENT, TextClosed, 2},
    {TextClosed, Read, CallOpenRead, EMFILE, TextClosed, 4},
    {TextClosed, Write, kNone, 0, TextWriting, 0},
    {TextClosed, Write, CallCreate, EACCES, TextClosed, 5},
    {TextClosed, Close, kNone, 0, TextClosed, 103},
    {TextClosed, ReadNumber, kNone, 0, TextClosed, 104},
    {TextClosed, Skip, kNone, 0, TextClosed, 104},
    {TextClosed, String, kNone, 0, TextClosed, 105},
    {TextClosed, Char, kNone, 0, TextClosed, 105},
    {TextClosed, Int, kNone, 0, TextClosed, 105},
    {TextClosed, Line, kNone, 0, TextClosed, 105},

    {TextReading, ReadNumber, kNone, 0, TextReading, 0},
    {TextReading, ReadNumber, CallRead, EBADF, TextReading, 6},
    {TextReading, Skip, kNone, 0, TextReading, 0},
    {TextReading, Skip, CallRead, EACCES, TextReading, 5},
    {TextReading, String, kNone, 0, TextReading, 105},
    {TextReading, Char, kNone, 0, TextReading, 105},
    {TextReading, Int, kNone, 0, TextReading, 105},
    {TextReading, Line, kNone, 0, TextReading, 105},
    {TextReading, Close, kNone, 0, TextClosed, 0},
    {TextReading, Close, CallClose, EBADF, TextClosed, 6},
    {TextReading, Read, kNone, 0, TextReading, 0},
    {TextReading, Write, kNone, 0, TextWriting, 0},
    {TextReading, Read, CallClose, EBADF, TextReading, 6},
    {TextReading, Read, CallOpenRead, ENOENT, TextClosed, 2},
    {TextReading, Bind, kNone, 0, TextReading, 0},  // only the name changes

    {TextWriting, String, kNone, 0, TextWriting, 0},
    {TextWriting, String, CallWrite, ENOSPC, TextWriting, 101},
    {TextWriting, String, CallWrite, EBADF, TextWriting, 6},
    {TextWriting, Char, kNone, 0, TextWriting, 0},
    {TextWriting, Int, kNone, 0, TextWriting, 0},
    {TextWriting, Line, kNone, 0, TextWriting, 0},
    {TextWriting, ReadNumber, kNone, 0, TextWriting, 104},
    {TextWriting, Skip, kNone, 0, TextWriting, 104},
    {TextWriting, Close, kNone, 0, TextClosed, 0},
    {TextWriting, Close, CallWrite, PlatformShortWrite, TextClosed, 101},
    {TextWriting, Close, CallWrite, EBADF, TextClosed, 6},
    {TextWriting, Close, CallClose, EIO, TextClosed, 162},
    {TextWriting, Read, kNone, 0, TextReading, 0},
    {TextWriting, Write, kNone, 0, TextWriting, 0},
    {TextWriting, Write, CallWrite, EBADF, TextWriting, 6},
    {TextWriting, Write, CallCreate, ENOTDIR, TextClosed, 3},
    {TextWriting, Bind, kNone, 0, TextWriting, 0},
};

// GoogleTest finds this by its argument type and prints a failing row as, say, "Closed OpenRead
// failing -> Closed 2" instead of raw bytes.
void PrintTo(const StateRow& row, std::ostream* os) {
  *os << kStateNames[row.from] << " " << kOpNames[row.op];
  if (row.fault_error != 0) *os << " failing";
  *os << " -> " << kStateNames[row.to] << " " << row.error;
}

// Enter brings the variable into the starting state and Apply performs the one operation under
// test, so each row runs on a fresh fixture.
class StateTable : public RuntimeTest, public ::testing::WithParamInterface<StateRow> {
 protected:
  // f in the row's state, on Data.Txt, with one byte pending when writing.
  void Enter(Text& f, uint8_t state) {
    // The file holds a valid number, so the reading rows without a fault end with 0. OpenWrite
    // empties it again for the writing rows.
    dir_.Write("Data.Txt", "12\r\n");
    if (state == TextUnnamed) return;
    BindText(f, "Data.Txt");
    if (state == TextReading) OpenRead(f);
    if (state == TextWriting) {
      OpenWrite(f);
      // With a byte pending, a close or reopen has something to write; without it the rows that
      // make CallWrite fail on closing would have no write to fail.
      WriteChar(f, 'p');
    }
    ASSERT_EQ(f.State, state);
    // The error must be 0 before the operation, because a number left from the set-up would be
    // taken for the row's own result. Enter returns void, as GoogleTest's fatal assertions
    // require.
    ASSERT_EQ(InOutRes, 0);
  }

  void Apply(Text& f, Op op) {
    switch (op) {
      case Bind: BindText(f, "Data.Txt"); break;
      case Read: OpenRead(f); break;
      case Write: OpenWrite(f); break;
      case Close: CloseText(f); break;
      case ReadNumber: ReadInt(f); break;
      case Skip: SkipLine(f); break;
      // With the pending byte this makes 201 bytes, more than the 128-byte buffer, so a write
      // happens within the statement and a fault in CallWrite shows at once. The single character
      // of the Char row would just stay in the buffer.
      case String: WriteString(f, std::string(200, 's').c_str()); break;  // hands on a block
      case Char: WriteChar(f, 'c'); break;
      case Int: WriteInt(f, -7); break;
      case Line: EndLine(f); break;
    }
  }
};

TEST_P(StateTable, GivesNextStateAndNumber) {
  const StateRow& row = GetParam();
  Text f{};
  Enter(f, row.from);
  // Armed after Enter, so that the opens of the set-up do not use up the fault or fail from it.
  if (row.fault_error != 0) FailCall(row.fault_call, row.fault_error);
  Apply(f, row.op);
  EXPECT_EQ(f.State, row.to);
  EXPECT_EQ(InOutRes, row.error);
}

// GoogleTest wants unique names made of letters, digits and underscores. The index at the end
// keeps them unique even when two rows share state, operation and error; the row for ENOENT on a
// closed variable becomes Closed_OpenRead_Fault2_12.
std::string RowName(const ::testing::TestParamInfo<StateRow>& info) {
  const StateRow& row = info.param;
  std::string name = std::string(kStateNames[row.from]) + "_" + kOpNames[row.op];
  if (row.fault_error != 0) name += "_Fault" + std::to_string(row.error);
  return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Rows, StateTable, ::testing::ValuesIn(kRows), RowName);

// ---- Naming, opening, closing -------------------------------------------

TEST_F(RuntimeTest, NameIsCutTo79BytesAndEndsAtNul) {
  Text f{};
  // Eleven bytes longer than the 79 that fit, so the cut is certain to happen.
  std::string long_name = std::string(90, 'n');
  BindText(f, long_name.c_str());
  EXPECT_EQ(std::string(f.Name), std::string(79, 'n'));
  OpenWrite(f);
  EXPECT_EQ(InOutRes, 0);
  CloseText(f);
  // The file carries the cut name, which shows that the open uses the stored name and not the
  // caller's text.
  EXPECT_TRUE(dir_.Exists(std::string(79, 'n')));

  // The copy ends at the NUL inside the literal. Name still holds the old letters further on, so
  // the new terminator is what keeps them out of the shorter name.
  BindText(f, "Short.Txt\0Ignored");
  EXPECT_STREQ(f.Name, "Short.Txt");
}

TEST_F(RuntimeTest, OpenWriteEmptiesAnExistingFile) {
  dir_.Write("Data.Txt", "old contents");
  Text f{};
  // Nothing is written afterwards, so an empty file can only come from the open itself.
  CreateOn(f, "Data.Txt");
  EXPECT_EQ(FileBytes("Data.Txt"), "");
}

// Reopening closes first: the pending bytes reach the file and can be read.
TEST_F(RuntimeTest, ReopenHandsOnPendingBytesFirst) {
  Text f{};
  CreateOn(f, "Data.Txt");
  // The number and its line end take 4 bytes and stay in the buffer. Only the close inside
  // OpenRead hands them on, and it has to run before the file is opened for reading, or ReadInt
  // would find nothing.
  WriteInt(f, 42);
  EndLine(f);
  OpenRead(f);
  EXPECT_EQ(ReadInt(f), 42);
  EXPECT_EQ(InOutRes, 0);
}

TEST_F(RuntimeTest, ClosedVariableKeepsItsNameAndOpensAgain) {
  Text f{};
  CreateOn(f, "Data.Txt");
  WriteString(f, "7");
  EndWrite(f);
  CloseText(f);
  EXPECT_STREQ(f.Name, "Data.Txt");
  // No BindText is needed: closing leaves the state at TextClosed, not TextUnnamed, so the open
  // does not fail with 102.
  OpenRead(f);
  EXPECT_EQ(ReadInt(f), 7);
}

// Closing writes first and closes second, and an error of the close overwrites InOutRes. The
// result is therefore 6, for EBADF, and not the number of the failed write. The state becomes
// TextClosed even though both steps failed.
TEST_F(RuntimeTest, ClosingReportsTheCloseWhenBothStepsFail) {
  Text f{};
  CreateOn(f);
  WriteString(f, "x");
  FailCall(CallWrite, EIO);
  FailCall(CallClose, EBADF);
  CloseText(f);
  EXPECT_EQ(InOutRes, 6);
  EXPECT_EQ(f.State, TextClosed);
}

// The close runs while an error is pending: it is how bytes reach the file
// on the way to a run-time stop.
TEST_F(RuntimeTest, CloseHandsOnWhileAnErrorIsPending) {
  Text f{};
  CreateOn(f);
  WriteString(f, "pending");
  // Stands in for a failed read elsewhere. A close that succeeds leaves InOutRes alone, so the
  // first error is still there for the stop that follows.
  InOutRes = 106;
  CloseText(f);
  EXPECT_EQ(f.State, TextClosed);
  EXPECT_EQ(FileBytes("Out.Txt"), "pending");
  EXPECT_EQ(InOutRes, 106);
}

// Closing changes only the state of the variables, since CloseHandle skips standard handles.
// F_GETFD fails on a closed descriptor, so a result other than -1 proves that both are still open.
TEST_F(RuntimeTest, EmptyNameIsTheStandardPairAndIsNeverClosed) {
  BindText(Input, "");
  OpenRead(Input);
  BindText(Output, "");
  OpenWrite(Output);
  EXPECT_EQ(InOutRes, 0);
  EXPECT_EQ(Input.Handle, STDIN_FILENO);
  EXPECT_EQ(Output.Handle, STDOUT_FILENO);
  CloseText(Input);
  CloseText(Output);
  EXPECT_EQ(InOutRes, 0);
  EXPECT_NE(fcntl(STDIN_FILENO, F_GETFD), -1);
  EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1);
}

TEST_F(RuntimeTest, NamedFileHandleIsClosed) {
  Text f{};
  OpenOn(f, "1\r\n");
  // Kept so that the descriptor can be probed after the close. Nothing may open a file in between,
  // because the system could give out the same number again.
  int32_t handle = f.Handle;
  CloseText(f);
  EXPECT_EQ(fcntl(handle, F_GETFD), -1);
}

// Start-up re-points nothing: Input and Output open on the standard pair
// without any error, even when the standard output is not a device; a
// character device (a terminal, /dev/null) counts as one.
TEST_F(RuntimeTest, StartUpOpensTheStandardPair) {
  StartProgram();
  EXPECT_EQ(InOutRes, 0);
  EXPECT_EQ(Input.State, TextReading);
  EXPECT_EQ(Output.State, TextWriting);
  // The expected value is taken from the descriptor itself, so the test holds whether it runs on a
  // terminal, a pipe or a file.
  struct stat info;
  ASSERT_EQ(fstat(STDOUT_FILENO, &info), 0);
  EXPECT_EQ(Output.IsDevice, S_ISCHR(info.st_mode) ? 1 : 0);
}

// ---- End to end ----------------------------------------------------------

struct OpenFailure {
  // Value for SCENARIO, open_read or open_write, which decides how the program opens the name.
  const char* scenario;
  const char* name;
  // Serves as both the number in the message and the exit code; the two agree because every code
  // here is below 256.
  int code;
};

// Locked.Txt is a file no one may open; Folder is a folder.
const OpenFailure kOpenFailures[] = {
    {.scenario = "open_read", .name = "Missing.Txt", .code = 2},
    {.scenario = "open_read", .name = "NoDir/Input.Txt", .code = 3},
    {.scenario = "open_write", .name = "NoDir/Output.Txt", .code = 3},
    {.scenario = "open_read", .name = "Folder", .code = 5},
    {.scenario = "open_write", .name = "Folder", .code = 5},
    {.scenario = "open_read", .name = "Locked.Txt", .code = 5},
    {.scenario = "open_write", .name = "Locked.Txt", .code = 5},
};

// Each open runs in a process of its own, since the stop ends the program. NoDir is never made: a
// missing folder on the path gives 3, while a missing file in an existing folder gives 2.
TEST(OpenRun, FailedOpenIsARunTimeStop) {
  for (const OpenFailure& c : kOpenFailures) {
    SCOPED_TRACE(std::string(c.scenario) + " " + c.name);
    ScratchDir dir;
    mkdir(dir.PathOf("Folder").c_str(), 0777);
    dir.Write("Locked.Txt", "1\r\n");
    // Mode 0 takes reading and writing from the owner as well, so the open fails even for the user
    // who made the file.
    chmod(dir.PathOf("Locked.Txt").c_str(), 0);
    RunOptions options;
    options.env = {std::string("SCENARIO=") + c.scenario, std::string("NAME=") + c.name};
    options.as_lower_user = true;  // root may open anything
    RunResult result = RunProgram(RUNTIME_SCENARIOS, dir.path(), options);
    EXPECT_EQ(result.exit_code, c.code);
    kit_testing::StopMessage stop = kit_testing::FindStopMessage(result.out);
    EXPECT_EQ(stop.code, c.code) << result.out;
    // The program prints "opened" only after its check has passed, so any text before the message
    // would mean that the open had not stopped it.
    EXPECT_EQ(stop.before, "") << "the message alone";
  }
}

}  // namespace
