// The packets between kingdoms: an entry's header and body, the record
// types and the lengths they need, the scan of a packet file or the queue
// with where it is damaged, the packet files' names, and the text of the
// run's logs.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/records/planet_records.h"

namespace cts {

// One packet entry: header fields and body.
struct PacketEntry {
  std::string Type;
  int16_t Destination = 0;
  std::vector<uint8_t> Body;
};
std::vector<uint8_t> EncodePacketEntry(const PacketEntry& e);

// The record types and the body length each needs.
struct PacketType {
  std::string_view Name;
  int16_t Length;
};
extern const std::array<PacketType, 8> kPacketTypes;
// The body length the type needs; -1 for a type this game does not know.
int RequiredBodyLength(std::string_view type);

// Every entry of a packet file or the queue, or where and why it is damaged:
// an entry cut inside its header, a negative Length, a Length that runs past
// the end of the file, or a body shorter than its type needs.
struct PacketScan {
  std::vector<PacketEntry> Entries;
  bool Damaged = false;
  size_t DamageAt = 0;  // offset of the damaged entry
  std::string Reason;
};
PacketScan ScanPackets(std::span<const uint8_t> bytes);

// "GGGCTS$$." for game GGG: what every packet file of the game begins with.
std::string PacketFilePrefix(int game_number);
// GGG + "CTS$$." + KK + D, e.g. 007CTS$$.052 for game 7, kingdom 5, Tuesday.
std::string PacketFileName(int game_number, int kingdom, int day_of_week);

bool IsKingdomNumber(int kingdom);

// --- the text of the run's logs ---
// "2027-01-03" and "23:50:12".
std::string IsoDate(const DateTime7& t);
std::string ClockTime(const DateTime7& t);

// The blank-separated words of a log line.
std::vector<std::string> LogWords(std::string_view line);
// The lines of a log file; none when it cannot be read.
std::vector<std::string> LogFileLines(const std::filesystem::path& path);

}  // namespace cts
