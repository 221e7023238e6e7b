// The node list and this board's planetary settings as a running game holds
// them (read at every start from CTNODES.DAT and PLANDATA.BBS).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/records/planet_records.h"

namespace cts {

// One kingdom of the node list.
struct Kingdom {
  bool Listed = false;
  int32_t Net = 0;
  int32_t Node = 0;
  std::string Name;     // up to 30 characters
  std::string City;     // up to 20
  std::string Region;   // up to 2
  std::string Country;  // up to 20
};

// Kingdoms 1 .. 50, by number.
struct KingdomTable {
  std::array<Kingdom, kKingdomCount> Entries;
  Kingdom& operator[](int number) { return Entries[static_cast<size_t>(number - 1)]; }
  const Kingdom& operator[](int number) const { return Entries[static_cast<size_t>(number - 1)]; }
};

struct PlanetarySettings {
  int16_t OwnKingdom = 0;  // 0 while unknown
  std::string Inbound;     // where the mail software leaves received files
  std::string Netmail;     // where the stored netmail messages go
  int16_t GameNumber = 0;
  // Our own seventh line of PLANDATA.BBS: the mailer's BinkleyTerm-style
  // outbound. Empty: files are sent by file-attach netmail for a tosser;
  // otherwise the game writes the mailer's flow files there itself.
  std::string FlowOutbound;
};

struct PlanetaryState {
  KingdomTable Kingdoms;
  PlanetarySettings Settings;
};

}  // namespace cts
