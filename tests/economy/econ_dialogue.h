// A game on a scripted console, keyboard, clock, random source and caller's
// line, in a temporary game directory, for dialogue tests of the spending
// menu, the bank and the trading market.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/context.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/line/line.h"
#include "platform/random.h"
#include "tests/support/scratch_dir.h"

namespace cts::econ_test {

// Keys the caller types, handed over one at a time: a key is only "waiting"
// once the game has begun to wait for it (the clock moved since the last
// key), so menus that skip their rows while a key is typed ahead still draw
// them. Ahead() makes every key count as typed ahead.
class PacedKeyboard final : public Keyboard {
 public:
  explicit PacedKeyboard(Clock& clock) : clock_(clock) {}
  void Push(std::string_view keys) {
    for (char c : keys) keys_.push_back(static_cast<uint8_t>(c));
  }
  void Ahead() { ahead_ = true; }
  bool KeyPressed() override {
    return !keys_.empty() && (ahead_ || clock_.MonotonicMs() > last_read_ms_);
  }
  uint8_t ReadKey() override {
    if (keys_.empty()) return 0;
    const uint8_t k = keys_.front();
    keys_.pop_front();
    last_read_ms_ = clock_.MonotonicMs();
    return k;
  }
  size_t Left() const { return keys_.size(); }

 private:
  Clock& clock_;
  std::deque<uint8_t> keys_;
  int64_t last_read_ms_ = 0;
  bool ahead_ = false;
};

class EconDialogue : public ::testing::Test {
 protected:
  EconDialogue() : dir_(scratch_.Path()), keys(clock), g(Platform{console, keys, clock, rng}, dir_) {
    g.door_settings.AnsiEnabled = false;
    g.door_settings.SpecialEffects = false;
    g.door.SetLineOpener([this](const LineSpec&, std::string*) {
      auto l = std::make_unique<ScriptedLine>();
      line = l.get();
      return l;
    });
    g.door.AssignDoor(1, 2400);
    g.door.OpenForOutput();
    g.Today = 12000.0;
    g.rec.Data.BankInterest = 10;
    g.rec.Data.TurnsPerDay = 5;
    g.rec.Data.MarketLand = 1000;
    g.CurrentLetter = 'A';
    NewEmpire('A', 1, "Avalon");
  }
  // Every test types exactly the keys its dialogue reads.
  void TearDown() override { EXPECT_EQ(keys.Left(), 0u) << "keys left unread"; }

  // The values of a freshly founded empire in slot letter.
  EmpireRecord& NewEmpire(char letter, int32_t id, const std::string& name) {
    EmpireRecord& e = g.rec.Empire(letter);
    e = EmpireRecord{};
    e.PlayerName = "PLAYER " + name;
    e.EmpireName = name;
    e.EmpireId = id;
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

  // Everything the caller received since the last call.
  std::string Sent() { return line->TakeSent(); }

  std::filesystem::path File(const std::string& name) const { return dir_ / name; }
  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(File(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> ReadBytes(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

 private:
  test::ScratchDir scratch_{"cts_econ"};
  std::filesystem::path dir_;

 protected:
  LocalConsole console;
  ScriptedClock clock;
  ScriptedRandom rng;
  PacedKeyboard keys;
  Game g;
  ScriptedLine* line = nullptr;
};

// Runs f and returns the exit code it ended the program with (-1: no end).
template <typename F>
int ExitCodeOf(F&& f) {
  try {
    f();
  } catch (const ProgramExit& e) {
    return e.code;
  }
  return -1;
}

// How often needle occurs in hay.
inline int Count(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

}  // namespace cts::econ_test
