#include "game/planetary/planet_messages.h"

#include <vector>

#include "game/context.h"

namespace cts {

PlanetaryStop SendPlanetMessage(Game& g, const PlanetView&) {
  g.door.WriteLine("Messages are not available yet.");
  return {};
}

void StoreArrivedMessage(PacketContext& ctx, std::span<const uint8_t> body) {
  if (body.size() < kPlanetMessageSize) return;
  const auto record = body.first(kPlanetMessageSize);
  ctx.Out.Messages.emplace_back(record.begin(), record.end());
}

}  // namespace cts
