// The planetary operations a player may take once a turn, the recon
// purchase, and the two choosers every action against another kingdom uses:
// a kingdom of the node list, and an empire of that kingdom from its last
// recon.
#pragma once

#include <cstdint>
#include <vector>

#include "game/planetary/planet_config.h"
#include "game/records/planet_records.h"

namespace cts {

struct Game;

// PLANET.CTS as it stood when the menu was opened (it changes only in the
// PLANETARY run, never while a caller plays).
struct PlanetView {
  std::vector<PlanetRecord> Planets;  // kingdom k at [k-1]
  const PlanetRecord& Of(int kingdom) const { return Planets[static_cast<size_t>(kingdom - 1)]; }
};

inline constexpr int32_t kReconPrice = 50000;
inline constexpr char kAborted = '\r';

// Once a turn while planetary play is in force. A stop ends the program
// (PLANET.CTS missing, a file that cannot be written).
PlanetaryStatus PlanetaryOperations(Game& g);
PlanetaryStatus SendRecon(Game& g, const PlanetView& view);

// A kingdom 1..50, or 0 when the player gave up or the choice was refused.
int ChooseKingdom(Game& g, const PlanetView& view, bool allow_without_recon);
// A letter 'A'..'Y' of the kingdom's recon, or kAborted.
char ChoosePlanetTarget(Game& g, const PlanetView& view, int kingdom);
void ListKingdoms(Game& g);
void ListPlayersAt(Game& g, const PlanetRecord& record, int kingdom);

}  // namespace cts
