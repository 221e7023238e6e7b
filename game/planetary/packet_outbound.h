// The packet files this board sends: the queue split into today's file per
// kingdom and handed to the mail software, the node list kingdom 1 sends,
// and the log of what was handed over.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/planetary/planet_config.h"

namespace cts {

struct Game;

// Splits CTS.LOC into today's packet file per destination and asks the mail
// software to send each. The entries of a file handed over leave CTS.LOC at
// once; those of a file the mail software could not be given stay there, and
// the next run sends them in its file for that kingdom.
PlanetaryReport SplitOutbound(Game& g);
// Kingdom 1 sends CTNODES.DAT to every listed kingdom when it is newer than
// the list last sent; the list counts as sent only when no send was refused.
PlanetaryReport DistributeNodeList(Game& g);

// CTSSENT.LOG: a line per packet file handed to the mail software (date and
// time, kingdom, the time given the file, its path); the last
// kSentLogLines are kept.
inline constexpr std::string_view kSentLogFile = "CTSSENT.LOG";
inline constexpr size_t kSentLogLines = 200;
struct SentLine {
  std::string Date, Time;  // "2027-01-03", "23:50:12"
  int Kingdom = 0;
  int64_t FileTime = 0;
  std::string Path;
};
std::vector<SentLine> ReadSentLog(const Game& g);
// The DOS date and time of a file's last change, packed, as kept in
// NodeListTime; 0 when it cannot be read.
uint32_t DosFileTime(const std::filesystem::path& file);

}  // namespace cts
