/*
 * Runs one visit to the spending menu: prices are rolled once, a scarce land market is topped up,
 * and a loop then sends each key to buying, selling or the system menu. Purchases and sales change
 * the current empire's record in memory, and regions also move land in or out of the shared
 * market. The top-up must be settled after the loop, or the borrowed land would stay in the game's
 * data.
 */
#include "game/economy/spending.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "game/context.h"
#include "game/rules/economy_math.h"
#include "game/economy/menu_text.h"
#include "game/economy/regions.h"

namespace cts {

// The rows follow the UnitPrice slots, not the menu keys; kPriceSlot translates between the two
// orders.
const std::array<UnitPriceLimit, 6> UnitPriceLimits = {{
    {100, 800, 1400},     // soldiers
    {500, 12000, 18000},  // commanders
    {100, 1000, 1600},    // jets
    {100, 1200, 1900},    // missile bases
    {300, 4500, 8500},    // tanks
    {500, 19000, 24000},  // carriers
}};

namespace {

// Indexed by key - '1', as is kPriceSlot, so both tables must keep the same order. Commanders, key
// '4', have label index 3 but price slot 1.
constexpr std::array<std::string_view, 9> kLabels = {
    "Soldiers", "Jets",          "Missile Bases", "Commanders", "HeadQuarters",
    "Regions",  "Covert Agents", "Tanks",         "Carriers"};

// The UnitPrice slot (0-based) of the items with a remembered price; -1 for
// HeadQuarters, regions and agents, whose prices are worked out each visit.
constexpr std::array<int, 9> kPriceSlot = {0, 2, 3, 1, -1, -1, -1, 4, 5};

// The count field of the items that are bought and sold by number.
int32_t* CountField(EmpireRecord& e, char key) {
  // HeadQuarters and regions give null: neither is a plain count to add to or take from. BuyItem
  // and SellItem deal with '5' and '6' before they come here.
  switch (key) {
    case '1': return &e.Soldiers;
    case '2': return &e.Jets;
    case '3': return &e.MissileBases;
    case '4': return &e.Commanders;
    case '7': return &e.Agents;
    case '8': return &e.Tanks;
    case '9': return &e.Carriers;
    default: return nullptr;
  }
}

// "(" key ")" and a blank, then the row's text colour 11.
void DrawRowKey(Door& d, char key) {
  d.SetColour(3);
  d.Write("(");
  d.SetColour(15);
  d.Write(key);
  d.SetColour(3);
  d.Write(")");
  d.SetColour(11);
  d.Write(" ");
}

void DrawPricedRow(Door& d, char key, int32_t price, int32_t owned) {
  DrawRowKey(d, key);
  d.Write(PadTo(SpendingItemLabel(key), 21));
  d.SetColour(14);
  d.Write(RightAligned(price, 7) + "     ");
  d.SetColour(10);
  d.Write(RightAligned(owned, 7));
  d.NewLine();
}

void DrawPlainRow(Door& d, char key, std::string_view label) {
  DrawRowKey(d, key);
  d.Write(label);
  d.NewLine();
}

void WriteMenuHead(Door& d) {
  d.WriteStarTitle("Spending Menu", 9);
  d.WriteLine("Key Item                   Price     # Owned");
  d.WriteDivider(45, 9);
}

void WriteCoinsAndTurns(Game& g) {
  Door& d = g.door;
  const EmpireRecord& e = g.CurrentEmpire();
  d.WriteLine("You have " + d.HighlightNumber(e.Coins) + " coins and " +
              d.HighlightNumber(e.TurnsLeft - 1) + " turns.");
  d.Write("Your Choice? ");
}

// Any value above 0 blocks a second purchase without a charge, and a purchase sets the field to 5.
void BuyHeadquarters(Game& g, int32_t price) {
  Door& d = g.door;
  EmpireRecord& e = g.CurrentEmpire();
  if (e.Headquarters > 0) {
    d.WriteLine("Your HeadQuarters is already being built.");
  } else if (e.Coins > price) {
    d.WriteLine("You have started work on your HeadQuarters.");
    e.Headquarters = 5;
    e.Coins -= price;
  } else {
    d.WriteLine("You cannot afford it!");
  }
}

void BuyRegionsItem(Game& g, int32_t price) {
  Door& d = g.door;
  const EmpireRecord& e = g.CurrentEmpire();
  // During a topped-up visit this is the raised pool, not the market's real count.
  const int32_t land = g.rec.Data.MarketLand;
  if (land <= 0) {
    d.WriteLine("No land is available at this time.");
    return;
  }
  d.WriteLine("There are " + d.HighlightNumber(land) + " Regions available.");
  // The price is tested first so that the division cannot be by 0. BuyRegions works out its own
  // limit again before each purchase.
  if (price > 0 && e.Coins / price >= 1) {
    BuyRegions(g, price);
  } else {
    d.WriteLine("You cannot afford any!");
  }
}

}  // namespace

std::string_view SpendingItemLabel(char key) {
  if (key < '1' || key > '9') return "";
  return kLabels[static_cast<size_t>(key - '1')];
}

int32_t SpendingItemOwned(const EmpireRecord& e, char key) {
  switch (key) {
    case '1': return e.Soldiers;
    case '2': return e.Jets;
    case '3': return e.MissileBases;
    case '4': return e.Commanders;
    case '5': return e.Headquarters;
    case '6': return TotalRegions(e);
    case '7': return e.Agents;
    case '8': return e.Tanks;
    case '9': return e.Carriers;
    default: return 0;
  }
}

// In year 10 the price is 57500 plus a draw of 0 to 2999. From year 67 on the base alone passes
// 100000, so a second draw always replaces the price with 90000 to 99999. At year -66 the base is
// 500.
int32_t HeadquartersPrice(Game& g, int32_t year) {
  // Before year -66 the formula would fall to nothing or below; the price
  // stays at what it is in that year.
  const int64_t y = std::max<int64_t>(year, -66);
  int64_t price = y * 750 + 50000 + g.Rng().Random(3000);
  if (price > 100000) price = 90000 + g.Rng().Random(10000);
  return static_cast<int32_t>(price);
}

// Saves the moved unit prices in the empire's record, where the next visit starts from them. Each
// call moves them again, so it belongs once at the start of a visit and not in the menu loop.
PriceList RollPrices(Game& g) {
  EmpireRecord& e = g.CurrentEmpire();
  RandomSource& rng = g.Rng();
  for (size_t s = 0; s < UnitPriceLimits.size(); ++s) {
    const UnitPriceLimit& lim = UnitPriceLimits[s];
    int64_t price = e.UnitPrice[s];
    // The difference of two draws moves the price either way by less than Drift: at most 99 for
    // soldiers.
    price += rng.Random(lim.Drift);
    price -= rng.Random(lim.Drift);
    // A price past a bound is drawn anew just inside the floor or just above the ceiling. Soldiers
    // at 810 with draws of 5 and 40 fall to 775, below 800, and get 800 to 859; above 1400 they
    // get 1400 to 1499. A remembered price of 0 is lifted to the floor in the same way.
    if (price < lim.Floor) price = lim.Floor + rng.Random(60);
    if (price > lim.Ceiling) price = lim.Ceiling + rng.Random(100);
    e.UnitPrice[s] = static_cast<int32_t>(price);
  }
  PriceList prices{};
  for (size_t k = 0; k < prices.size(); ++k) {
    // Items without a slot stay at 0 here and are filled in below.
    if (kPriceSlot[k] >= 0) prices[k] = e.UnitPrice[static_cast<size_t>(kPriceSlot[k])];
  }
  // With 40 regions the next region costs 25300 plus a draw of 0 to 1499. The price grows with
  // what the empire owns, but stays fixed for the rest of the visit.
  prices[ItemIndex('5')] = HeadquartersPrice(g, e.Year);
  prices[ItemIndex('6')] =
      ClampToInt32(static_cast<int64_t>(TotalRegions(e)) * 320 + 12500 + rng.Random(1500));
  // Agents offered on the trading market count too, so putting them up for sale does not make new
  // ones cheaper. Twenty agents in all give 5500 plus a draw of 0 to 2999.
  prices[ItemIndex('7')] = ClampToInt32(
      (static_cast<int64_t>(e.Agents) + e.MarketStock[ItemIndex(ItemAgents)]) * 50 + 4500 +
      rng.Random(3000));
  return prices;
}

namespace {

// How many of the item to buy or sell (the verb), up to max; more than that
// is refused with the sentence and counts as nothing.
int32_t AskItemCount(Door& d, std::string_view verb, char key, int32_t max, std::string_view refusal) {
  WriteHowMany(d, verb);
  d.Write(d.Highlight(SpendingItemLabel(key)) + "? " + d.MaxHint(max, 0) + " ");
  const int32_t number = d.ReadNumber(0);
  if (number <= max) return number;
  d.WriteLine(refusal);
  return 0;
}

}  // namespace

// The key must be '1' to '9', as it indexes the price list before anything else is checked.
void BuyItem(Game& g, char key, const PriceList& prices) {
  const int32_t price = prices[static_cast<size_t>(ItemIndex(key))];
  if (key == '5') return BuyHeadquarters(g, price);
  if (key == '6') return BuyRegionsItem(g, price);
  Door& d = g.door;
  EmpireRecord& e = g.CurrentEmpire();
  int32_t* owned = CountField(e, key);
  if (owned == nullptr) return;
  // What the coins pay for and the count can still hold.
  const int32_t max = price > 0 ? std::max(0, std::min(e.Coins / price, RoomIn(*owned))) : 0;
  // With 10000 coins at a price of 900 the limit is 11, which costs 9900 and leaves 100. A purse
  // below 0 gives a limit of 0, not a negative one.
  const int32_t number = AskItemCount(d, "Buy", key, max, "You can't afford that many!!");
  AddClamped(*owned, number);
  e.Coins -= price * number;  // number <= Coins div price: no overflow
}

void SellItem(Game& g, char key, const PriceList& prices) {
  Door& d = g.door;
  if (key == '5') return d.WriteLine("You can't sell your HeadQuarters!!");
  if (key == '6') {
    d.WriteLine("NOTE:  You cannot sell Regions, only drop them...");
    return DropRegions(g);
  }
  if (key == '7') return d.WriteLine("Sorry...No one wants Covert Agents!");
  EmpireRecord& e = g.CurrentEmpire();
  int32_t* owned = CountField(e, key);
  if (owned == nullptr) return;
  // A quarter of the visit's price, cut to a whole number: 1403 pays 350. RunSellMenu shows the
  // same quotient, so the two must change together.
  const int32_t price = prices[static_cast<size_t>(ItemIndex(key))] / 4;
  // No more than the coins the purse can still hold pay for.
  const int32_t max = price > 0 ? std::min(*owned, RoomIn(e.Coins) / price) : *owned;
  const int32_t number = AskItemCount(d, "Sell", key, max, "You don't have that many!!");
  *owned -= number;
  // The product is formed in 64 bits, before the clamped addition.
  AddClamped(e.Coins, static_cast<int64_t>(price) * number);
}

void RunSellMenu(Game& g, PriceList prices) {
  Door& d = g.door;
  for (;;) {
    const EmpireRecord& e = g.CurrentEmpire();
    WriteMenuHead(d);
    if (!d.KeyWaiting()) DrawPlainRow(d, 'B', "Buy");
    for (char key = '1'; key <= '9'; ++key) {
      // A key typed ahead skips the remaining rows, so a quick player need not wait for the table.
      if (d.KeyWaiting()) continue;
      int32_t price = 0;
      // HeadQuarters, regions and agents show a price of 0 because SellItem does not sell them.
      if (key != '5' && key != '6' && key != '7') price = prices[static_cast<size_t>(ItemIndex(key))] / 4;
      DrawPricedRow(d, key, price, SpendingItemOwned(e, key));
    }
    d.WriteDivider(45, 9);
    WriteCoinsAndTurns(g);
    const char key = ReadMenuKey(d, "123456789B");
    d.SetColour(15);
    if (key == 'B') {
      d.WriteLine("Buy");
      d.SetColour(7);
      return;
    }
    d.WriteLine(SpendingItemLabel(key));
    d.SetColour(7);
    SellItem(g, key, prices);
    d.SetColour(7);
  }
}

// Takes the land that left the pool during the visit from the remembered count. With 50 remembered
// and a pool of 200, buying 30 leaves 170 and settles at 20; buying 80 would give -30 and settles
// at 0; dropping 10 settles at 60.
void SettleLandFloor(GameData& data, LandFloor& floor) {
  if (!floor.Active) return;
  const int64_t left_pool = static_cast<int64_t>(floor.PoolAtEntry) - data.MarketLand;
  const int64_t market = static_cast<int64_t>(floor.Remembered) - left_pool;
  data.MarketLand = market < 0 ? 0 : ClampToInt32(market);
  // Clearing Active makes a second call do nothing, so an early settlement inside the visit is not
  // repeated at its end.
  floor = {};
}

void RunSpendingMenu(Game& g) {
  Door& d = g.door;
  const PriceList prices = RollPrices(g);
  LandFloor floor;

  // The land floor: while the empire and the market hold fewer than 300
  // regions between them, the market is topped up for this visit.
  {
    const EmpireRecord& e = g.CurrentEmpire();
    const int32_t total = TotalRegions(e);
    if (static_cast<int64_t>(total) + g.rec.Data.MarketLand < 300) {
      floor.Active = true;
      // The real count must be kept before MarketLand is overwritten below. An empire of 100
      // regions gets a pool of 200, so that the two make 300.
      floor.Remembered = g.rec.Data.MarketLand;
      // A damaged record's region count far below 0 tops up no further
      // than the 32-bit range.
      floor.PoolAtEntry = ClampToInt32(300 - static_cast<int64_t>(total));
      g.rec.Data.MarketLand = floor.PoolAtEntry;
    }
  }

  for (;;) {
    const EmpireRecord& e = g.CurrentEmpire();
    WriteMenuHead(d);
    if (!d.KeyWaiting()) DrawPlainRow(d, '*', "System Menu");
    if (!d.KeyWaiting()) DrawPlainRow(d, 'S', "Sell");
    for (char key = '1'; key <= '9'; ++key) {
      if (d.KeyWaiting()) continue;
      DrawPricedRow(d, key, prices[static_cast<size_t>(ItemIndex(key))], SpendingItemOwned(e, key));
    }
    if (!d.KeyWaiting()) DrawPlainRow(d, '0', "Done");
    d.WriteDivider(45, 9);
    WriteCoinsAndTurns(g);
    char key = ReadMenuKey(d, "\r0*123456789S");
    // Done and Enter share one way out, so both reach the settlement below the loop.
    if (key == '0') key = kEnterKey;
    d.SetColour(15);
    if (key == kEnterKey) {
      d.WriteLine("Quit");
      d.SetColour(7);
      break;
    }
    if (key == '*') {
      d.WriteLine("System Menu");
      d.SetColour(7);
      // The system menu gets the floor itself, not a copy, so that a settlement made there also
      // counts here. Without a screen set, the key only redraws the menu.
      if (g.Screens.SystemMenu) g.Screens.SystemMenu(g, &floor);
    } else if (key == 'S') {
      d.WriteLine("Sell Menu");
      d.SetColour(7);
      RunSellMenu(g, prices);
    } else {
      d.WriteLine(SpendingItemLabel(key));
      d.SetColour(7);
      BuyItem(g, key, prices);
    }
    d.SetColour(7);
  }

  // Does nothing when no top-up was made or it has been settled already.
  SettleLandFloor(g.rec.Data, floor);
  d.NewLine();
}

}  // namespace cts
