// Messages between kingdoms: MESSAGES.CTF, the messages that arrived from
// other kingdoms for the empires of this board.
#pragma once

#include <span>

#include "game/planetary/packets.h"

namespace cts {

struct Game;
struct PlanetView;

// Menu item 6 of the planetary operations.
PlanetaryStop SendPlanetMessage(Game& g, const PlanetView& view);

// The MESSAGE handler: the record is kept in MESSAGES.CTF.
void StoreArrivedMessage(PacketContext& ctx, std::span<const uint8_t> body);

}  // namespace cts
