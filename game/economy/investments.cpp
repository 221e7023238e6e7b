#include "game/economy/investments.h"

#include <cmath>
#include <string>

#include "game/context.h"
#include "game/records/codec.h"
#include "game/files/news.h"
#include "game/economy/economy_math.h"
#include "game/files/pending_file.h"

namespace cts {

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
  const auto bytes = EncodeInvestment(r);
  g.AfterSave.Append(std::string(kInvestFile), kInvestmentRecordSize, {bytes.begin(), bytes.end()});
}

void PayInvestments(Game& g) {
  auto image = ReadPendingFile(g.File(kInvestFile));
  if (!image) return;
  // Records paid since the last save are still due on disk; each of them
  // accounts for one such record, so that it is not paid twice.
  std::vector<InvestmentRecord> already_paid;
  for (const RecordFileEdit& e : g.AfterSave.List) {
    if (e.kind != RecordFileEdit::Kind::ReplaceFirst || e.file != kInvestFile) continue;
    if (auto paid = DecodeInvestment(e.match)) already_paid.push_back(*paid);
  }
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
    // Marked settled with the next save, found by its contents.
    InvestmentRecord settled = r;
    settled.DueTime = 0;
    const auto before = EncodeInvestment(r);
    const auto after = EncodeInvestment(settled);
    g.AfterSave.ReplaceFirst(std::string(kInvestFile), std::string(kScratchFile),
                             kInvestmentRecordSize, {before.begin(), before.end()},
                             {after.begin(), after.end()});
  }
}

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
