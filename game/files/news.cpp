#include "game/files/news.h"

#include <algorithm>
#include <span>
#include <vector>

#include "base/file.h"
#include "game/files/file_failure.h"
#include "game/files/game_files.h"
#include "game/records/codec.h"
#include "game/records/commit_journal.h"

namespace cts {

namespace {

constexpr std::string_view kTodayNews = "CTNEWS.TOD";
constexpr std::string_view kYesterdayNews = "CTNEWS.YES";
constexpr std::string_view kReportsFile = "REPORTS.CT";

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The RecipientId of an encoded record (its first field), read in place.
int32_t RecipientOf(std::span<const uint8_t> rec) {
  return static_cast<int32_t>(static_cast<uint32_t>(rec[0]) | static_cast<uint32_t>(rec[1]) << 8 |
                              static_cast<uint32_t>(rec[2]) << 16 | static_cast<uint32_t>(rec[3]) << 24);
}

}  // namespace

// --- news ---

void AddNews(Game& g, std::string_view text) {
  g.Pending.Append(kTodayNews, 1, AsBytes(NewsEntry(text)));
}

void RollNews(Game& g) {
  const Result<std::optional<std::vector<uint8_t>>> today = CommitView(g.dir, g.Pending, kTodayNews);
  if (!today) EndOnFileFailure(today.status());
  if (!*today) {
    const Result<std::optional<std::vector<uint8_t>>> yesterday = CommitView(g.dir, g.Pending, kYesterdayNews);
    if (!yesterday) EndOnFileFailure(yesterday.status());
    if (*yesterday) g.Pending.Remove(g.File(kYesterdayNews), **yesterday);
    return;
  }
  // Yesterday's file goes, today's becomes yesterday's and a new one starts,
  // all in the next commit.
  const std::string header = NewsHeaderLine(ReadClock(g.GetClock())) + "\r\n\r\n\r\n";
  g.Pending.Put(std::string(kYesterdayNews), std::move(**today));
  g.Pending.Put(std::string(kTodayNews), std::vector<uint8_t>(header.begin(), header.end()));
}

// --- reports ---

void ClearReport(Game& g, ReportRecord& r) {
  r.RecipientId = 0;
  for (auto& line : r.ReportLines) line.clear();
  r.ReportStamp = g.Today;
}

ReportRecord OneLineReport(Game& g, std::string_view text, int16_t recipient_id) {
  return OneLineReportOn(g.Today, text, recipient_id);
}

void AddReport(Game& g, std::string_view text, int16_t recipient_id) {
  AppendReport(g, OneLineReport(g, text, recipient_id));
}

void AppendEncodedReports(Game& g, std::vector<uint8_t>&& records) {
  if (records.empty()) return;
  g.Pending.Append(kReportsFile, kReportRecordSize, std::move(records));
}

void AppendReport(Game& g, const ReportRecord& r) {
  // After the last whole record: a part-written record left by a crash is
  // overwritten rather than shifting every later record.
  g.Pending.Append(kReportsFile, kReportRecordSize, EncodeReportRecord(r));
}

void ShowReports(Game& g) {
  if (!g.HasEmpire()) return;
  // What came before (a payback's report among it) is on disk to be shown.
  if (!g.Pending.Empty()) SaveGameFiles(g);
  const RecordFile file(g.File("REPORTS.CT"), kReportRecordSize, g.faults);
  const Result<size_t> count = file.Count();  // a missing file holds none
  if (!count) EndOnFileFailure(count.status());
  const int32_t me = g.CurrentEmpire().EmpireId;
  Door& door = g.door;
  int printed = 0;
  // Read a few hundred records at a time: a long file costs a read per block,
  // and never more memory than a block.
  constexpr size_t kBlockRecords = 256;
  std::vector<uint8_t> block;
  size_t block_first = 0;
  for (size_t i = 0; i < *count; ++i) {
    if (i == 0 || i - block_first >= kBlockRecords) {
      block_first = i;
      Result<std::vector<uint8_t>> bytes = file.ReadRange(i, std::min(kBlockRecords, *count - i));
      if (!bytes) EndOnFileFailure(bytes.status());
      block = std::move(*bytes);
    }
    const std::span<const uint8_t> bytes =
        std::span<const uint8_t>(block).subspan((i - block_first) * kReportRecordSize, kReportRecordSize);
    // Only a record for the caller is decoded (a whole record always decodes).
    if (RecipientOf(bytes) == me) {
      ReportRecord rec;
      DecodeReportRecord(bytes, rec);
      door.NewLine();
      door.SetColour(7);
      int lines = 0;
      for (const auto& line : rec.ReportLines) {
        if (line.empty()) continue;
        door.WriteWrapped(line);
        ++lines;
      }
      if (lines > 1) {
        door.NewLine();
        ++lines;
      }
      printed += lines;
      ClearReport(g, rec);
      // Only a record that was shown is written back.
      if (Status st = file.WriteAt(i, EncodeReportRecord(rec)); !st) EndOnFileFailure(st);
    }
    if (printed >= 22) {
      door.Pause();
      printed = 0;
    }
  }
}

bool ReportStillDeliverable(const Game& g, const ReportRecord& r) {
  if (r.RecipientId <= 0) return false;  // shown, or empty
  for (const EmpireRecord& e : g.rec.Empires)
    if (e.EmpireId == r.RecipientId) return true;
  return false;
}

namespace {

// A record the compaction keeps exactly as it is: still to be shown, and
// every line's length byte within the line (a damaged one is written back
// clamped, as it was read). Tested on the bytes, without decoding.
enum class ReportFate { Kept, Dropped, Mended };

ReportFate FateOf(std::span<const uint8_t> rec, std::span<const int32_t> held) {
  const int32_t recipient = RecipientOf(rec);
  if (recipient <= 0 || std::find(held.begin(), held.end(), recipient) == held.end()) return ReportFate::Dropped;
  for (size_t line = 0; line < kReportLineCount; ++line)
    if (rec[4 + line * (kReportLineLength + 1)] > kReportLineLength) return ReportFate::Mended;
  return ReportFate::Kept;
}

// True when some record of bytes (whole records; a torn end counts) is
// dropped or mended by the compaction.
bool AnyReportChanges(std::span<const uint8_t> bytes, std::span<const int32_t> held) {
  if (bytes.size() % kReportRecordSize != 0) return true;  // a torn end goes
  for (size_t at = 0; at < bytes.size(); at += kReportRecordSize)
    if (FateOf(bytes.subspan(at, kReportRecordSize), held) != ReportFate::Kept) return true;
  return false;
}

// The same for REPORTS.CT as it is on disk, read a block at a time: a long
// queue costs a read per block and never more memory than one.
Result<bool> AnyReportChangesOnDisk(const std::filesystem::path& path, std::span<const int32_t> held) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return true;  // missing or unreadable: the whole view decides
  if (size % kReportRecordSize != 0) return true;
  const RecordFile file(path, kReportRecordSize);
  const size_t count = static_cast<size_t>(size / kReportRecordSize);
  constexpr size_t kBlockRecords = 512;
  for (size_t first = 0; first < count; first += kBlockRecords) {
    Result<std::vector<uint8_t>> block = file.ReadRange(first, std::min(kBlockRecords, count - first));
    if (!block) return true;  // changed under us: the whole view decides
    if (AnyReportChanges(*block, held)) return true;
  }
  // Grown or cut meanwhile: the whole view decides.
  const uintmax_t after = std::filesystem::file_size(path, ec);
  return ec || after != size;
}

}  // namespace

void CompactReports(Game& g) {
  std::vector<int32_t> held;
  for (const EmpireRecord& e : g.rec.Empires)
    if (e.EmpireId > 0) held.push_back(e.EmpireId);
  // Nothing to drop or mend (the usual day): nothing is read whole, decoded
  // or written.
  const RecordFileEdits::OfFile* edits = g.Pending.Edits.Of(kReportsFile);
  const bool only_appends = edits == nullptr || edits->Replacements() == 0;
  if (only_appends && (edits == nullptr || !AnyReportChanges(edits->appends, held))) {
    if (const std::vector<uint8_t>* image = g.Pending.Pending(kReportsFile)) {
      if (!AnyReportChanges(*image, held)) return;
    } else {
      const Result<bool> changes = AnyReportChangesOnDisk(g.File(kReportsFile), held);
      if (changes && !*changes) return;
    }
  }
  const Result<std::optional<std::vector<uint8_t>>> bytes = CommitView(g.dir, g.Pending, kReportsFile);
  if (!bytes) EndOnFileFailure(bytes.status());
  if (!*bytes) return;
  std::vector<ReportRecord> records = DecodeRecords<ReportRecord>(**bytes, kReportRecordSize);
  std::erase_if(records, [&](const ReportRecord& r) { return !ReportStillDeliverable(g, r); });
  // Written back sound: a damaged length byte is clamped as it was read.
  std::vector<uint8_t> kept = EncodeRecords(records);
  if (kept == **bytes) return;  // nothing to drop or mend
  g.Pending.Put(std::string(kReportsFile), std::move(kept));
}

}  // namespace cts
