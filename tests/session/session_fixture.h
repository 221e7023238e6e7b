// A game in a temporary directory, with a caller on a scripted line and the
// sysop on a scripted keyboard. Keys of both sides come from one script, in
// the order the test gives them, so that the sysop and the caller can take
// turns (the door reads the local keyboard first whenever it has a key).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file.h"
#include "game/context.h"
#include "game/files/game_files.h"
#include "game/session/turn_sequence.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/line/line.h"
#include "platform/random.h"
#include "tests/support/divider.h"
#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"

namespace cts::test {

// The keys of a call, each from one side, in order. A pause in the script
// makes both sides look idle for a number of polls.
class KeyScript {
 public:
  void Local(std::string_view bytes) { Add(Kind::Local, bytes); }
  void Remote(std::string_view bytes) { Add(Kind::Remote, bytes); }
  void LocalExtended(uint8_t scan_code) {
    events_.push_back({Kind::Local, 0, 0});
    events_.push_back({Kind::Local, scan_code, 0});
  }
  // Nothing arrives for this many polls of either side.
  void Idle(int polls) { events_.push_back({Kind::Idle, 0, polls}); }
  bool Empty() const { return events_.empty(); }

  bool Waiting(bool remote) {
    if (events_.empty()) return false;
    Event& e = events_.front();
    if (e.kind == Kind::Idle) {
      if (--e.polls <= 0) events_.pop_front();
      return false;
    }
    return (e.kind == Kind::Remote) == remote;
  }
  uint8_t Take() {
    if (events_.empty()) return 0;
    uint8_t b = events_.front().byte;
    events_.pop_front();
    return b;
  }

 private:
  enum class Kind { Local, Remote, Idle };
  struct Event {
    Kind kind;
    uint8_t byte;
    int polls;
  };
  void Add(Kind k, std::string_view bytes) {
    for (char c : bytes) events_.push_back({k, static_cast<uint8_t>(c), 0});
  }
  std::deque<Event> events_;
};

class ScriptKeyboard final : public Keyboard {
 public:
  explicit ScriptKeyboard(KeyScript& s) : s_(s) {}
  bool KeyPressed() override { return s_.Waiting(false); }
  uint8_t ReadKey() override { return s_.Take(); }

 private:
  KeyScript& s_;
};

class ScriptLine final : public CallerLine {
 public:
  ScriptLine(KeyScript& s, std::string& sent, std::function<void()>* on_poll = nullptr)
      : s_(s), sent_(sent), on_poll_(on_poll) {}
  bool CharWaiting() override {
    if (on_poll_ && *on_poll_) (*on_poll_)();
    return s_.Waiting(true);
  }
  uint8_t ReadChar() override { return s_.Take(); }
  void WriteChar(uint8_t byte) override { sent_.push_back(static_cast<char>(byte)); }
  bool CarrierDetect() override { return true; }
  void HangUp() override {}
  void Close() override {}

 private:
  KeyScript& s_;
  std::string& sent_;
  std::function<void()>* on_poll_;
};

inline std::string ReadFileBytes(const std::filesystem::path& p) { return ReadText(p); }

inline void WriteFileBytes(const std::filesystem::path& p, std::string_view bytes) { WriteText(p, bytes); }

// Runs the statement and expects it to end the program with the code.
#define EXPECT_PROGRAM_EXIT(statement, expected_code)                      \
  do {                                                                     \
    bool ended_ = false;                                                   \
    try {                                                                  \
      statement;                                                           \
    } catch (const ::cts::ProgramExit& e_) {                               \
      ended_ = true;                                                       \
      EXPECT_EQ(e_.code, expected_code);                                   \
    }                                                                      \
    EXPECT_TRUE(ended_) << "the program did not end";                      \
  } while (0)

// An empire owned by a player, founded in g's slot letter as joining
// founds it.
inline EmpireRecord& FoundEmpire(Game& g, char letter, const std::string& player, const std::string& name) {
  EmpireRecord& e = g.rec.Empire(letter);
  InitEmpireRecord(g, e);
  e.PlayerName = player;
  e.EmpireName = name;
  e.EmpireId = g.rec.Data.NextEmpireId++;
  return e;
}

class SessionTest : public ::testing::Test {
 protected:
  // 31 December 2026, 10:00 in the morning.
  static constexpr WallTime kStart{2026, 12, 31, 4, 10, 0, 0, 0};

  SessionTest() {
    dir_ = scratch_.Path();
    NewCall("JOHN SMITH");
    Game& g = *game_;
    GameData& d = g.rec.Data;
    d.StartDate = DateTime7{2026, 12, 1, 2, 0, 0, 0};
    d.TurnsPerDay = 5;
    d.ProtectionTurns = 20;
    d.LandPerDay = 200;
    d.MarketLand = 0;
    d.MarketFood = 1000000;
    d.RoyalTreasury = 100000;
    d.BankInterest = 10;
    d.PlanetaryTax = 50;
    d.DaysBetweenTurns = 1;
    d.NextEmpireId = 1;
    d.PlanetaryPlay = 0;
    d.LastMaintenanceDay = g.Today;
    for (auto& e : g.rec.Empires) InitEmpireRecord(g, e);
  }

  // A fresh run of the program for a caller, at the clock's time, on the
  // same game directory: nothing is in memory but what it reads.
  void NewCall(const std::string& user) {
    game_ = std::make_unique<Game>(Platform{console_, keyboard_, clock_, random_}, dir_);
    Game& g = *game_;
    g.faults = &faults_;
    g.door_settings.UserName = user;
    g.door_settings.AnsiEnabled = false;
    g.door_settings.SpecialEffects = false;
    g.door_settings.ComPort = 1;
    g.door_settings.BaudRate = 2400;
    g.door_settings.MinutesLeft = 60;
    g.door.SetLineOpener([this](const LineSpec&) -> std::unique_ptr<CallerLine> {
      return std::make_unique<ScriptLine>(keys_, sent_, &on_poll_);
    });
    g.door.AssignDoor(1, 2400);
    g.door.OpenForOutput();
    TakeToday(g);
  }

  static double TodayNumber() {
    return DayNumber(DateTime7{static_cast<int16_t>(kStart.Year), static_cast<int16_t>(kStart.Month),
                               static_cast<int16_t>(kStart.Day), static_cast<int16_t>(kStart.DayOfWeek),
                               static_cast<int16_t>(kStart.Hour), static_cast<int16_t>(kStart.Minute),
                               0});
  }

  Game& g() { return *game_; }

  // An empire owned by a player, founded as joining founds it.
  EmpireRecord& Found(char letter, const std::string& player, const std::string& name) {
    return FoundEmpire(g(), letter, player, name);
  }
  // The same in the first slot nobody holds; nullptr when every slot is held.
  EmpireRecord* FoundInFreeSlot(const std::string& player, const std::string& name) {
    for (size_t i = 0; i < g().rec.Empires.size(); ++i)
      if (g().rec.Empires[i].PlayerName.empty()) return &Found(static_cast<char>('A' + i), player, name);
    return nullptr;
  }

  // Everything sent to the caller since the last call.
  std::string Sent() {
    std::string s;
    s.swap(sent_);
    return s;
  }

  std::filesystem::path File(const char* name) { return dir_ / name; }

  // The caller's empire Avalon in slot A, rich enough that Enter takes every
  // phase's default and no phase finds anything unpaid or unfed (or asks to
  // reconsider).
  EmpireRecord& FoundRichCaller() {
    EmpireRecord& e = Found('A', "JOHN SMITH", "Avalon");
    e.Coins = 10000000;
    e.Food = 10000000;
    g().CurrentLetter = 'A';
    return e;
  }

  // The caller presses Enter this many times, typed ahead.
  void PressEnter(int times) {
    for (int i = 0; i < times; ++i) keys_.Remote("\r");
  }

  static constexpr std::string_view kContinue = "Do you wish to continue? (Y/n) ";

  // Runs then() each time what the caller has received ends with text (it is
  // looked at whenever the door looks for a key from the caller).
  void WhenSentEndsWith(std::string_view text, std::function<void()> then) {
    on_poll_ = [this, text = std::string(text), then = std::move(then), checked = size_t{0}]() mutable {
      if (sent_.size() == checked || sent_.size() < text.size()) return;
      checked = sent_.size();
      if (sent_.compare(sent_.size() - text.size(), text.size(), text) == 0) then();
    };
  }

  // The caller answers No at the nth "Do you wish to continue?", dropping
  // the keys typed ahead.
  void NoAtContinue(int nth = 1) {
    WhenSentEndsWith(kContinue, [this, nth, asked = 0]() mutable {
      if (++asked != nth) return;
      keys_ = KeyScript();
      keys_.Remote("n");
    });
  }

  // Plays the visit, answering Enter everywhere and No at the first
  // "Do you wish to continue?"; gives what the caller received.
  std::string PlayOneTurnOfAVisit() {
    NoAtContinue();
    PressEnter(2000);
    PlayTurns(g());
    on_poll_ = nullptr;
    return Sent();
  }

  // Each text is found after the one before it.
  static void ExpectInOrder(const std::string& out, const std::vector<std::string_view>& texts) {
    size_t at = 0;
    for (std::string_view t : texts) {
      const size_t found = out.find(t, at);
      ASSERT_NE(found, std::string::npos) << "\"" << t << "\" not found after position " << at
                                          << " of:\n" << out;
      at = found + t.size();
    }
  }

  LocalConsole console_;
  KeyScript keys_;
  ScriptKeyboard keyboard_{keys_};
  ScriptedClock clock_{kStart};
  ScriptedRandom random_;
  std::string sent_;
  // Run whenever the door looks for a key from the caller.
  std::function<void()> on_poll_;
  ScratchDir scratch_{"cts_session"};
  std::filesystem::path dir_;
  FaultPlan faults_;  // handed to every run of the program
  std::unique_ptr<Game> game_;
};

}  // namespace cts::test
