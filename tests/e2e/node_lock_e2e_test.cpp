// Programs that meet on one game, run as a board runs them: two callers
// started within a few milliseconds of each other, a caller and the mail
// job, programs killed outright, and a lock that another machine wrote.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/files/node_lock.h"
#include "platform/clock.h"
#include "game/records/game_clock.h"
#include "tests/e2e/program_runner.h"

namespace cts::e2e {
namespace {

constexpr std::string_view kCaller = "RACER";
// One door file serves both nodes here, so the two callers bear one name:
// the claim must keep the second out all the same, since a program that
// still runs is never taken over, not even by its own caller.
const std::string_view kMenuKeys[] = {"1", "0"};
// A visit's turn after the first: the empire has coins for the lottery.
const TurnChoices kLaterTurn{.more = {{"Would you like to buy a lottery ticket? (y/N) ", "\r"}}};

size_t Count(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

double Now() {
  SystemClock clock;
  return DayNumber(ReadClock(clock));
}

// A game with the caller's empire founded, and turns enough for every round.
class LockedGame {
 public:
  explicit LockedGame(std::string_view tag) : dir_(tag) {
    std::string screen;
    EXPECT_EQ(RunToEnd(DefaultReset(dir_.Path()), &screen), 0) << screen;
    WriteDoorFile(dir_.Path(), kCaller);
    CallerModem modem;
    Running cts(ModemCall(dir_.Path(), modem));
    const PlainTurn turn(kCaller, "Raceland");
    AnswerPrompts(cts, modem, turn.Answers(), kMenuKeys, Seconds(60));
    EXPECT_EQ(cts.Wait(Seconds(20)), std::optional<int>(0)) << modem.Received();
  }
  const fs::path& Path() const { return dir_.Path(); }
  // Turns for the next round; the empire's year, which every turn counts.
  int16_t NextRound() {
    EmpireTable empires = ReadEmpires(Path());
    empires[0].TurnsLeft = 5;
    WriteEmpires(Path(), empires);
    fs::remove(Path() / "ERRORS.LOG");
    return empires[0].Year;
  }
  int16_t Year() const { return ReadEmpires(Path())[0].Year; }

 private:
  TempDir dir_;
};

// A caller who plays one turn when let in; the answers run on a thread of
// their own, so that several callers play at once.
class RacingCaller {
 public:
  explicit RacingCaller(const fs::path& dir) : run_(ModemCall(dir, modem_)) {
    thread_ = std::thread([this] {
      const PlainTurn turn(kCaller, "Raceland", kLaterTurn);
      AnswerPrompts(run_, modem_, turn.Answers(), kMenuKeys, Seconds(90));
      code_ = run_.Wait(Seconds(20));
    });
  }
  ~RacingCaller() { Finish(); }
  void Finish() {
    if (thread_.joinable()) thread_.join();
  }
  std::optional<int> Code() const { return code_; }
  const std::string& Received() const { return modem_.Received(); }
  size_t TurnsTold() const { return Count(modem_.Received(), "End of Turn Statistics"); }
  bool Refused() const { return Received().find(kNodeLockRefusal) != std::string::npos; }

 private:
  CallerModem modem_;
  Running run_;
  std::thread thread_;
  std::optional<int> code_;
};

// Two callers started `gap_ms` apart on one game, in as many games at once
// as the table has gaps, round after round: exactly one plays; every turn a
// caller was told was played is in EMPIRES.CT; no run ends with a file error
// or is told that another node took the game over.
TEST(NodeLockE2e, TwoCallersStartedTogetherNeverBothPlay) {
  const int gaps_ms[] = {0, 1, 2, 3};
  std::vector<std::unique_ptr<LockedGame>> games;
  for (size_t i = 0; i < std::size(gaps_ms); ++i)
    games.push_back(std::make_unique<LockedGame>("race" + std::to_string(i)));
  ASSERT_FALSE(::testing::Test::HasFailure());
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<int16_t> years;
    std::vector<std::unique_ptr<RacingCaller>> first, second;
    for (size_t i = 0; i < games.size(); ++i) {
      years.push_back(games[i]->NextRound());
      first.push_back(std::make_unique<RacingCaller>(games[i]->Path()));
      std::this_thread::sleep_for(std::chrono::milliseconds(gaps_ms[i]));
      second.push_back(std::make_unique<RacingCaller>(games[i]->Path()));
    }
    for (size_t i = 0; i < games.size(); ++i) {
      first[i]->Finish();
      second[i]->Finish();
      const std::string where = "gap " + std::to_string(gaps_ms[i]) + " ms, round " + std::to_string(round);
      for (const RacingCaller* c : {first[i].get(), second[i].get()}) {
        EXPECT_EQ(c->Code(), std::optional<int>(0)) << where << "\n" << c->Received();
        EXPECT_EQ(c->Received().find("could not be saved"), std::string::npos) << where;
        EXPECT_EQ(c->Received().find("taken this game over"), std::string::npos) << where;
      }
      EXPECT_EQ(first[i]->Refused() + second[i]->Refused(), 1) << where;
      const size_t told = first[i]->TurnsTold() + second[i]->TurnsTold();
      EXPECT_EQ(told, 1u) << where;
      EXPECT_EQ(games[i]->Year() - years[i], static_cast<int>(told)) << where;
      EXPECT_FALSE(fs::exists(games[i]->Path() / "INUSE.FLG")) << where;
    }
    if (::testing::Test::HasFailure()) break;
  }
}

// A caller and CTS PLANETARY (a mail event that cron starts as a caller
// enters), started a few ms apart either way: the job ends with 0 or 4, and
// with 4 only while the caller plays; the caller's turn is never lost.
TEST(NodeLockE2e, ACallerAndTheMailJobStartedTogether) {
  const int gaps_ms[] = {-3, -1, 0, 1, 2, 3};  // below 0: the job starts first
  std::vector<std::unique_ptr<LockedGame>> games;
  for (size_t i = 0; i < std::size(gaps_ms); ++i)
    games.push_back(std::make_unique<LockedGame>("job" + std::to_string(i)));
  ASSERT_FALSE(::testing::Test::HasFailure());
  constexpr int kRounds = 4;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<int16_t> years;
    std::vector<std::unique_ptr<RacingCaller>> callers;
    std::vector<std::unique_ptr<Running>> jobs;
    for (size_t i = 0; i < games.size(); ++i) {
      years.push_back(games[i]->NextRound());
      const ProgramRun job{"CTS", {"PLANETARY"}, games[i]->Path(), ""};
      if (gaps_ms[i] < 0) {
        jobs.push_back(std::make_unique<Running>(job));
        std::this_thread::sleep_for(std::chrono::milliseconds(-gaps_ms[i]));
        callers.push_back(std::make_unique<RacingCaller>(games[i]->Path()));
      } else {
        callers.push_back(std::make_unique<RacingCaller>(games[i]->Path()));
        std::this_thread::sleep_for(std::chrono::milliseconds(gaps_ms[i]));
        jobs.push_back(std::make_unique<Running>(job));
      }
    }
    for (size_t i = 0; i < games.size(); ++i) {
      const std::optional<int> job_code = jobs[i]->Wait(Seconds(30));
      callers[i]->Finish();
      const std::string where = "gap " + std::to_string(gaps_ms[i]) + " ms, round " + std::to_string(round);
      ASSERT_TRUE(job_code.has_value()) << where;
      EXPECT_TRUE(*job_code == 0 || *job_code == 4) << where << ": " << *job_code << jobs[i]->Screen();
      EXPECT_EQ(callers[i]->Code(), std::optional<int>(0)) << where << "\n" << callers[i]->Received();
      EXPECT_EQ(callers[i]->Received().find("taken this game over"), std::string::npos) << where;
      // Somebody held the game: refused both, or neither.
      EXPECT_FALSE(callers[i]->Refused() && *job_code == 4) << where;
      EXPECT_EQ(callers[i]->TurnsTold(), callers[i]->Refused() ? 0u : 1u) << where;
      EXPECT_EQ(games[i]->Year() - years[i], static_cast<int>(callers[i]->TurnsTold())) << where;
      EXPECT_FALSE(fs::exists(games[i]->Path() / "INUSE.FLG")) << where;
    }
    if (::testing::Test::HasFailure()) break;
  }
}

// The lock of a caller killed outright keeps nobody out: the next caller
// and the next job get in at once, and ERRORS.LOG says whose lock it was.
TEST(NodeLockE2e, TheLockOfAKilledProgramKeepsNobodyOut) {
  LockedGame game("killed");
  ASSERT_FALSE(::testing::Test::HasFailure());
  for (const bool next_is_job : {false, true}) {
    game.NextRound();
    CallerModem modem;
    Running cts(ModemCall(game.Path(), modem));
    ASSERT_TRUE(modem.WaitFor("Do you want ANSI Graphics?")) << modem.Received() << cts.Screen();
    const pid_t killed = cts.Pid();
    cts.Signal(SIGKILL);
    cts.Wait(Seconds(10));
    ASSERT_NE(test::ReadText(game.Path() / "INUSE.FLG").find("\r\nPID " + std::to_string(killed) + " "),
              std::string::npos);
    const std::string logged = "INUSE.FLG of RACER (process " + std::to_string(killed) +
                               " of this machine, which has ended) taken over by ";
    if (next_is_job) {
      std::string screen;
      EXPECT_EQ(RunToEnd({"CTS", {"PLANETARY"}, game.Path(), ""}, &screen), 0) << screen;
      EXPECT_NE(test::ReadText(game.Path() / "ERRORS.LOG").find(logged + "the CTS PLANETARY job."),
                std::string::npos);
    } else {
      const int16_t year = game.Year();
      RacingCaller next(game.Path());
      next.Finish();
      EXPECT_EQ(next.Code(), std::optional<int>(0)) << next.Received();
      EXPECT_FALSE(next.Refused());
      EXPECT_EQ(game.Year() - year, 1);
      EXPECT_NE(test::ReadText(game.Path() / "ERRORS.LOG").find(logged + "RACER."), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(game.Path() / "INUSE.FLG"));
  }
}

// A lock that another machine wrote (a game directory shared between
// machines) cannot be looked into: it holds for its hour against a caller
// and a job, and goes after it.
TEST(NodeLockE2e, ALockOfAnotherMachineKeepsTheHour) {
  LockedGame game("machine");
  ASSERT_FALSE(::testing::Test::HasFailure());
  const auto lock = [&](double minutes_ago) {
    test::WriteText(game.Path() / "INUSE.FLG",
                    FormatLockTime(Now() - minutes_ago / 1440.0) +
                        "\r\nIf this file exists, then this game thinks that it is running somewhere.\r\n"
                        "(On another node)  If not, please delete this file!\r\n"
                        "JONES\r\nPID 1 BOOT 0f0e0d0c-0000-4000-8000-000000000000 NS 4026531836 START 0\r\n");
  };
  lock(30);
  const std::string young = test::ReadText(game.Path() / "INUSE.FLG");
  std::string screen;
  EXPECT_EQ(RunToEnd({"CTS", {"PLANETARY"}, game.Path(), ""}, &screen), 4) << screen;
  RacingCaller refused(game.Path());
  refused.Finish();
  EXPECT_TRUE(refused.Refused()) << refused.Received();
  EXPECT_EQ(test::ReadText(game.Path() / "INUSE.FLG"), young);

  lock(61);
  RacingCaller later(game.Path());
  later.Finish();
  EXPECT_FALSE(later.Refused()) << later.Received();
  EXPECT_EQ(later.TurnsTold(), 1u) << later.Received();
  EXPECT_FALSE(fs::exists(game.Path() / "INUSE.FLG"));
}

}  // namespace
}  // namespace cts::e2e
