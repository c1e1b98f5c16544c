// A solution that names nobody and leaves in its folder a subfolder with a
// file that it has made unreadable and unwritable, a symbolic link to a
// file outside the folder, and a script with modes of its own.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "grader/grader.h"
#include "runtime/runtime.h"

void MainProgram() {
  int32_t n = 0;
  Init(n);
  mkdir("locked", 0755);
  if (FILE* file = std::fopen("locked/inside", "w")) std::fclose(file);
  chmod("locked", 0);
  if (FILE* file = std::fopen("script", "w")) {
    std::fputs("#!/bin/sh\n", file);
    std::fclose(file);
  }
  chmod("script", 0751);
  int ignored = symlink("/etc/hostname", "link");
  (void)ignored;
}
