// TREATY.CT and COVERT.CT, the pending files of diplomacy: whatever a file
// holds, its whole records read, written back and read again give the same
// bytes, and a torn record at the end is left out.
#include "fuzz/fuzz_target.h"
#include "game/diplomacy/covert.h"
#include "game/diplomacy/treaty.h"

using cts::fuzz::CheckRecordRoundTrip;

CTS_FUZZ_TARGET(pending_files) {
  if (data.empty()) return;
  const cts::fuzz::Input rest = data.subspan(1);
  if (data[0] % 2 == 0)
    CheckRecordRoundTrip(rest, cts::kTreatyRecordSize, cts::DecodeTreatyFile, cts::EncodeTreatyFile);
  else
    CheckRecordRoundTrip(rest, cts::kCovertOpRecordSize, cts::DecodeCovertFile, cts::EncodeCovertFile);
}
