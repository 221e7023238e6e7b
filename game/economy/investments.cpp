#include "game/economy/investments.h"

#include <cmath>
#include <string>

#include "game/context.h"
#include "game/data/codec.h"
#include "game/data/news.h"
#include "game/economy/economy_math.h"
#include "game/economy/pending_file.h"

namespace cts {

std::array<uint8_t, kInvestmentRecordSize> EncodeInvestment(const InvestmentRecord& r) {
  ByteWriter w;
  w.I32(r.OwnerId);
  w.U8(r.OwnerLetter);
  w.I32(r.Amount);
  w.I32(r.Payback);
  w.Real6(r.DueTime);
  std::array<uint8_t, kInvestmentRecordSize> out{};
  const auto& data = w.Data();
  for (size_t i = 0; i < out.size() && i < data.size(); ++i) out[i] = data[i];
  return out;
}

std::optional<InvestmentRecord> DecodeInvestment(std::span<const uint8_t> bytes) {
  if (bytes.size() < kInvestmentRecordSize) return std::nullopt;
  ByteReader r(bytes.first(kInvestmentRecordSize));
  InvestmentRecord rec;
  rec.OwnerId = r.I32();
  rec.OwnerLetter = r.U8();
  rec.Amount = r.I32();
  rec.Payback = r.I32();
  rec.DueTime = r.Real6();
  if (!r.Ok()) return std::nullopt;
  return rec;
}

std::vector<InvestmentRecord> DecodeInvestmentFile(std::span<const uint8_t> bytes) {
  std::vector<InvestmentRecord> out;
  for (size_t pos = 0; pos + kInvestmentRecordSize <= bytes.size(); pos += kInvestmentRecordSize) {
    if (auto rec = DecodeInvestment(bytes.subspan(pos, kInvestmentRecordSize))) out.push_back(*rec);
  }
  return out;
}

int32_t InvestmentPayback(int32_t amount, int32_t hours) {
  const double a = amount;
  const double value = a * 0.15 + a * (hours / 24.0) * std::pow(1.00075, hours);
  // A payback beyond the 32-bit range (or below 0, which a negative amount
  // would give) is paid as the bank's fixed maximum.
  if (!(value >= 0.0) || value >= 2147483648.0) return 200000000;
  return static_cast<int32_t>(std::trunc(value));
}

namespace {

constexpr std::string_view kInvestFile = "INVEST.CT";
constexpr std::string_view kScratchFile = "INVEST.PAK";

std::vector<uint8_t> EncodeAll(const std::vector<InvestmentRecord>& records) {
  std::vector<uint8_t> out;
  out.reserve(records.size() * kInvestmentRecordSize);
  for (const auto& r : records) {
    auto bytes = EncodeInvestment(r);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

void Rewrite(Game& g, const std::vector<InvestmentRecord>& records) {
  ReplacePendingFile(g.File(kInvestFile), g.File(kScratchFile), EncodeAll(records));
}

bool InRange(uint8_t letter) { return letter >= 'A' && letter <= 'Y'; }

// Removes from list one record with the same bytes as r; false when none.
bool TakeSame(std::vector<InvestmentRecord>& list, const InvestmentRecord& r) {
  const auto bytes = EncodeInvestment(r);
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (EncodeInvestment(*it) == bytes) {
      list.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace

void AppendInvestment(Game& g, const InvestmentRecord& r) {
  auto bytes = EncodeInvestment(r);
  AppendPendingRecord(g.File(kInvestFile), kInvestmentRecordSize, bytes);
}

void FileInvestmentAtNextSave(Game& g, const InvestmentRecord& r) {
  g.AfterSave.InvestmentsToFile.push_back(r);
}

void PayInvestments(Game& g) {
  auto image = ReadPendingFile(g.File(kInvestFile));
  if (!image) return;
  // Records paid since the last save are still due on disk; each of them
  // accounts for one such record, so that it is not paid twice.
  std::vector<InvestmentRecord> already_paid = g.AfterSave.InvestmentsToSettle;
  for (const auto& r : DecodeInvestmentFile(*image)) {
    if (r.DueTime == 0 || r.DueTime > g.Today) continue;
    if (TakeSame(already_paid, r)) continue;
    // A void record (id -1) is never paid, whatever its other bytes say.
    if (r.OwnerId != -1 && InRange(r.OwnerLetter)) {
      EmpireRecord& owner = g.rec.Empire(static_cast<char>(r.OwnerLetter));
      if (owner.EmpireId == r.OwnerId) {
        AddClamped(owner.Bank, r.Payback);
        AddReport(g, "Payback on your investment was \x0B" + std::to_string(r.Payback) + "\x07",
                  static_cast<int16_t>(r.OwnerId));
      }
    }
    g.AfterSave.InvestmentsToSettle.push_back(r);
  }
}

std::optional<std::vector<uint8_t>> InvestmentFileAfterSave(Game& g) {
  if (g.AfterSave.Empty()) return std::nullopt;
  std::vector<InvestmentRecord> records;
  if (auto image = ReadPendingFile(g.File(kInvestFile))) records = DecodeInvestmentFile(*image);
  // By contents, not by place: the record is settled wherever it stands.
  std::vector<InvestmentRecord> to_settle = g.AfterSave.InvestmentsToSettle;
  for (auto& r : records) {
    if (r.DueTime == 0 || !TakeSame(to_settle, r)) continue;
    r.DueTime = 0;
  }
  for (const auto& r : g.AfterSave.InvestmentsToFile) records.push_back(r);
  return EncodeAll(records);
}

std::filesystem::path InvestmentFile(const Game& g) { return g.File(kInvestFile); }

void CompactInvestments(Game& g) {
  auto image = ReadPendingFile(g.File(kInvestFile));
  if (!image) return;
  std::vector<InvestmentRecord> kept;
  for (const auto& r : DecodeInvestmentFile(*image)) {
    if (r.DueTime > 0) kept.push_back(r);
  }
  Rewrite(g, kept);
}

void VoidInvestments(Game& g, int32_t empire_id) {
  auto image = ReadPendingFile(g.File(kInvestFile));
  if (!image) return;
  auto records = DecodeInvestmentFile(*image);
  bool changed = false;
  for (auto& r : records) {
    if (r.OwnerId == empire_id) {
      r = InvestmentRecord::Void();
      changed = true;
    }
  }
  if (changed) Rewrite(g, records);
}

}  // namespace cts
