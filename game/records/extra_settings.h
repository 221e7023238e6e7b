// Game settings kept beside the record files: the bank and food-market names
// and the number of days an empire may stay away.
#pragma once

#include <cstdint>
#include <string>

namespace cts {

struct ExtraSettings {
  std::string BankName = "The Planetary Bank";
  std::string FoodMarketName = "The Planetary Food Market";
  uint8_t InactiveDays = 10;  // 0..20
};

}  // namespace cts
