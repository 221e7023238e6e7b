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
  if (int err = DeleteFileIfExists(yesterday_file); err != 0)
    return Status::Error(err, "cannot delete " + yesterday_file.string());
  if (!FileExists(today_file)) return Status::Ok();
  if (std::rename(today_file.c_str(), yesterday_file.c_str()) != 0)
    return Status::Error(FileErrorCode(errno, true), "cannot rename " + today_file.string());
  const std::string header = NewsHeaderLine(date) + "\r\n\r\n\r\n";
  if (Status st = ReplaceFile(today_file, header); !st)
    return Status::Error(st.code, "cannot write " + today_file.string() + ": " + st.reason);
  return Status::Ok();
}

Status AppendReportRecord(const std::filesystem::path& reports_file, const ReportRecord& r) {
  return RecordFile(reports_file, kReportRecordSize).Append(EncodeReportRecord(r));
}

}  // namespace cts
