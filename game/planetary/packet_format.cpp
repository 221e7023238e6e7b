/*
 * Turns packet entries into bytes and back, and builds the file names and log text that go with
 * them. EncodePacketEntry writes one header and its body; ScanPackets walks such entries laid end
 * to end and checks each body against the minimum in kPacketTypes. The functions share nothing but
 * that constant table, so they can be called in any order.
 */
#include "game/planetary/packet_format.h"

#include <cstdio>

#include "game/records/codec.h"
#include "base/file.h"
#include "base/text.h"
#include "game/planetary/planet_config.h"

namespace cts {

namespace fs = std::filesystem;

const std::array<PacketType, 8> kPacketTypes = {{
    {"RECON_REQUEST", kReconRequestSize},
    {"RECON_UPDATE", kPlanetRecordSize},
    {"TERRORIST_OP", kTerroristOpSize},
    {"TERRORIST_RESULT", kTerroristResultSize},
    {"ATTACK", kAttackPartyRecordSize},
    {"ATTACK_RESULTS", kAttackResultsSize},
    {"MESSAGE", kPlanetMessageSize},
    {"CONFIG_UPDATE", kConfigUpdateSize},
}};

std::vector<uint8_t> EncodePacketEntry(const PacketEntry& e) {
  ByteWriter w;
  PacketHeader h;
  h.Type = e.Type;
  // Length is a signed 16-bit field, so a body may hold at most 32767 bytes.
  h.Length = static_cast<int16_t>(e.Body.size());
  h.Destination = e.Destination;
  EncodeRecord(h, w);
  w.Bytes(e.Body);
  return w.Take();
}

int RequiredBodyLength(std::string_view type) {
  for (const PacketType& t : kPacketTypes)
    if (t.Name == type) return t.Length;
  // Not 0, which would read as a known type that needs no body.
  return -1;
}

PacketScan ScanPackets(std::span<const uint8_t> bytes) {
  PacketScan scan;
  size_t pos = 0;
  // Captures pos by reference, so the offset reported is the start of the entry being read;
  // entries decoded before it stay in the result.
  auto damaged = [&](std::string reason) {
    scan.Damaged = true;
    scan.DamageAt = pos;
    scan.Reason = "the entry at byte " + IntToText(static_cast<int64_t>(pos)) + " " + reason;
    return scan;
  };
  while (pos < bytes.size()) {
    const size_t left = bytes.size() - pos;
    if (left < kPacketHeaderSize) return damaged("is cut inside its header");
    PacketHeader h;
    DecodeRecord(bytes.subspan(pos, kPacketHeaderSize), h);
    if (h.Length < 0) return damaged("has a negative Length (" + IntToText(h.Length) + ")");
    const size_t length = static_cast<size_t>(h.Length);
    // Subtracting cannot wrap, because left was found to be at least kPacketHeaderSize above.
    if (length > left - kPacketHeaderSize)
      return damaged("has a Length of " + IntToText(h.Length) + " that runs past the end of the file");
    const int needed = RequiredBodyLength(h.Type);
    // The table gives a minimum: a longer body passes and is kept whole, and an unknown type
    // passes at any length.
    if (needed >= 0 && h.Length < needed)
      return damaged("(" + h.Type + ") has a body of " + IntToText(h.Length) + " bytes, shorter than the " +
                     IntToText(needed) + " its type needs");
    PacketEntry e;
    e.Type = h.Type;
    e.Destination = h.Destination;
    const auto body = bytes.subspan(pos + kPacketHeaderSize, length);
    e.Body.assign(body.begin(), body.end());
    scan.Entries.push_back(std::move(e));
    // The header size alone moves pos forward, so an entry with an empty body cannot stall the
    // loop.
    pos += kPacketHeaderSize + length;
  }
  return scan;
}

std::string PacketFilePrefix(int game_number) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03dCTS$$.", game_number);
  return buf;
}

std::string PacketFileName(int game_number, int kingdom, int day_of_week) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%02d%d", PacketFilePrefix(game_number).c_str(), kingdom, day_of_week);
  return buf;
}

bool IsKingdomNumber(int kingdom) { return kingdom >= 1 && kingdom <= kKingdomCount; }

// --- the logs of the run ---

std::vector<std::string> LogWords(std::string_view line) {
  std::vector<std::string> w;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    // Trailing blanks leave j equal to i, so no empty word is added.
    if (j > i) w.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return w;
}

std::vector<std::string> LogFileLines(const fs::path& path) {
  std::string text;
  if (ReadWholeFile(path, text) != ReadStatus::Ok) return {};
  return TextLines(text);
}

std::string IsoDate(const DateTime7& t) {
  char buf[32];
  // Zero padding makes four-digit years sort as text in date order.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.Year, t.Month, t.Day);
  return buf;
}

std::string ClockTime(const DateTime7& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
  return buf;
}

}  // namespace cts
