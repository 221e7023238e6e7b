// COVERT.CT and the maintenance's settling of the operations filed in it.
#include <string>

#include "game/context.h"
#include "game/files/news.h"
#include "game/records/codec.h"
#include "game/diplomacy/covert.h"
#include "game/files/pending_file.h"

namespace cts {

namespace {

constexpr std::string_view kCovertFile = "COVERT.CT";
constexpr std::string_view kScratchFile = "COVERT.PAK";

void Rewrite(Game& g, const std::vector<CovertOpRecord>& records) {
  ReplacePendingFile(g.File(kCovertFile), g.File(kScratchFile), EncodeCovertFile(records));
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
  g.AfterSave.Append(std::string(kCovertFile), kCovertOpRecordSize, EncodeRecord(r));
}

void SettleCovertOps(Game& g) {
  auto image = ReadPendingFile(g.File(kCovertFile));
  if (!image) return;
  std::vector<CovertOpRecord> records = DecodeCovertFile(*image);
  const std::vector<CovertReport> reports =
      SettleCovertOps(g.rec.Empires, records, g.Today, g.Rng());
  for (const CovertReport& r : reports) AddReport(g, r.Text, static_cast<int16_t>(r.RecipientId));
  Rewrite(g, records);
}

void CompactCovertOps(Game& g) {
  auto image = ReadPendingFile(g.File(kCovertFile));
  if (!image) return;
  std::vector<CovertOpRecord> kept;
  for (const CovertOpRecord& r : DecodeCovertFile(*image)) {
    if (r.Operation > CovertNone) kept.push_back(r);
  }
  Rewrite(g, kept);
}

void VoidCovertOps(Game& g, int32_t empire_id) {
  auto image = ReadPendingFile(g.File(kCovertFile));
  if (!image) return;
  std::vector<CovertOpRecord> records = DecodeCovertFile(*image);
  bool changed = false;
  for (CovertOpRecord& r : records) {
    if (r.SenderId == empire_id) {
      ClearCovertOp(r);
      changed = true;
    }
  }
  if (changed) Rewrite(g, records);
}

}  // namespace cts
