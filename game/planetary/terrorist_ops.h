// Terrorist operations against empires of other kingdoms: the player's menu,
// the operation decided at the target's board and its result delivered at
// the sender's.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"

#include "game/planetary/packet_inbound.h"

namespace cts {

struct Game;
struct PlanetView;

inline constexpr int32_t kTerrorOpsPerPeriod = 10;

// SENTOPS.CT: the operations this board sent whose result has not come back
// yet (TERRORIST_OP records); a result is taken only for one of them, once.
// The oldest go when more than kMaxSentOps wait.
inline constexpr std::string_view kSentOpsFile = "SENTOPS.CT";
inline constexpr size_t kMaxSentOps = 2500;
Status ReadSentOps(Game& g, std::vector<TerroristOpBody>& out);
std::vector<uint8_t> EncodeSentOps(const std::vector<TerroristOpBody>& ops);
// Whether the result answers the operation.
bool IsResultOf(const TerroristOpBody& sent, const TerroristResultBody& back);

// The price of one operation: 2024 coins a region of the sender.
int32_t TerroristOpCost(const EmpireRecord& e);

// The menu item: cost, limit, the kind, the kingdom and the target; the
// operation is queued and paid for together.
PlanetaryStatus TerroristOperations(Game& g, const PlanetView& view, int32_t cost);

// TERRORIST_OP at the target's board.
void ResolveTerroristOp(PacketContext& ctx, std::span<const uint8_t> body);
// TERRORIST_RESULT at the sender's board.
void DeliverTerroristResult(PacketContext& ctx, std::span<const uint8_t> body);

}  // namespace cts
