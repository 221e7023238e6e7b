// The news files CTNEWS.TOD (today) and CTNEWS.YES (yesterday), and the
// report queue REPORTS.CT, by path.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "game/records/records.h"
#include "game/records/report_record.h"

namespace cts {

// The line the news roll puts at the top of a new CTNEWS.TOD, without its line end.
std::string NewsHeaderLine(const DateTime7& date);
// Appends one entry (the text, a line end and an empty line) to the news
// file, creating it, without a header, when it is missing.
Status AppendNewsEntry(const std::filesystem::path& today_file, std::string_view text);
// The daily roll: today's file becomes yesterday's and a new today's file
// gets the header of date. Without today's file only the old yesterday's goes.
Status RollNewsFiles(const std::filesystem::path& today_file,
                     const std::filesystem::path& yesterday_file, const DateTime7& date);

// Appends a whole record to the report queue (created when missing), after
// its last whole record.
Status AppendReportRecord(const std::filesystem::path& reports_file, const ReportRecord& r);

}  // namespace cts
