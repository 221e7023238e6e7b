// The texts of the news files CTNEWS.TOD (today) and CTNEWS.YES (yesterday).
#pragma once

#include <string>
#include <string_view>

#include "game/records/records.h"
#include "game/records/report_record.h"

namespace cts {

// The line the news roll puts at the top of a new CTNEWS.TOD, without its line end.
std::string NewsHeaderLine(const DateTime7& date);
// One entry of the news file: the text, a line end and an empty line.
std::string NewsEntry(std::string_view text);

}  // namespace cts
