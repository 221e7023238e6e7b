#include "game/economy/investments.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "game/context.h"
#include "game/records/codec.h"
#include "game/files/news.h"
#include "game/rules/economy_math.h"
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

void Rewrite(Game& g, const std::vector<InvestmentRecord>& records) {
  ReplacePendingFile(g.File(kInvestFile), g.File(kScratchFile), EncodeRecords(records));
}

}  // namespace

void AppendInvestment(Game& g, const InvestmentRecord& r) {
  auto bytes = EncodeInvestment(r);
  AppendPendingRecord(g.File(kInvestFile), kInvestmentRecordSize, bytes);
}

void FileInvestmentAtNextSave(Game& g, const InvestmentRecord& r) {
  const auto bytes = EncodeInvestment(r);
  g.AfterSave.Append(kInvestFile, kInvestmentRecordSize, bytes);
}

void PayInvestments(Game& g) {
  auto image = ReadPendingFile(g.File(kInvestFile));
  if (!image) return;
  // Records paid since the last save are still due on disk; each of them
  // accounts for one such record, so that it is not paid twice.
  QueuedMatches already_paid(g.AfterSave, kInvestFile);
  // The reports of the paybacks, appended together at the end.
  std::vector<ReportRecord> reports;
  const std::vector<InvestmentRecord> records = DecodeInvestmentFile(*image);
  reports.reserve(static_cast<size_t>(std::count_if(records.begin(), records.end(), [&](const InvestmentRecord& r) {
    return r.DueTime != 0 && r.DueTime <= g.Today;
  })));
  for (const auto& r : records) {
    if (r.DueTime == 0 || r.DueTime > g.Today) continue;
    const auto before = EncodeInvestment(r);
    if (already_paid.Take(before)) continue;
    // A void record (id -1) is never paid, whatever its other bytes say.
    if (r.OwnerId != -1 && IsEmpireLetter(r.OwnerLetter)) {
      EmpireRecord& owner = g.rec.Empire(static_cast<char>(r.OwnerLetter));
      if (owner.EmpireId == r.OwnerId) {
        AddClamped(owner.Bank, r.Payback);
        reports.push_back(OneLineReport(
            g, "Payback on your investment was \x0B" + std::to_string(r.Payback) + "\x07",
            static_cast<int16_t>(r.OwnerId)));
      }
    }
    // Marked settled with the next save, found by its contents.
    InvestmentRecord settled = r;
    settled.DueTime = 0;
    const auto after = EncodeInvestment(settled);
    g.AfterSave.ReplaceFirst(kInvestFile, kInvestmentRecordSize, before, after);
  }
  AppendReports(g, reports);
}

void CompactInvestments(Game& g) {
  auto image = ReadPendingFile(g.File(kInvestFile));
  if (!image) return;
  std::vector<InvestmentRecord> kept;
  for (const auto& r : DecodeInvestmentFile(*image)) {
    if (r.DueTime > 0) kept.push_back(r);
  }
  // A file with nothing to drop or mend is left as it is.
  std::vector<uint8_t> bytes = EncodeRecords(kept);
  if (bytes == *image) return;
  ReplacePendingFile(g.File(kInvestFile), g.File(kScratchFile), bytes);
}

void VoidInvestments(Game& g, int32_t empire_id) {
  VoidInvestments(g, std::span<const int32_t>(&empire_id, 1));
}

void VoidInvestments(Game& g, std::span<const int32_t> empire_ids) {
  if (empire_ids.empty()) return;
  auto image = ReadPendingFile(g.File(kInvestFile));
  if (!image) return;
  const std::unordered_set<int32_t> removed(empire_ids.begin(), empire_ids.end());
  auto records = DecodeInvestmentFile(*image);
  bool changed = false;
  for (auto& r : records) {
    if (removed.count(r.OwnerId) != 0) {
      r = InvestmentRecord::Void();
      changed = true;
    }
  }
  if (changed) Rewrite(g, records);
}

}  // namespace cts
