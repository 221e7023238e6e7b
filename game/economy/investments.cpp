#include "game/economy/investments.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/file.h"
#include "game/context.h"
#include "game/files/file_failure.h"
#include "game/files/news.h"
#include "game/files/pending_file.h"
#include "game/records/codec.h"
#include "game/rules/economy_math.h"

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

void Rewrite(Game& g, const std::vector<InvestmentRecord>& records) {
  PutPendingFile(g, kInvestFile, EncodeRecords(records));
}

}  // namespace

void AppendInvestment(Game& g, const InvestmentRecord& r) {
  if (Status st = RecordFile(g.File(kInvestFile), kInvestmentRecordSize, g.faults).Append(EncodeInvestment(r)); !st)
    EndOnFileFailure(st);
}

void FileInvestment(Game& g, const InvestmentRecord& r) {
  AppendPendingRecord(g, kInvestFile, kInvestmentRecordSize, EncodeInvestment(r));
}

void PayInvestments(Game& g) {
  // As the next commit leaves it: a record paid since the last commit reads
  // as settled already, so that it is not paid twice.
  auto image = ReadPendingFile(g, kInvestFile);
  if (!image) return;
  const std::vector<InvestmentRecord> records = DecodeInvestmentFile(*image);
  const size_t due = static_cast<size_t>(std::count_if(records.begin(), records.end(), [&](const InvestmentRecord& r) {
    return r.DueTime != 0 && r.DueTime <= g.Today;
  }));
  // The reports of the paybacks, encoded one after the other into one
  // buffer and appended together at the end.
  ByteWriter reports;
  reports.Reserve(due * kReportRecordSize);
  for (const auto& r : records) {
    if (r.DueTime == 0 || r.DueTime > g.Today) continue;
    const auto before = EncodeInvestment(r);
    // A void record (id -1) is never paid, whatever its other bytes say.
    if (r.OwnerId != -1 && IsEmpireLetter(r.OwnerLetter)) {
      EmpireRecord& owner = g.rec.Empire(static_cast<char>(r.OwnerLetter));
      if (owner.EmpireId == r.OwnerId) {
        AddClamped(owner.Bank, r.Payback);
        EncodeRecord(OneLineReport(g, "Payback on your investment was \x0B" + std::to_string(r.Payback) + "\x07",
                                   static_cast<int16_t>(r.OwnerId)),
                     reports);
      }
    }
    // Marked settled with the next commit, found by its contents.
    InvestmentRecord settled = r;
    settled.DueTime = 0;
    const auto after = EncodeInvestment(settled);
    g.Pending.ReplaceFirst(kInvestFile, kInvestmentRecordSize, before, after);
  }
  AppendEncodedReports(g, reports.Take());
}

void CompactInvestments(Game& g) {
  auto image = ReadPendingFile(g, kInvestFile);
  if (!image) return;
  std::vector<InvestmentRecord> kept;
  for (const auto& r : DecodeInvestmentFile(*image)) {
    if (r.DueTime > 0) kept.push_back(r);
  }
  // A file with nothing to drop or mend is left as it is.
  std::vector<uint8_t> bytes = EncodeRecords(kept);
  if (bytes == *image) return;
  PutPendingFile(g, kInvestFile, std::move(bytes));
}

void VoidInvestments(Game& g, int32_t empire_id) {
  VoidInvestments(g, std::span<const int32_t>(&empire_id, 1));
}

void VoidInvestments(Game& g, std::span<const int32_t> empire_ids) {
  if (empire_ids.empty()) return;
  auto image = ReadPendingFile(g, kInvestFile);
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
