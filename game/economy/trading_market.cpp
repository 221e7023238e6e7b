/*
 * Lets the current empire offer goods, set its prices and buy from other empires. Goods on offer
 * are held in MarketStock, apart from the owned count, so a sale draws on the seller's stock alone
 * and pays into its Bank, while the buyer pays from Coins. Offers and prices change only the
 * record in memory here; a purchase touches two empires and is committed at once.
 */
#include "game/economy/trading_market.h"

#include <algorithm>
#include <array>
#include <string>

#include "game/context.h"
#include "game/economy/menu_text.h"
#include "game/files/game_files.h"
#include "game/rules/economy_math.h"
#include "game/screens/status.h"

namespace cts {

namespace {

// Keys '5' and '6' mean Food and Coins here, not HeadQuarters and Regions as in the spending menu,
// so the two label tables cannot be shared.
constexpr std::array<std::string_view, 9> kLabels = {
    "Soldiers", "Jets", "MissileBases", "Commanders", "Food", "Coins", "Agents", "Tanks", "Carriers"};

// Leaves out '6', Coins: MarketOwnedField gives null for it, and DrawItemRows uses the pointer
// unchecked.
constexpr std::string_view kItemKeys = "12345789";

void DrawItemRows(Game& g) {
  Door& d = g.door;
  EmpireRecord& e = g.CurrentEmpire();
  for (char key : kItemKeys) {
    if (d.KeyWaiting()) continue;
    const size_t i = static_cast<size_t>(ItemIndex(key));
    d.SetColour(6);
    d.Write("(");
    d.SetColour(14);
    d.Write(key);
    d.SetColour(6);
    d.Write(") ");
    d.SetColour(7);
    d.Write(PadTo(kLabels[i], 20));
    d.SetColour(15);
    d.Write(RightAligned(e.MarketPrice[i], 7) + "       ");
    d.SetColour(11);
    d.Write(RightAligned(*MarketOwnedField(e, key), 10));
    d.SetColour(14);
    d.Write(RightAligned(e.MarketStock[i], 10));
    d.NewLine();
  }
}

// Puts part of the holdings on the market, or takes some back.
void ChangeOffer(Game& g, char key) {
  Door& d = g.door;
  EmpireRecord& e = g.CurrentEmpire();
  const size_t i = static_cast<size_t>(ItemIndex(key));
  int32_t* owned = MarketOwnedField(e, key);
  // The new amount replaces the old offer and is not added to it. With 300 owned and 200 on offer
  // the total is 500; entering 120 leaves 380 owned and 120 for sale.
  const int32_t total = ClampToInt32(static_cast<int64_t>(*owned) + e.MarketStock[i]);
  d.Write("Enter new amount of " + d.Highlight(kLabels[i]) + " for sale." + d.MaxHint(total, 0));
  const int32_t amount = d.ReadNumber(e.MarketStock[i]);
  if (amount > total) return;  // the old offer stands
  *owned = total - amount;
  e.MarketStock[i] = amount;
}

void BuyFromSeller(Game& g, char key) {
  Door& d = g.door;
  const char seller_letter = ChooseTarget(g, false, key);
  if (seller_letter == kEnterKey) return;
  const size_t i = static_cast<size_t>(ItemIndex(key));
  EmpireRecord& seller = g.rec.Empire(seller_letter);
  EmpireRecord& buyer = g.CurrentEmpire();
  if (seller.MarketStock[i] <= 0) {
    d.WriteLine("He is not selling!");
    return;
  }
  const int32_t price = seller.MarketPrice[i];
  d.SetColour(14);
  d.Write(seller.EmpireName);
  d.SetColour(7);
  d.Write(" is selling ");
  d.Write(kLabels[i]);
  d.Write(" for ");
  d.SetColour(14);
  d.WriteNumber(price);
  d.NewLine();
  int32_t max = seller.MarketStock[i];
  // Compared in 64 bits, since stock times price can pass the 32-bit range. A stock of 100 at 30
  // needs 3000 coins; a buyer with 1000 can take 33. At a price of 0 coins set no limit, and the
  // division is not reached.
  if (price > 0 && static_cast<int64_t>(buyer.Coins) < static_cast<int64_t>(max) * price) {
    max = buyer.Coins / price;
  }
  // No more than the buyer's count and the seller's account can still hold.
  max = std::min(max, RoomIn(*MarketOwnedField(buyer, key)));
  // Without this limit the clamped addition to a nearly full Bank would cut the payment while the
  // goods still left.
  if (price > 0) max = std::min(max, RoomIn(seller.Bank) / price);
  d.SetColour(7);
  d.Write("Buy how many ");
  d.SetColour(14);
  d.Write(kLabels[i]);
  d.SetColour(7);
  d.Write("? " + d.MaxHint(max, 0));
  int32_t number = d.ReadNumber(0);
  // Asking for too many buys nothing, but the code runs on and reports 0 bought.
  if (number > max) number = 0;
  const int64_t cost = static_cast<int64_t>(number) * price;
  // Both sides of the deal must be changed before the commit, or the disk could hold goods without
  // their payment. For 33 at 30 the buyer pays 990 and the stock of 100 falls to 67.
  AddClamped(buyer.Coins, -cost);
  AddClamped(seller.Bank, cost);
  seller.MarketStock[i] -= number;
  int32_t* owned = MarketOwnedField(buyer, key);
  AddClamped(*owned, number);
  CommitAction(g);  // the deal with the seller is on disk before the caller is told
  d.SetColour(14);
  d.WriteNumber(number);
  d.SetColour(7);
  d.Write(" ");
  d.Write(kLabels[i]);
  d.WriteLine(" bought.");
}

void ChangePrice(Game& g, char key) {
  Door& d = g.door;
  EmpireRecord& e = g.CurrentEmpire();
  const size_t i = static_cast<size_t>(ItemIndex(key));
  d.Write("Set new " + d.Highlight(kLabels[i]) + " price: " + d.MaxHint(e.MarketPrice[i], 1));
  // The price belongs to the item, not to one offer, so it also applies to goods already for sale.
  e.MarketPrice[i] = d.ReadNumber(e.MarketPrice[i]);
}

}  // namespace

std::string_view MarketItemLabel(char key) {
  if (key < '1' || key > '9') return "";
  return kLabels[static_cast<size_t>(ItemIndex(key))];
}

// The pointer leads into the record itself, so writing through it changes the empire's holdings.
// Callers here use it unchecked and must pass one of kItemKeys.
int32_t* MarketOwnedField(EmpireRecord& e, char key) {
  // Coins are what the market is paid in, not one of its goods.
  if (key < ItemSoldiers || key > ItemCarriers || key == ItemCoins) return nullptr;
  return &EmpireGoods(e, key);
}

void RunTradingMarket(Game& g) {
  Door& d = g.door;
  for (;;) {
    d.WriteLine("Trading Market");
    d.WriteLine("Key Name               Your Prices    Amount Owned   For Sale");
    d.WriteDivider(60, 12);
    DrawItemRows(g);
    d.WriteDivider(60, 12);
    d.Write("Your Choice? ");
    const char key = d.GetChoice("\r123456789", kEnterKey);
    if (key == kEnterKey) {
      d.NewLine();
      return;
    }
    // Must come before the actions below, which would otherwise use the null pointer that Coins
    // gives.
    if (key == ItemCoins) {
      d.NewLine();
      d.ShowRawFile(g.File("SPECIAL.ANS"));
      d.NewLine();
      continue;
    }
    d.SetColour(15);
    d.NewLine();
    d.WriteLine(MarketItemLabel(key));
    d.Write(d.BracketHint("A", "dd/Take from Market, ") + d.BracketHint("B", "uy from Market, or ") +
            d.BracketHint("C", "hange Prices?"));
    const char action = d.GetChoice("\rABC", kEnterKey);
    d.SetColour(15);
    switch (action) {
      case 'A':
        d.WriteLine(" Add/Remove");
        d.SetColour(7);
        ChangeOffer(g, key);
        break;
      case 'B':
        d.WriteLine(" Buy");
        d.SetColour(7);
        BuyFromSeller(g, key);
        break;
      case 'C':
        d.WriteLine(" Change");
        d.SetColour(7);
        ChangePrice(g, key);
        break;
      // Enter at this question changes nothing and leads back to the table.
      default:
        d.NewLine();
        break;
    }
    d.SetColour(7);
  }
}

}  // namespace cts
