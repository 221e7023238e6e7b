// TREATY.CT and COVERT.CT, the pending files of diplomacy: whatever a file
// holds, its whole records read, written back and read again give the same
// bytes, and a torn record at the end is left out.
#include "fuzz/fuzz_target.h"
#include "game/diplomacy/covert.h"
#include "game/diplomacy/treaty.h"

namespace {

template <typename Decode, typename Encode>
void RoundTrip(cts::fuzz::Input bytes, size_t record_size, Decode decode, Encode encode) {
  const auto records = decode(bytes);
  FUZZ_CHECK(records.size() == bytes.size() / record_size);
  const std::vector<uint8_t> once = encode(records);
  FUZZ_CHECK(once.size() == records.size() * record_size);
  FUZZ_CHECK(encode(decode(cts::fuzz::Input(once))) == once);
}

}  // namespace

CTS_FUZZ_TARGET(pending_files) {
  if (data.empty()) return;
  const cts::fuzz::Input rest = data.subspan(1);
  if (data[0] % 2 == 0)
    RoundTrip(rest, cts::kTreatyRecordSize, cts::DecodeTreatyFile, cts::EncodeTreatyFile);
  else
    RoundTrip(rest, cts::kCovertOpRecordSize, cts::DecodeCovertFile, cts::EncodeCovertFile);
}
