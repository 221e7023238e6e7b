/*
 * Builds the news file's heading and entries as strings; date numbers go in without leading zeros,
 * as in 3-7-1995.
 */
#include "game/records/news_file.h"


namespace cts {

std::string NewsHeaderLine(const DateTime7& date) {
  return "Cinder Thrones Supreme v0.0601\xE2: News File         " + std::to_string(date.Month) + "-" +
         std::to_string(date.Day) + "-" + std::to_string(date.Year);
}

std::string NewsEntry(std::string_view text) {
  std::string entry(text);
  entry += "\r\n\r\n";
  return entry;
}

}  // namespace cts
