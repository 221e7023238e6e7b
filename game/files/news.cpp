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

void AppendReports(Game& g, std::span<const ReportRecord> records) {
  if (records.empty()) return;
  g.Pending.Append(kReportsFile, kReportRecordSize, EncodeRecords(std::vector<ReportRecord>(records.begin(), records.end())));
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
    ReportRecord rec;
    // A whole record always decodes.
    DecodeReportRecord(std::span<const uint8_t>(block).subspan((i - block_first) * kReportRecordSize,
                                                               kReportRecordSize),
                       rec);
    if (rec.RecipientId == me) {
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

void CompactReports(Game& g) {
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
