// The record files and the pending-action records: whatever bytes a file
// holds, what the game writes back after reading them reads back the same
// (decode, encode, decode again gives the same bytes), and a file too short
// for its record is refused.
#include "fuzz/fuzz_target.h"
#include "game/records/codec.h"
#include "game/records/report_record.h"
#include "game/records/investment_record.h"

namespace {

using cts::fuzz::Input;

// The input repeated to fill `size` bytes (a short input still reaches
// every field).
std::vector<uint8_t> Filled(Input data, size_t size) {
  std::vector<uint8_t> out(size, 0);
  if (!data.empty())
    for (size_t i = 0; i < size; ++i) out[i] = data[i % data.size()];
  return out;
}

template <typename T, typename Decode, typename Encode>
void RoundTrip(Input data, size_t size, Decode decode, Encode encode) {
  T value{};
  FUZZ_CHECK(decode(data, value) == (data.size() >= size));
  const std::vector<uint8_t> bytes = Filled(data, size);
  FUZZ_CHECK(decode(Input(bytes), value));
  const std::vector<uint8_t> once = encode(value);
  FUZZ_CHECK(once.size() == size);
  T again{};
  FUZZ_CHECK(decode(Input(once), again));
  FUZZ_CHECK(encode(again) == once);
}

}  // namespace

CTS_FUZZ_TARGET(records) {
  if (data.empty()) return;
  const Input rest = data.subspan(1);
  switch (data[0] % 5) {
    case 0:
      RoundTrip<cts::EmpireTable>(rest, cts::kEmpiresFileSize, cts::DecodeEmpireTable,
                                  cts::EncodeEmpireTable);
      break;
    case 1:
      RoundTrip<cts::GameData>(rest, cts::kGameDataSize, cts::DecodeGameDataFile,
                               cts::EncodeGameDataFile);
      break;
    case 2:
      RoundTrip<cts::PirateTable>(rest, cts::kPiratesFileSize, cts::DecodePirateTable,
                                  cts::EncodePirateTable);
      break;
    case 3:
      RoundTrip<cts::ReportRecord>(rest, cts::kReportRecordSize, cts::DecodeReportRecord,
                                   cts::EncodeReportRecord);
      break;
    case 4:
      RoundTrip<cts::InvestmentRecord>(
          rest, cts::kInvestmentRecordSize,
          [](Input in, cts::InvestmentRecord& out) {
            auto r = cts::DecodeInvestment(in);
            if (r) out = *r;
            return r.has_value();
          },
          [](const cts::InvestmentRecord& r) {
            auto a = cts::EncodeInvestment(r);
            return std::vector<uint8_t>(a.begin(), a.end());
          });
      break;
  }
}
