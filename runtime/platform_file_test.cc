// The platform's errno mapping and standard handles. The case rule and
// the error numbers of files and folders are in platform_seam_test.cc,
// which runs against both implementations of the seam.
#include <cerrno>

#include "testing/runtime_fixture.h"

namespace {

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

}  // namespace
