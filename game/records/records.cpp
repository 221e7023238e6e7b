/*
 * Holds the goods' names and works out an empire's land total and net worth, the second building
 * on the first.
 */
#include "game/records/records.h"

namespace cts {

// In ItemKind order, to be indexed by ItemIndex: '5' gives 4, "Food".
const std::array<const char*, 9> kItemNames = {
    "Soldiers", "Jets", "Missile Bases", "Commanders", "Food",
    "Coins",    "Agents", "Tanks",      "Carriers"};

// Sums in 32-bit arithmetic that wraps rather than traps on damaged records.
int32_t TotalRegions(const EmpireRecord& e) {
  uint32_t t = 0;
  for (int32_t v : {e.CoastalRegions, e.RiverRegions, e.AgriculturalRegions, e.DesertRegions,
                    e.IndustrialRegions, e.UrbanRegions, e.MountainRegions, e.WastelandRegions})
    t += static_cast<uint32_t>(v);
  return static_cast<int32_t>(t);
}

int32_t NetWorth(const EmpireRecord& e) {
  auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
  // For example, 100 soldiers, 10 tanks and 4 regions give 200 + 60 + 200 = 460.
  uint32_t n = 2u * u(e.Soldiers) + 3u * u(e.Commanders) + 3u * u(e.Jets) + 4u * u(e.MissileBases) +
               6u * u(e.Tanks) + 4u * u(e.Carriers) + 3u * u(e.Agents) + 10u * u(e.Headquarters) +
               50u * u(TotalRegions(e));
  return static_cast<int32_t>(n);
}

}  // namespace cts
