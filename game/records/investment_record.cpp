/*
 * Converts investments between structs and their 19-byte file form, with DescribeFields setting
 * the field order for both directions.
 */
#include "game/records/investment_record.h"

namespace cts {

std::array<uint8_t, kInvestmentRecordSize> EncodeInvestment(const InvestmentRecord& r) {
  const std::vector<uint8_t> bytes = EncodeRecord(r);
  std::array<uint8_t, kInvestmentRecordSize> out{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), out.size()), out.begin());
  return out;
}

std::optional<InvestmentRecord> DecodeInvestment(std::span<const uint8_t> bytes) {
  // Longer input passes and only its first 19 bytes are read; first() below needs at least that
  // many.
  if (bytes.size() < kInvestmentRecordSize) return std::nullopt;
  InvestmentRecord rec;
  if (!DecodeRecord(bytes.first(kInvestmentRecordSize), rec)) return std::nullopt;
  return rec;
}

std::vector<InvestmentRecord> DecodeInvestmentFile(std::span<const uint8_t> bytes) {
  return DecodeRecords<InvestmentRecord>(bytes, kInvestmentRecordSize);
}

}  // namespace cts
