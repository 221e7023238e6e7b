// The dialogue game of tests/support with the economy's settings and the
// caller's empire Avalon ('A') as a freshly founded one, for dialogue tests
// of the spending menu, the bank and the trading market.
#pragma once

#include <cstdint>
#include <string>

#include "game/context.h"
#include "tests/support/dialogue_fixture.h"

namespace cts::econ_test {

class EconDialogue : public test::DialogueTest {
 protected:
  EconDialogue() : DialogueTest("cts_econ") {
    g.Today = 12000.0;
    g.rec.Data.BankInterest = 10;
    g.rec.Data.TurnsPerDay = 5;
    g.rec.Data.MarketLand = 1000;
    g.CurrentLetter = 'A';
    NewEmpire('A', 1, "Avalon");
  }
  // The values of a freshly founded empire in slot letter.
  EmpireRecord& NewEmpire(char letter, int32_t id, const std::string& name) {
    EmpireRecord& e = NamedEmpire(letter, id, name);
    e.TaxRate = 15;
    e.Population = 100;
    e.Food = 30000;
    e.Soldiers = 50;
    e.Commanders = 2;
    e.Morale = 100;
    e.PopularSupport = 100;
    e.MountainRegions = 2;
    e.UnitPrice = {1000, 15000, 1400, 2000, 6000, 18000};
    e.IndustryShare = {20, 20, 20, 20, 20};
    e.Year = -20;
    e.TurnsLeft = 5;
    e.LastPlayDay = g.Today - 1.0;
    return e;
  }
  EmpireRecord& Me() { return g.CurrentEmpire(); }

  // The relation empire a has to empire b; SetRel gives it to both sides.
  int16_t Rel(char a, char b) { return g.rec.Empire(a).Relation[LetterSlot(b)]; }
  void SetRel(char a, char b, int16_t code) {
    g.rec.Empire(a).Relation[LetterSlot(b)] = code;
    g.rec.Empire(b).Relation[LetterSlot(a)] = code;
  }
};

using test::Count;
using test::ExitCodeOf;

}  // namespace cts::econ_test
