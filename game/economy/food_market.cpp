/*
 * Takes the current empire through the food market and then through feeding its people and its
 * army. Prices are set once on entry and hold for the whole visit. Each deal goes into the
 * empire's record and is committed at once, but food given away comes off a local count,
 * working_food, until the player accepts the result. Reconsidering therefore restarts from the
 * record with all deals kept and the feeding undone. Only after the last pass do the remaining
 * food and the penalties reach the record and the turn's state.
 */
#include "game/economy/food_market.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "base/text.h"
#include "game/context.h"
#include "game/economy/bank.h"
#include "game/files/game_files.h"
#include "game/rules/economy_math.h"

namespace cts {

namespace {

// The outcome of one feeding question: the food given, whether it fell short
// of the need, and the shortfall and famine mark by the share of the offer
// that was given.
struct Feeding {
  int32_t Given = 0;
  bool Short = false;
  // Grows with the part of the offer held back and is added to the turn's total by RunFoodMarket.
  int64_t Shortfall = 0;
  bool Famine = false;
};

Feeding Feed(Door& d, int32_t need, int32_t working_food, const char* asker, double famine_below) {
  Feeding f;
  // With no need there is no question, and the zeroed result counts as fully fed.
  if (need <= 0) return f;
  // Food held below 0 (a damaged record) offers nothing rather than a
  // negative amount.
  const int32_t offer = std::max<int32_t>(0, std::min(need, working_food));
  d.Write(asker);
  d.Write(d.HighlightNumber(need));
  d.Write(" Megatons of food");
  d.NewLine();
  d.Write("How much will you give? ");
  d.Write(d.MaxHint(offer, 1));
  d.Write(" ");
  d.SetColour(11);
  int32_t given = d.ReadNumber(offer);
  // Too high an answer is cut to the offer here, unlike in AskFoodAmount, where it counts as 0.
  if (given > offer) given = offer;
  f.Given = given;
  // Measured against the need, so giving a whole offer that is smaller than the need still counts
  // as short.
  if (given != need) {
    f.Short = true;
    // Adding 1 to both sides keeps the division defined when the offer is 0. Giving 49 of 99 makes
    // 50 / 100 = 0.5, a shortfall of 2 (2.5 truncated), and famine for the people (below 0.65) but
    // not for the army (below 0.4).
    const double ratio = (static_cast<double>(given) + 1) / (static_cast<double>(offer) + 1);
    f.Shortfall = TruncToInt64((1 - ratio) * 5);
    if (ratio < famine_below) f.Famine = true;
  }
  d.NewLine();
  d.SetColour(7);
  return f;
}

// How much food the caller buys or sells (the verb), up to most: more than
// that is refused and counts as nothing.
int32_t AskFoodAmount(Door& d, std::string_view verb, int32_t most) {
  d.Write("How much food do you wish to " + std::string(verb) + "? ");
  d.Write(d.MaxHint(most, 0));
  d.Write(" ");
  int32_t amount = d.ReadNumber(0);
  if (amount > most) {
    d.Write("You cannot " + std::string(verb) + " that much!");
    d.NewLine();
    amount = 0;
  }
  return amount;
}

}  // namespace

// Plenty makes food cheap: an empire with 400000 and a market with 70000 give x = 110000, so
// selling is 4 and buying 3.
FoodPrices FoodPricesFor(int64_t x) {
  int32_t selling = 7;
  if (x > 500000) {
    selling = 2;
  } else if (x >= 250000) {
    selling = 3;
  } else if (x >= 100000) {
    selling = 4;
  } else if (x >= 50000) {
    selling = 5;
  }
  // Selling runs from 2 to 7, so buying stays at 1 or more and food bought and sold back in one
  // visit loses a coin per megaton.
  return FoodPrices{selling, selling - 1};
}

void RunFoodMarket(Game& g) {
  Door& d = g.door;
  EmpireRecord& e = g.CurrentEmpire();
  GameData& data = g.rec.Data;

  const FoodPrices prices =
      FoodPricesFor(static_cast<int64_t>(e.Food) / 10 + static_cast<int64_t>(data.MarketFood));

  int32_t working_food = e.Food;
  Feeding people, army;
  for (;;) {
    d.NewLine();
    // Puts back what an earlier pass of feeding took; people and army are overwritten further
    // down.
    working_food = e.Food;

    for (;;) {
      d.Write("Welcome to ");
      d.SetColour(14);
      d.Write(g.extra.FoodMarketName);
      d.SetColour(7);
      d.Write("!");
      d.NewLine();
      d.Write("We have ");
      d.Write(d.HighlightNumber(data.MarketFood));
      d.Write(" Megatons of food available today.");
      d.NewLine();
      d.Write("We are buying for ");
      d.Write(d.HighlightNumber(prices.Buying));
      d.Write(" and selling for ");
      d.Write(d.HighlightNumber(prices.Selling));
      d.Write(".");
      d.NewLine();
      d.Write("You have ");
      d.Write(d.HighlightNumber(e.Coins));
      d.Write("  Coins and ");
      d.Write(d.HighlightNumber(working_food));
      d.Write(" Megatons of food.");
      d.NewLine();
      d.NewLine();
      d.Write("Would you like to ");
      d.Write(d.Highlight("B"));
      d.Write("uy, ");
      d.Write(d.Highlight("S"));
      d.Write("ell, ");
      d.Write(d.Highlight("V"));
      d.Write("isit Bank or ");
      d.Write(d.Highlight("C"));
      d.Write("ontinue? ");

      char key = 0;
      // Other keys are ignored without redrawing the menu; Enter counts as Continue.
      for (;;) {
        key = UpperChar(static_cast<char>(d.GetKey()));
        if (key == '\r') key = 'C';
        if (key == 'B' || key == 'C' || key == 'S' || key == 'V') break;
      }
      d.SetColour(15);
      d.Write(key == 'B'   ? "Buy Food"
              : key == 'S' ? "Sell Food"
              : key == 'V' ? "Visit Bank"
                           : "Continue");
      d.SetColour(7);
      d.NewLine();

      if (key == 'C') break;
      if (key == 'B') {
        int32_t most = data.MarketFood;
        // Whole megatons only: 1000 coins at 7 buy 142.
        const int32_t affordable = e.Coins / prices.Selling;
        if (affordable < most) most = affordable;
        if (RoomIn(working_food) < most) most = RoomIn(working_food);
        const int32_t amount = AskFoodAmount(d, "buy", most);
        data.MarketFood -= amount;
        AddClamped(working_food, amount);
        e.Food = working_food;
        // Cannot pass 32 bits or the purse, because amount is at most Coins / Selling.
        e.Coins -= amount * prices.Selling;
        CommitAction(g);  // the deal is on disk before the caller is told
        d.Write(d.HighlightNumber(amount));
        d.Write(" Megatons of food bought.");
        d.NewLine();
      } else if (key == 'S') {
        // No more than the market's store and the purse can still hold.
        int32_t most = std::min(working_food, RoomIn(data.MarketFood));
        // Limits the sale so that the full payment fits in the purse.
        if (prices.Buying > 0) most = std::min(most, RoomIn(e.Coins) / prices.Buying);
        const int32_t amount = AskFoodAmount(d, "sell", most);
        AddClamped(data.MarketFood, amount);
        working_food -= amount;
        e.Food = working_food;
        AddClamped(e.Coins, static_cast<int64_t>(amount) * prices.Buying);
        CommitAction(g);  // the deal is on disk before the caller is told
        d.Write(d.HighlightNumber(amount));
        d.Write(" Megatons of food sold.");
        d.NewLine();
      } else {
        // The bank may change Coins but not Food, so working_food still matches the record on
        // return.
        RunBank(g);
      }
    }

    d.NewLine();
    d.SetColour(7);
    // Each unit of population needs 33 megatons; the product is made in 64 bits before clamping.
    const int32_t people_need = ClampToInt32(static_cast<int64_t>(e.Population) * 33);
    people = Feed(d, people_need, working_food, "Your People Need ", 0.65);
    working_food -= people.Given;
    // Soldiers on the market eat too, at 4.7 each against 1 for those in service: 100 on sale and
    // 1000 serving need 1470. The army is offered only what the people left.
    const int32_t army_need = TruncToInt32(
        static_cast<double>(e.MarketStock[static_cast<size_t>(ItemIndex(ItemSoldiers))]) * 4.7 +
        e.Soldiers);
    army = Feed(d, army_need, working_food, "Your Armed Forces Require ", 0.4);
    working_food -= army.Given;

    if (!people.Short && !army.Short) break;
    d.Write("Your actions may lead to DISASTEROUS results.");
    d.NewLine();
    d.Write("Would you like to reconsider?");
    // An answer other than Y accepts the feeding as it stands.
    if (d.AskYesNo() != 'Y') break;
  }

  e.Food = working_food;
  // Added after the loop, so that passes the player took back leave no penalty.
  AddClamped(g.Turn.PeopleShortfall, people.Shortfall);
  AddClamped(g.Turn.ArmyShortfall, army.Shortfall);
  if (people.Famine || army.Famine) g.Turn.CivilWarFlag = true;
}

}  // namespace cts
