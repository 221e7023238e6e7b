// COVERT.CT and the maintenance's settling of the operations filed in it.
//
// What the maintenance does to COVERT.CT (the operations settled, those of
// removed empires voided, the emptied records dropped) goes with what the
// operations did to the empires: it is kept in the copy of the file that the
// next save puts in place together with the record files
// (files/saved_together), and the reports that tell of the operations are
// appended with that save too. A program that ends before the save has
// settled nothing, and the next maintenance settles the same operations.
#include <optional>
#include <string>
#include <vector>

#include "game/context.h"
#include "game/files/news.h"
#include "game/files/saved_together.h"
#include "game/records/codec.h"
#include "game/diplomacy/covert.h"
#include "game/files/pending_file.h"

namespace cts {

namespace {

constexpr std::string_view kCovertFile = "COVERT.CT";

// The records as they stand: the copy waiting for the save when there is
// one, otherwise COVERT.CT; nothing when there is neither.
std::optional<std::vector<CovertOpRecord>> CurrentRecords(Game& g) {
  const auto image = FileSavedTogether(g, kCovertFile);
  if (!image) return std::nullopt;
  return DecodeCovertFile(*image);
}

void KeepForTheSave(Game& g, const std::vector<CovertOpRecord>& records) {
  KeepSavedTogether(g, kCovertFile, EncodeCovertFile(records));
}

}  // namespace

std::vector<CovertOpRecord> DecodeCovertFile(std::span<const uint8_t> bytes) {
  return DecodeRecords<CovertOpRecord>(bytes, kCovertOpRecordSize);
}

std::vector<uint8_t> EncodeCovertFile(const std::vector<CovertOpRecord>& records) {
  return EncodeRecords(records);
}

void FileCovertOp(Game& g, const CovertOpRecord& r) {
  AppendPendingRecord(g.File(kCovertFile), kCovertOpRecordSize, EncodeRecord(r));
}

void FileCovertOpAtNextSave(Game& g, const CovertOpRecord& r) {
  if (g.SavedTogether.contains(std::string(kCovertFile))) {
    // The maintenance's copy is waiting: the save puts it in place after the
    // record edits, so the operation joins the copy.
    std::vector<CovertOpRecord> records = CurrentRecords(g).value_or(std::vector<CovertOpRecord>{});
    records.push_back(r);
    KeepForTheSave(g, records);
    return;
  }
  g.AfterSave.Append(kCovertFile, kCovertOpRecordSize, EncodeRecord(r));
}

void SettleCovertOps(Game& g) {
  auto records = CurrentRecords(g);
  if (!records) return;
  const std::vector<CovertReport> reports =
      SettleCovertOps(g.rec.Empires, *records, g.Today, g.Rng());
  for (const CovertReport& r : reports) AddReportAtNextSave(g, r.Text, static_cast<int16_t>(r.RecipientId));
  KeepForTheSave(g, *records);
}

void CompactCovertOps(Game& g) {
  const auto records = CurrentRecords(g);
  if (!records) return;
  std::vector<CovertOpRecord> kept;
  for (const CovertOpRecord& r : *records) {
    if (r.Operation > CovertNone) kept.push_back(r);
  }
  KeepForTheSave(g, kept);
}

void VoidCovertOps(Game& g, int32_t empire_id) {
  auto records = CurrentRecords(g);
  if (!records) return;
  bool changed = false;
  for (CovertOpRecord& r : *records) {
    if (r.SenderId == empire_id) {
      ClearCovertOp(r);
      changed = true;
    }
  }
  if (changed) KeepForTheSave(g, *records);
}

}  // namespace cts
