// A game for dialogue tests of the turn's phases: scripted keys from the
// caller's line, scripted random draws, a clock that never waits, and the
// caller's empire 'A' founded with the default settings.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "game/context.h"
#include "game/files/game_files.h"
#include "platform/line/line.h"
#include "tests/support/door_on_line.h"
#include "tests/support/scratch_dir.h"

namespace cts::testing {

class TurnTestGame {
 public:
  explicit TurnTestGame(bool ansi = false) : g(Platform{console, keys, clock, rng}, scratch.Path()) {
    g.door_settings.AnsiEnabled = ansi;
    g.door_settings.SpecialEffects = false;
    test::OpenDoorOnLine(g, line);
    GameData& d = g.rec.Data;
    d.TurnsPerDay = 5;
    d.ProtectionTurns = 20;
    d.BankInterest = 10;
    d.PlanetaryTax = 50;
    d.MarketFood = 100000;
    g.CurrentLetter = 'A';
    EmpireRecord& e = g.CurrentEmpire();
    InitEmpireRecord(g, e);
    e.PlayerName = "TEST PLAYER";
    e.EmpireName = "Testland";
    e.EmpireId = 1;
  }

  TurnTestGame(const TurnTestGame&) = delete;
  TurnTestGame& operator=(const TurnTestGame&) = delete;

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
  test::ScratchDir scratch{"cts_turn"};  // the game directory, a fresh one for each game
  Game g;
};

}  // namespace cts::testing
