// MESSAGES.CT and TRADE.CT: every whole record of a file decodes, encodes
// and decodes again to the same bytes (a torn end is left out); the text of
// a stored message, made fit for the screen, holds no control byte but the
// colour codes (when kept) and no DEL or ESC, and a second pass leaves it as
// it is.
#include "fuzz/fuzz_target.h"
#include "game/diplomacy/message_record.h"
#include "game/diplomacy/trade_deal_record.h"

namespace {

using cts::fuzz::CheckRecordRoundTrip;
using cts::fuzz::Input;

template <typename R>
std::vector<uint8_t> Encode(const std::vector<R>& records) {
  return cts::EncodeRecords(records);
}

void CheckShown(std::string_view text, bool colours, bool breaks) {
  const std::string shown = cts::SafeText(text, colours, breaks);
  for (char ch : shown) {
    const auto c = static_cast<uint8_t>(ch);
    FUZZ_CHECK(c != 27 && c != 127);
    FUZZ_CHECK(c >= 32 || (colours && c <= 15));
    FUZZ_CHECK(c != 255 || breaks);
  }
  FUZZ_CHECK(shown.size() <= text.size());
  FUZZ_CHECK(cts::SafeText(shown, colours, breaks) == shown);
}

}  // namespace

CTS_FUZZ_TARGET(messages) {
  if (data.empty()) return;
  const Input rest = data.subspan(1);
  if (data[0] & 1) {
    CheckRecordRoundTrip(
        rest, cts::kTradeDealRecordSize, [](Input in) { return cts::DecodeTradeDeals(in); },
        Encode<cts::TradeDealRecord>);
    return;
  }
  CheckRecordRoundTrip(
      rest, cts::kMessageRecordSize, [](Input in) { return cts::DecodeMessageFile(in); }, Encode<cts::MessageRecord>);
  for (const cts::MessageRecord& m : cts::DecodeMessageFile(rest)) {
    for (const std::string& line : m.Lines) {
      FUZZ_CHECK(line.size() <= cts::kMessageLineLength);
      CheckShown(line, true, true);
      CheckShown(line, false, false);
    }
  }
  // Text that no record holds, as the editor or another board might give it.
  CheckShown(cts::fuzz::AsText(rest), (data[0] & 2) != 0, (data[0] & 4) != 0);
}
