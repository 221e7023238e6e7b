// DOORFILE.QH as the game reads it: a file that reads without a bad number
// is written back by the same layout (FormatDoorFile, which QHDOOR and
// QHLOCK use) into bytes that read back to the same particulars.
#include "base/doorfile.h"
#include "fuzz/fuzz_target.h"

CTS_FUZZ_TARGET(door_file) {
  const cts::DoorFileResult first = cts::ParseDoorFile(cts::fuzz::AsText(data));
  FUZZ_CHECK(first.File.Name.size() <= cts::kDoorFileNameLength);
  FUZZ_CHECK(first.File.Name.find_first_of("\r\n\x1a") == std::string::npos);
  if (!first.ok()) {
    FUZZ_CHECK(first.Error->Line >= 2 && first.Error->Line <= 7);
    return;
  }
  const std::string written = cts::FormatDoorFile(first.File);
  const cts::DoorFileResult again = cts::ParseDoorFile(written);
  FUZZ_CHECK(again.ok());
  FUZZ_CHECK(again.File == first.File);
  FUZZ_CHECK(cts::FormatDoorFile(again.File) == written);
}
