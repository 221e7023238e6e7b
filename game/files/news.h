// The news files CTNEWS.TOD (today) and CTNEWS.YES (yesterday), and the
// report queue REPORTS.CT: private one-to-ten-line messages for one empire,
// shown at the start of its owner's next turns and then emptied in place.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/context.h"
#include "game/records/news_file.h"
#include "game/records/report_record.h"

namespace cts {

// --- news ---
// Every change below goes into g.Pending and reaches the disk with the next
// commit, together with the records it tells of.
// Appends one entry (the text, a line end and an empty line) to CTNEWS.TOD,
// creating the file, without a header, when it is missing.
void AddNews(Game& g, std::string_view text);
// The daily roll: CTNEWS.TOD becomes CTNEWS.YES and a new CTNEWS.TOD gets the
// header. Without a CTNEWS.TOD only the old CTNEWS.YES goes.
void RollNews(Game& g);

// --- reports ---
// RecipientId 0, all lines empty, ReportStamp = Today.
void ClearReport(Game& g, ReportRecord& r);
// Queues a one-line report; text longer than 120 characters is cut. The
// recipient's EmpireId is given narrowed to 16 bits and stored widened.
void AddReport(Game& g, std::string_view text, int16_t recipient_id);
// Appends a whole record to REPORTS.CT (created when missing), after its
// last whole record.
void AppendReport(Game& g, const ReportRecord& r);
// The record AddReport appends, for a caller that queues many at once.
ReportRecord OneLineReport(Game& g, std::string_view text, int16_t recipient_id);
// Appends records already encoded (whole records, one after the other), in
// order, in one go.
void AppendEncodedReports(Game& g, std::vector<uint8_t>&& records);
// Shows every report for the current empire, in file order, and empties each
// in place (no other record is written); pauses whenever 22 lines have been
// shown.
void ShowReports(Game& g);
// A record that some empire's next visit would still show: it is addressed
// to an EmpireId that a slot holds.
bool ReportStillDeliverable(const Game& g, const ReportRecord& r);
// Daily maintenance: REPORTS.CT loses its empty records and those addressed
// to an id no slot holds any more (and a torn record at its end), and a
// line's damaged length byte is written back clamped; the file is replaced
// whole, and only when something goes or is mended: otherwise it is only
// read, a block at a time.
void CompactReports(Game& g);

}  // namespace cts
