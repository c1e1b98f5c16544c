// The seam of platform.h over files and streams held in memory: see
// platform_memory.h. Errors are made as errno values and mapped by
// PlatformErrorNumber, so that they have exactly the real numbers.
#include "runtime/platform_memory.h"

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "runtime/platform_private.h"
#include "runtime/runtime.h"

// Runs a program against fixed static tables instead of the operating system. The caller fills in
// files, input and time, starts the program through MemoryRunProgram and afterwards reads the
// file, console and error bytes. In between, the Platform functions turn names into slots of
// Entries, and handles into slots of Handles that refer back to those entries. The program's end
// arrives in PlatformExit, which jumps back into MemoryRunProgram with the exit code. The tables
// outlive a run, so MemoryReset has to separate one setup from the next.
PlatformFaultHook PlatformFault;
PlatformClockHook PlatformClock;

namespace {

// EntryFree is 0, so the zero-initialised table starts out empty even before the first
// MemoryReset.
enum : uint8_t { EntryFree = 0, EntryFile = 1, EntryFolder = 2 };

struct Entry {
  uint8_t Kind;
  char Name[TextNameMax + 1];
  int32_t Size;
  uint8_t Bytes[MemoryFileSize];
};

struct OpenFile {
  uint8_t InUse;
  uint8_t Writing;
  // An index into Entries: two handles on one file share its bytes and size, but each keeps its
  // own Position.
  int Entry;
  int32_t Position;
};

struct Stream {
  int32_t Count;
  uint8_t Bytes[MemoryStreamSize];
};

constexpr int32_t FirstFileHandle = 3;

Entry Entries[MemoryEntryMax];
OpenFile Handles[MemoryHandleMax];
Stream StandardInput;
// Carries on across runs: a second run without new input or a reset starts reading where the first
// one stopped.
int32_t InputPosition;
Stream Console;
Stream ErrorStream;
// Bytes that files may still grow by through PlatformWrite; negative means no limit.
int32_t DiskRoom = -1;
uint8_t ConsoleIsDevice;
PlatformTimeOfDay Time;

jmp_buf ExitLanding;
uint8_t ProgramRunning;
int32_t ExitCodeOfRun;

// The file calls ask this before their own checks, so an injected error wins even over a missing
// file or a bad handle.
int InjectedError(PlatformCall call) { return PlatformFault != nullptr ? PlatformFault(call) : 0; }

// The bytes before the last '/' name the folder; "" is the current one.
int FolderLength(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash == nullptr ? 0 : static_cast<int>(slash - path);
}

int FindExact(const char* name) {
  for (int i = 0; i < MemoryEntryMax; i++) {
    if (Entries[i].Kind != EntryFree && strcmp(Entries[i].Name, name) == 0) return i;
  }
  return -1;
}

bool FolderExists(const char* path) {
  int length = FolderLength(path);
  // A bare name lies in the current folder, which needs no entry. For "/name" the length is 0 too,
  // but there the root must have been put in as "/".
  if (length == 0 && path[0] != '/') return true;
  char folder[TextNameMax + 1];
  memcpy(folder, path, static_cast<size_t>(length));
  folder[length] = '\0';
  int found = FindExact(length == 0 ? "/" : folder);
  return found >= 0 && Entries[found].Kind == EntryFolder;
}

// The exact name if it exists, else the entry of the same folder that
// equals it but for case, the lowest in byte order; -1 when neither.
int FindFile(const char* path) {
  int exact = FindExact(path);
  if (exact >= 0) return exact;
  int length = FolderLength(path);
  // Only the part from skip on is compared without regard to case; the folder must match exactly.
  // "Dir/a.txt" has length 3 and skip 4, "/a.txt" has 0 and 1, "a.txt" has 0 and 0.
  int skip = length == 0 && path[0] != '/' ? 0 : length + 1;
  int best = -1;
  for (int i = 0; i < MemoryEntryMax; i++) {
    const Entry& entry = Entries[i];
    if (entry.Kind == EntryFree || FolderLength(entry.Name) != length) continue;
    if (strncmp(entry.Name, path, static_cast<size_t>(skip)) != 0) continue;
    if (!PlatformSameButCase(entry.Name + skip, path + skip)) continue;
    if (best < 0 || strcmp(entry.Name, Entries[best].Name) < 0) best = i;
  }
  return best;
}

// "Folder/" names the folder itself.
bool NamesAFolder(const char* path, int found) {
  if (found >= 0) return Entries[found].Kind == EntryFolder;
  // The empty name is ruled out first, since strlen(path) - 1 would index before its start.
  return path[0] != '\0' && path[strlen(path) - 1] == '/' && FolderExists(path);
}

int NewEntry(const char* name, uint8_t kind) {
  for (int i = 0; i < MemoryEntryMax; i++) {
    if (Entries[i].Kind != EntryFree) continue;
    Entries[i].Kind = kind;
    strncpy(Entries[i].Name, name, TextNameMax);
    Entries[i].Name[TextNameMax] = '\0';
    Entries[i].Size = 0;
    return i;
  }
  return -1;
}

// A handle for the entry, or the error number when none is left.
int16_t OpenHandle(int entry, uint8_t writing, int32_t& handle) {
  for (int i = 0; i < MemoryHandleMax; i++) {
    if (Handles[i].InUse) continue;
    Handles[i] = OpenFile{1, writing, entry, 0};
    handle = FirstFileHandle + i;
    return 0;
  }
  return PlatformErrorNumber(EMFILE);
}

OpenFile* FileOf(int32_t handle) {
  // Handle 3 is slot 0; the standard handles 0 to 2 give a negative slot and so no file.
  int32_t slot = handle - FirstFileHandle;
  if (slot < 0 || slot >= MemoryHandleMax || !Handles[slot].InUse) return nullptr;
  return &Handles[slot];
}

// Takes what fits of count bytes at the end of stream.
int32_t Append(Stream& stream, const uint8_t* bytes, int32_t count) {
  int32_t room = MemoryStreamSize - stream.Count;
  if (count > room) count = room;
  memcpy(stream.Bytes + stream.Count, bytes, static_cast<size_t>(count));
  stream.Count += count;
  return count;
}

int32_t WriteToFile(OpenFile& file, const uint8_t* bytes, int32_t count) {
  Entry& entry = Entries[file.Entry];
  int32_t room = MemoryFileSize - file.Position;
  if (count > room) count = room;
  // Only growth uses up disk room; overwriting is free. With size 10, position 10, count 8 and
  // room 5, growth is 8, so count drops to 5 and the file ends at 15 with no room left.
  int32_t growth = file.Position + count - entry.Size;
  if (DiskRoom >= 0 && growth > DiskRoom) {
    count -= growth - DiskRoom;
    growth = DiskRoom;
  }
  // Filling a gap counts as growth, so the cut can take count below zero: size 0, position 10,
  // count 5 and room 3 give 5 - 12 = -7, and nothing is written.
  if (count <= 0) return 0;
  // A write past the end fills the gap with zeros, as a sparse file reads.
  if (file.Position > entry.Size) {
    memset(entry.Bytes + entry.Size, 0, static_cast<size_t>(file.Position - entry.Size));
  }
  memcpy(entry.Bytes + file.Position, bytes, static_cast<size_t>(count));
  file.Position += count;
  if (growth > 0) {
    entry.Size += growth;
    if (DiskRoom >= 0) DiskRoom -= growth;
  }
  return count;
}

}  // namespace

// ---- The caller's side -----------------------------------------------------

void MemoryReset() {
  // Freeing the slots is enough: NewEntry sets name and size afresh, and reads stop at Size, so
  // old bytes stay hidden.
  for (Entry& entry : Entries) entry.Kind = EntryFree;
  for (OpenFile& file : Handles) file.InUse = 0;
  StandardInput.Count = 0;
  InputPosition = 0;
  Console.Count = 0;
  ErrorStream.Count = 0;
  DiskRoom = -1;
  ConsoleIsDevice = 0;
  Time = PlatformTimeOfDay{};
  PlatformFault = nullptr;
  PlatformClock = nullptr;
}

// Replaces the file of exactly this name or makes one, so names that differ only in case can stand
// side by side. The folder is not checked and DiskRoom is not charged.
void MemoryPutFile(const char* name, const void* bytes, int32_t count) {
  int entry = FindExact(name);
  if (entry < 0) entry = NewEntry(name, EntryFile);
  if (entry < 0 || count > MemoryFileSize) abort();  // the test asks for more than the table holds
  Entries[entry].Kind = EntryFile;
  Entries[entry].Size = count;
  memcpy(Entries[entry].Bytes, bytes, static_cast<size_t>(count));
}

void MemoryPutFolder(const char* name) {
  if (FindExact(name) < 0 && NewEntry(name, EntryFolder) < 0) abort();
}

void MemoryRemoveFile(const char* name) {
  int entry = FindExact(name);
  if (entry >= 0 && Entries[entry].Kind == EntryFile) Entries[entry].Kind = EntryFree;
}

// Points into the live table, so later writes show through it. A missing file gives null, an empty
// one a valid pointer with count 0.
const uint8_t* MemoryFileBytes(const char* name, int32_t& count) {
  int entry = FindExact(name);
  if (entry < 0 || Entries[entry].Kind != EntryFile) {
    count = 0;
    return nullptr;
  }
  count = Entries[entry].Size;
  return Entries[entry].Bytes;
}

void MemorySetDiskRoom(int32_t bytes) { DiskRoom = bytes; }

void MemorySetStandardInput(const void* bytes, int32_t count) {
  StandardInput.Count = 0;
  InputPosition = 0;
  if (Append(StandardInput, static_cast<const uint8_t*>(bytes), count) != count) abort();
}

void MemorySetConsoleIsDevice(uint8_t is_device) { ConsoleIsDevice = is_device; }

const uint8_t* MemoryConsoleBytes(int32_t& count) {
  count = Console.Count;
  return Console.Bytes;
}

const uint8_t* MemoryErrorBytes(int32_t& count) {
  count = ErrorStream.Count;
  return ErrorStream.Bytes;
}

void MemorySetTime(const PlatformTimeOfDay& now) { Time = now; }

int32_t MemoryOpenHandles() {
  int32_t open = 0;
  // InUse is 0 or 1, so the sum is the number of open files; standard handles are not among them.
  for (const OpenFile& file : Handles) open += file.InUse;
  return open;
}

int32_t MemoryRunProgram(void (*program)()) {
  // There is one ExitLanding, and a nested run would overwrite the outer run's way back.
  if (ProgramRunning) abort();
  ProgramRunning = 1;
  // The first pass gets 0 and runs the program; the second comes from PlatformExit and is the way
  // this function returns. The jump does not unwind the program's frames, so no object that needs
  // its destructor may be live in them.
  if (setjmp(ExitLanding) != 0) {
    ProgramRunning = 0;
    return ExitCodeOfRun;
  }
  StartProgram();
  program();
  Stop(0);
}

// ---- The seam --------------------------------------------------------------

int16_t PlatformOpenRead(const char* name, int32_t& handle) {
  if (int error = InjectedError(CallOpenRead)) return PlatformErrorNumber(error);
  // Checked before the file, so that a missing folder gives 3 and a missing file in an existing
  // folder gives 2.
  if (!FolderExists(name)) return PlatformErrorNumber(ENOTDIR);
  int entry = FindFile(name);
  if (NamesAFolder(name, entry)) return PlatformErrorNumber(EISDIR);
  if (entry < 0) return PlatformErrorNumber(ENOENT);
  return OpenHandle(entry, 0, handle);
}

int16_t PlatformCreate(const char* name, int32_t& handle) {
  if (int error = InjectedError(CallCreate)) return PlatformErrorNumber(error);
  if (!FolderExists(name)) return PlatformErrorNumber(ENOTDIR);
  int entry = FindFile(name);
  if (NamesAFolder(name, entry)) return PlatformErrorNumber(EISDIR);
  bool created = entry < 0;
  if (created) {
    entry = NewEntry(name, EntryFile);
    // A full table is reported as a full disk, number 101.
    if (entry < 0) return PlatformErrorNumber(ENOSPC);  // no room in the folder
  }
  // Without a handle nothing is created or truncated.
  int16_t error = OpenHandle(entry, 1, handle);
  if (error != 0 && created) Entries[entry].Kind = EntryFree;
  // Other handles on this file keep their positions, which may now lie past its end.
  if (error == 0) Entries[entry].Size = 0;
  return error;
}

int16_t PlatformRead(int32_t handle, uint8_t* buffer, int32_t max, int32_t& got) {
  got = 0;
  if (int error = InjectedError(CallRead)) return PlatformErrorNumber(error);
  if (handle == PlatformStandardInput()) {
    got = StandardInput.Count - InputPosition;
    if (got > max) got = max;
    memcpy(buffer, StandardInput.Bytes + InputPosition, static_cast<size_t>(got));
    InputPosition += got;
    return 0;
  }
  OpenFile* file = FileOf(handle);
  if (file == nullptr || file->Writing) return PlatformErrorNumber(EBADF);
  const Entry& entry = Entries[file->Entry];
  // At or past the end got is 0 with no error, which is how the caller sees the end of the file.
  got = entry.Size > file->Position ? entry.Size - file->Position : 0;
  if (got > max) got = max;
  memcpy(buffer, entry.Bytes + file->Position, static_cast<size_t>(got));
  file->Position += got;
  return 0;
}

int16_t PlatformWrite(int32_t handle, const uint8_t* bytes, int32_t count, int32_t& written) {
  written = 0;
  int injected = InjectedError(CallWrite);
  if (injected > 0) return PlatformErrorNumber(injected);
  // PlatformShortWrite is negative and so passes the test above. The half is rounded down: 5 bytes
  // become 2, and 1 becomes 0.
  if (injected == PlatformShortWrite) count /= 2;
  if (handle == PlatformStandardOutput()) {
    written = Append(Console, bytes, count);
    return 0;
  }
  if (handle == 2) {
    written = Append(ErrorStream, bytes, count);
    return 0;
  }
  OpenFile* file = FileOf(handle);
  if (file == nullptr || !file->Writing) return PlatformErrorNumber(EBADF);
  // A full file or disk is no error here: the result is 0 and written falls short of count, so the
  // caller must compare the two.
  written = WriteToFile(*file, bytes, count);
  return 0;
}

int16_t PlatformClose(int32_t handle) {
  // An injected failure leaves the slot in use, and MemoryOpenHandles still counts it.
  if (int error = InjectedError(CallClose)) return PlatformErrorNumber(error);
  if (PlatformIsStandardHandle(handle)) return 0;
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return PlatformErrorNumber(EBADF);
  file->InUse = 0;
  return 0;
}

uint8_t PlatformIsDevice(int32_t handle) {
  if (InjectedError(CallIsDevice) != 0) return 0;
  return PlatformIsStandardHandle(handle) ? ConsoleIsDevice : 0;
}

uint8_t PlatformIsStandardHandle(int32_t handle) { return handle >= 0 && handle < FirstFileHandle; }
int32_t PlatformStandardInput() { return 0; }
int32_t PlatformStandardOutput() { return 1; }

void PlatformWriteConsole(const char* bytes, int32_t count) {
  Append(Console, reinterpret_cast<const uint8_t*>(bytes), count);
}

void PlatformWriteError(const char* bytes, int32_t count) {
  Append(ErrorStream, reinterpret_cast<const uint8_t*>(bytes), count);
}

// Nothing to install, and no break to act on: no signal reaches a program
// held in memory.
void PlatformStart(void*) {}
void PlatformCheckBreak() {}

void PlatformLocalTimeOfDay(PlatformTimeOfDay& now) {
  // The hook takes precedence over the time given to MemorySetTime.
  if (PlatformClock != nullptr) {
    PlatformClock(now);
    return;
  }
  now = Time;
}

void PlatformExit(int32_t code) {
  if (!ProgramRunning) abort();  // an end outside MemoryRunProgram has nowhere to go
  // The code travels beside the jump because longjmp cannot deliver 0: setjmp would return 1
  // instead.
  ExitCodeOfRun = code;
  longjmp(ExitLanding, 1);
}
