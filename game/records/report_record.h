// One record of REPORTS.CT, the report queue: private one-to-ten-line
// messages for one empire, shown at the start of its owner's next turns and
// then emptied in place.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/records/fields.h"

namespace cts {

constexpr size_t kReportLineCount = 10;
constexpr size_t kReportLineLength = 120;

struct ReportRecord {
  int32_t RecipientId = 0;  // EmpireId of the recipient; 0 = shown or empty
  std::array<std::string, kReportLineCount> ReportLines;  // ShortString[120] each
  double ReportStamp = 0;  // Real6: day number when the record was emptied
};

template <class F, class R>
  requires SameRecord<R, ReportRecord>
constexpr void DescribeFields(F& f, R& r) {
  f.I32(r.RecipientId);
  f.ShortStrings(r.ReportLines, kReportLineLength);
  f.Real6(r.ReportStamp);
}

constexpr size_t kReportRecordSize = 1220;
CTS_CHECK_RECORD_SIZE(ReportRecord, kReportRecordSize);

inline std::vector<uint8_t> EncodeReportRecord(const ReportRecord& r) { return EncodeRecord(r); }

// A one-line report for an empire, stamped with the day: text longer than a
// line is cut.
inline ReportRecord OneLineReportOn(double today, std::string_view text, int32_t recipient_id) {
  ReportRecord r;
  r.RecipientId = recipient_id;
  r.ReportLines[0] = std::string(text.substr(0, kReportLineLength));
  r.ReportStamp = today;
  return r;
}
// False when fewer than 1220 bytes are given.
inline bool DecodeReportRecord(std::span<const uint8_t> bytes, ReportRecord& out) {
  return DecodeRecord(bytes.first(std::min(bytes.size(), kReportRecordSize)), out);
}

}  // namespace cts
