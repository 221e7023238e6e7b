// A game for dialogue tests of the turn's phases: scripted keys from the
// caller's line, scripted random draws, a clock that never waits, and the
// caller's empire 'A' set up as a newly founded empire.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "game/context.h"
#include "platform/line.h"

namespace cts::testing {

// The values of a newly founded empire.
inline void MakeNewEmpire(EmpireRecord& e) {
  e = EmpireRecord{};
  e.PlayerName = "TEST PLAYER";
  e.EmpireName = "Testland";
  e.EmpireId = 1;
  e.TaxRate = 15;
  e.Population = 100;
  e.Coins = 0;
  e.Bank = 0;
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
}

class TurnTestGame {
 public:
  explicit TurnTestGame(bool ansi = false) : g(Platform{console, keys, clock, rng}) {
    g.door_settings.AnsiEnabled = ansi;
    g.door_settings.SpecialEffects = false;
    g.door.SetLineOpener([this](uint16_t, uint16_t, std::string*) {
      auto l = std::make_unique<ScriptedLine>();
      line = l.get();
      return std::unique_ptr<CallerLine>(std::move(l));
    });
    g.door.AssignDoor(1, 2400);
    g.door.OpenForOutput();
    g.CurrentLetter = 'A';
    MakeNewEmpire(g.CurrentEmpire());
    GameData& d = g.rec.Data;
    d.TurnsPerDay = 5;
    d.ProtectionTurns = 20;
    d.BankInterest = 10;
    d.PlanetaryTax = 50;
    d.MarketFood = 100000;
  }

  EmpireRecord& Empire() { return g.CurrentEmpire(); }
  // What the caller types next.
  void Type(std::string_view keys_typed) { line->Type(keys_typed); }
  // Everything sent to the caller since the last call, with each CR LF
  // shown as "\n".
  std::string Screen() {
    std::string raw = line->TakeSent();
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
        out += '\n';
        ++i;
      } else {
        out += raw[i];
      }
    }
    return out;
  }

  LocalConsole console;
  ScriptedKeyboard keys;
  ScriptedClock clock;
  ScriptedRandom rng;
  ScriptedLine* line = nullptr;
  Game g;
};

}  // namespace cts::testing
