#include "game/records/news_file.h"

#include <cerrno>
#include <cstdio>

#include "base/file.h"

namespace cts {

std::string NewsHeaderLine(const DateTime7& date) {
  return "Cinder Thrones Supreme v0.0601\xE2: News File         " + std::to_string(date.Month) + "-" +
         std::to_string(date.Day) + "-" + std::to_string(date.Year);
}

Status AppendNewsEntry(const std::filesystem::path& today_file, std::string_view text) {
  std::string entry(text);
  entry += "\r\n\r\n";
  if (int err = AppendToFile(today_file, entry); err != 0)
    return Status::Error(err, "cannot write " + today_file.string());
  return Status::Ok();
}

Status RollNewsFiles(const std::filesystem::path& today_file,
                     const std::filesystem::path& yesterday_file, const DateTime7& date) {
  if (!FileExists(today_file)) {
    if (int err = DeleteFileIfExists(yesterday_file); err != 0)
      return Status::Error(err, "cannot delete " + yesterday_file.string());
    return Status::Ok();
  }
  // Yesterday's file goes, today's becomes yesterday's and a new one starts,
  // in one step: a failure on the way leaves both files as they were.
  const std::string header = NewsHeaderLine(date) + "\r\n\r\n\r\n";
  if (int err = RollFile(today_file, yesterday_file,
                         std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(header.data()),
                                                  header.size()));
      err != 0)
    return Status::Error(err, "cannot roll " + today_file.string() + " to " + yesterday_file.string());
  return Status::Ok();
}

Status AppendReportRecord(const std::filesystem::path& reports_file, const ReportRecord& r) {
  return RecordFile(reports_file, kReportRecordSize).Append(EncodeReportRecord(r));
}

Status AppendReportRecords(const std::filesystem::path& reports_file, std::span<const ReportRecord> records) {
  if (records.empty()) return Status::Ok();
  return RecordFile(reports_file, kReportRecordSize).Append(EncodeRecords(records));
}

}  // namespace cts
