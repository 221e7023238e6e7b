// The economy's dialogue game with readers of the investments file.
#pragma once

#include <cstdint>
#include <vector>

#include "game/economy/investments.h"
#include "tests/economy/econ_dialogue.h"

namespace cts::econ_test {

class InvestmentDialogue : public EconDialogue {
 protected:
  // An investment of 1000 coins by the empire id in slot letter.
  static InvestmentRecord Record(int32_t id, char letter, int32_t payback, double due) {
    InvestmentRecord r;
    r.OwnerId = id;
    r.OwnerLetter = static_cast<uint8_t>(letter);
    r.Amount = 1000;
    r.Payback = payback;
    r.DueTime = due;
    return r;
  }
  std::vector<InvestmentRecord> OnDisk() { return DecodeInvestmentFile(ReadBytes("INVEST.CT")); }
};

}  // namespace cts::econ_test
