// The spending menu of a turn: buying units, agents, a HeadQuarters and
// regions at the visit's prices, the sell menu, and the door to the system
// menu. Unit prices drift a little on every visit within fixed bounds.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace cts {

struct Game;
struct EmpireRecord;
struct GameData;

// The visit's prices, one per item key '1'..'9' (index key - '1').
using PriceList = std::array<int32_t, 9>;

// Bounds of the six remembered unit prices, by UnitPrice slot (index 0 =
// slot 1, soldiers).
struct UnitPriceLimit {
  int32_t Drift;
  int32_t Floor;
  int32_t Ceiling;
};
extern const std::array<UnitPriceLimit, 6> UnitPriceLimits;

// Label of a spending-menu item '1'..'9'.
std::string_view SpendingItemLabel(char key);
// The owned count shown for an item '1'..'9' (regions: TotalRegions).
int32_t SpendingItemOwned(const EmpireRecord& e, char key);

// Once per turn; returns when the player chooses Done.
void RunSpendingMenu(Game& g);

// Moves the six remembered unit prices of the current empire and builds the
// visit's price list.
PriceList RollPrices(Game& g);

// The price of a HeadQuarters at the given Year, using one or two draws.
int32_t HeadquartersPrice(Game& g, int32_t year);

// Buying item '1'..'9' at the visit's prices.
void BuyItem(Game& g, char key, const PriceList& prices);

// The sell menu, on its own copy of the visit's prices; returns on Buy.
void RunSellMenu(Game& g, PriceList prices);
void SellItem(Game& g, char key, const PriceList& prices);

// The spending menu's top-up of the land market, for the length of one
// visit: the market's real count and the topped-up pool.
struct LandFloor {
  bool Active = false;
  int32_t Remembered = 0;
  int32_t PoolAtEntry = 0;
};

// While the spending menu has topped up the land market for its visit, puts
// the land market back to what it would be after the visit and ends the
// top-up. Anything that saves the records from inside the visit calls this
// first.
void SettleLandFloor(GameData& data, LandFloor& floor);

}  // namespace cts
