// Two nodes on one game directory, each with a clock of its own: a call
// that goes on past an hour keeps its node lock, and a lock whose program is
// gone is taken over without the old program writing over the new records.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/files/game_files.h"
#include "game/files/node_lock.h"
#include "tests/session/session_fixture.h"
#include "tests/support/exit_code.h"
#include "tests/support/scratch_dir.h"

namespace cts::test {
namespace {

namespace fs = std::filesystem;

constexpr WallTime kTen{2026, 12, 31, 4, 10, 0, 0, 0};
constexpr WallTime kOneMinutePastEleven{2026, 12, 31, 4, 11, 1, 0, 0};

// One BBS node running the game for one caller.
struct Node {
  Node(const fs::path& dir, const std::string& user, WallTime start) : clock(start) {
    game = std::make_unique<Game>(Platform{console, keyboard, clock, random}, dir);
    Game& g = *game;
    g.door_settings.UserName = user;
    g.door_settings.AnsiEnabled = false;
    g.door_settings.SpecialEffects = false;
    g.door.SetLineOpener([this](const LineSpec&) -> std::unique_ptr<CallerLine> {
      return std::make_unique<ScriptLine>(keys, sent);
    });
    g.door.AssignDoor(1, 2400);
    g.door.OpenForOutput();
    g.Today = DayNumber(ReadClock(clock));
  }
  ~Node() { game->exits.RunAll(); }

  // The caller plays on for a number of minutes, a key every minute.
  void PlayMinutes(int minutes) {
    for (int i = 0; i < minutes; ++i) {
      clock.AdvanceMs(60 * 1000);
      keys.Idle(2 * Door::kKeyPolls / 1000);  // the door waits for this key a little
      keys.Remote("x");
      game->door.GetKey();
    }
  }

  LocalConsole console;
  KeyScript keys;
  ScriptKeyboard keyboard{keys};
  ScriptedClock clock;
  ScriptedRandom random;
  std::string sent;
  std::unique_ptr<Game> game;
};

class LongCallTest : public ::testing::Test {
 protected:
  // The game as the first node loads it: one empire, Avalon.
  void StartGame(Node& n) {
    Game& g = *n.game;
    GameData& d = g.rec.Data;
    d.TurnsPerDay = 5;
    d.DaysBetweenTurns = 1;
    d.NextEmpireId = 1;
    d.LastMaintenanceDay = g.Today;
    for (auto& e : g.rec.Empires) InitEmpireRecord(g, e);
    FoundEmpire(g, 'A', "JOHN SMITH", "Avalon");
    SaveGameFiles(g);
  }
  std::string EmpireNameOnDisk(Node& reader, char letter) {
    LoadGameFiles(*reader.game);
    return reader.game->rec.Empire(letter).EmpireName;
  }
  fs::path Lock() const { return dir_ / "INUSE.FLG"; }

  ScratchDir scratch_{"cts_long_call"};
  const fs::path dir_ = scratch_.Path();
};

TEST_F(LongCallTest, ACallPastAnHourKeepsItsLock) {
  Node first(dir_, "JOHN SMITH", kTen);
  ClaimNodeLock(*first.game);
  StartGame(first);
  first.PlayMinutes(61);
  // The lock's time moved on with the call.
  EXPECT_EQ(ReadFileBytes(Lock()).substr(0, 17), FormatLockTime(DayNumber(ReadClock(first.clock))));

  Node second(dir_, "DAVE JONES", kOneMinutePastEleven);
  second.keys.Remote("x");  // for the refusal's pause
  EXPECT_EQ(ExitCodeOf([&] { ClaimNodeLock(*second.game); }), 0);
  EXPECT_NE(second.sent.find(std::string(kNodeLockRefusal) + "\r\n"),
            std::string::npos);

  // The first caller saves and leaves as usual; the lock goes with it.
  SaveGameFiles(*first.game);
  first.game->exits.RunAll();
  EXPECT_FALSE(fs::exists(Lock()));
}

TEST_F(LongCallTest, ALockWhoseProgramIsGoneIsTakenOverAndNotWrittenOver) {
  Node first(dir_, "JOHN SMITH", kTen);
  ClaimNodeLock(*first.game);
  StartGame(first);
  // The first node's program stops (no key waits, no saves) for an hour.

  Node second(dir_, "DAVE JONES", kOneMinutePastEleven);
  ClaimNodeLock(*second.game);
  LoadGameFiles(*second.game);
  FoundEmpire(*second.game, 'B', "DAVE JONES", "Daveland");
  SaveGameFiles(*second.game);

  // The first node comes back to life: its save is refused, and its caller
  // is told why.
  first.clock.Set(kOneMinutePastEleven);
  first.game->rec.Empire('A').Coins = 999;
  EXPECT_EQ(ExitCodeOf([&] { SaveGameFiles(*first.game); }), 0);
  EXPECT_NE(first.sent.find("Another node has taken this game over"), std::string::npos);
  EXPECT_EQ(EmpireNameOnDisk(second, 'B'), "Daveland");
  EXPECT_EQ(second.game->rec.Empire('A').Coins, 0) << "the first node wrote its records";

  // Its exit leaves the second node's lock alone; the second's own exit
  // removes it.
  first.game->exits.RunAll();
  EXPECT_NE(ReadFileBytes(Lock()).find("\r\nDAVE JONES\r\n"), std::string::npos);
  second.game->exits.RunAll();
  EXPECT_FALSE(fs::exists(Lock()));
}

TEST_F(LongCallTest, ATakenOverLockEndsTheWaitForAKey) {
  Node first(dir_, "JOHN SMITH", kTen);
  ClaimNodeLock(*first.game);
  StartGame(first);

  Node second(dir_, "DAVE JONES", kOneMinutePastEleven);
  ClaimNodeLock(*second.game);
  const std::string seconds_lock = ReadFileBytes(Lock());

  first.clock.Set(kOneMinutePastEleven);
  EXPECT_EQ(ExitCodeOf([&] { first.PlayMinutes(1); }), 0);
  EXPECT_NE(first.sent.find("Another node has taken this game over"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(Lock()), seconds_lock);
}

TEST_F(LongCallTest, ALockTheSysopDeletedIsWrittenAgainAndTheCallGoesOn) {
  Node first(dir_, "JOHN SMITH", kTen);
  ClaimNodeLock(*first.game);
  StartGame(first);
  fs::remove(Lock());

  EXPECT_EQ(ExitCodeOf([&] { first.PlayMinutes(2); }), -1);
  EXPECT_EQ(ReadFileBytes(Lock()).substr(0, 17), FormatLockTime(DayNumber(ReadClock(first.clock))));
  fs::remove(Lock());
  first.game->rec.Empire('A').Coins = 999;
  EXPECT_EQ(ExitCodeOf([&] { SaveGameFiles(*first.game); }), -1);
  EXPECT_EQ(first.sent.find("Another node has taken this game over"), std::string::npos);

  Node reader(dir_, "DAVE JONES", kTen);
  LoadGameFiles(*reader.game);
  EXPECT_EQ(reader.game->rec.Empire('A').Coins, 999);
  first.game->exits.RunAll();
  EXPECT_FALSE(fs::exists(Lock()));
}

}  // namespace
}  // namespace cts::test
