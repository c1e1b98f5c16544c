// Naming, opening and closing text files.
#include "runtime/platform.h"
#include "runtime/text_private.h"

// Only the name changes. A variable still open keeps its handle and its
// pending bytes until the next open or close, which hands them on first.
void BindText(Text& f, const char* name) {
  int i = 0;
  while (i < TextNameMax && name[i] != '\0') {
    f.Name[i] = name[i];
    i++;
  }
  f.Name[i] = '\0';
  if (f.State == TextUnnamed) f.State = TextClosed;
}

static void CloseHandle(Text& f) {
  if (f.State == TextWriting) HandOn(f);
  if (!PlatformIsStandardHandle(f.Handle)) {
    int16_t error = PlatformClose(f.Handle);
    if (error != 0) InOutRes = error;
  }
  f.State = TextClosed;
}

// Steps shared by both opens; false when the variable cannot be opened.
static bool PrepareOpen(Text& f) {
  if (f.State == TextUnnamed) {
    InOutRes = ErrorNotAssigned;
    return false;
  }
  if (f.State == TextReading || f.State == TextWriting) CloseHandle(f);
  f.Position = 0;
  f.End = 0;
  f.IsDevice = 0;
  return true;
}

void OpenRead(Text& f) {
  if (!PrepareOpen(f)) return;
  if (f.Name[0] == '\0') {
    f.Handle = PlatformStandardInput();
  } else {
    int16_t error = PlatformOpenRead(f.Name, f.Handle);
    if (error != 0) {
      InOutRes = error;
      return;
    }
  }
  f.State = TextReading;
}

void OpenWrite(Text& f) {
  if (!PrepareOpen(f)) return;
  if (f.Name[0] == '\0') {
    f.Handle = PlatformStandardOutput();
  } else {
    int16_t error = PlatformCreate(f.Name, f.Handle);
    if (error != 0) {
      InOutRes = error;
      return;
    }
  }
  f.IsDevice = PlatformIsDevice(f.Handle);
  f.State = TextWriting;
}

// Runs also while an error is pending: it is how buffered bytes reach
// their file on every road to the end of a program.
void CloseText(Text& f) {
  if (f.State != TextReading && f.State != TextWriting) {
    InOutRes = ErrorNotOpen;
    return;
  }
  CloseHandle(f);
}
