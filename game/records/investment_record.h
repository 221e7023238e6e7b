// One record of INVEST.CT, the timed investments of every empire of the game.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "game/records/fields.h"

namespace cts {

constexpr uint8_t kVoidLetter = 64;  // the letter byte of a void record

struct InvestmentRecord {
  int32_t OwnerId = -1;          // EmpireId of the owner; -1 in a void record
  uint8_t OwnerLetter = kVoidLetter;  // 'A'..'Y'
  int32_t Amount = 0;
  int32_t Payback = 0;
  double DueTime = 0;  // day number; 0 once settled or void

  static InvestmentRecord Void() { return {}; }
};

template <class F, class R>
  requires SameRecord<R, InvestmentRecord>
constexpr void DescribeFields(F& f, R& r) {
  f.I32(r.OwnerId);
  f.U8(r.OwnerLetter);
  f.I32(r.Amount);
  f.I32(r.Payback);
  f.Real6(r.DueTime);
}

constexpr size_t kInvestmentRecordSize = 19;
CTS_CHECK_RECORD_SIZE(InvestmentRecord, kInvestmentRecordSize);

// Codec of one record. Decode gives nothing when fewer than 19 bytes remain.
std::array<uint8_t, kInvestmentRecordSize> EncodeInvestment(const InvestmentRecord& r);
std::optional<InvestmentRecord> DecodeInvestment(std::span<const uint8_t> bytes);

// Every whole record of a file image, in file order; a torn record at the end
// is left out.
std::vector<InvestmentRecord> DecodeInvestmentFile(std::span<const uint8_t> bytes);

}  // namespace cts
