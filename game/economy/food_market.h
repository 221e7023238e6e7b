// The food market shared by all empires, and the feeding of the people and
// the armed forces that follows it in every turn.
#pragma once

#include <cstdint>

namespace cts {

struct Game;

// The market's prices, set by how much food the empire and the market hold
// together.
struct FoodPrices {
  int32_t Selling = 0;  // what the market asks per megaton
  int32_t Buying = 0;   // what the market pays per megaton (one less)
};

// The price ladder for x = the empire's food div 10 + the market's stock.
// x of exactly 500000 takes the rung of 250000 to 499999.
FoodPrices FoodPricesFor(int64_t x);

// The market and the feeding step for the current empire; passes repeat
// while the player chooses to reconsider the feeding.
void RunFoodMarket(Game& g);

}  // namespace cts
