// DOORFILE.QH as the game reads it: a file that reads without a bad number
// is written back by the same layout (FormatDoorFile, which QHDOOR and
// QHLOCK use) into bytes that read back to the same particulars.
#include "base/doorfile.h"
#include "fuzz/fuzz_target.h"

CTS_FUZZ_TARGET(door_file) {
  const cts::Result<cts::DoorFile> first = cts::ParseDoorFile(cts::fuzz::AsText(data));
  if (!first.ok()) {
    // The reason names a number line, 2 to 7.
    FUZZ_CHECK(first.code() == cts::kErrInvalidNumeric);
    const std::string& why = first.reason();
    FUZZ_CHECK(why.size() > 7 && why.compare(0, 5, "line ") == 0 && why[5] >= '2' && why[5] <= '7' &&
               why.compare(6, 16, " of DOORFILE.QH ") == 0);
    return;
  }
  FUZZ_CHECK(first->Name.size() <= cts::kDoorFileNameLength);
  FUZZ_CHECK(first->Name.find_first_of("\r\n\x1a") == std::string::npos);
  const std::string written = cts::FormatDoorFile(*first);
  const cts::Result<cts::DoorFile> again = cts::ParseDoorFile(written);
  FUZZ_CHECK(again.ok());
  FUZZ_CHECK(*again == *first);
  FUZZ_CHECK(cts::FormatDoorFile(*again) == written);
}
