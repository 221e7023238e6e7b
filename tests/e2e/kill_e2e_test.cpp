// A caller's visit killed outright (SIGKILL) at random moments, again and
// again on the same game: after every kill each record file must have its
// size and load, and at the end the game must still play. A caller who
// attacks in every turn, killed at random moments: the battle's news line,
// the defender's report and the turn it used are on disk together or not
// at all, after every kill.
#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <atomic>
#include <vector>

#include "base/doorfile.h"
#include "game/records/codec.h"
#include "game/records/commit_journal.h"
#include "game/records/fields.h"
#include "game/records/report_record.h"
#include "game/files/game_files.h"
#include "game/files/news.h"
#include "game/files/settings_store.h"
#include "game/economy/investments.h"
#include "platform/clock.h"
#include "tests/e2e/program_runner.h"

namespace cts::e2e {
namespace {

// Every record file of the directory whole; "" or what is wrong.
std::string CheckFiles(const fs::path& dir) {
  std::string wrong;
  EmpireTable empires;
  if (!DecodeEmpireTable(ReadBytes(dir / "EMPIRES.CT"), empires) ||
      fs::file_size(dir / "EMPIRES.CT") != kEmpiresFileSize)
    wrong += "EMPIRES.CT; ";
  GameData data;
  if (!DecodeGameDataFile(ReadBytes(dir / "GAMEDATA.CT"), data) ||
      fs::file_size(dir / "GAMEDATA.CT") != kGameDataSize)
    wrong += "GAMEDATA.CT; ";
  PirateTable pirates;
  if (!DecodePirateTable(ReadBytes(dir / "PIRATES.CT"), pirates) ||
      fs::file_size(dir / "PIRATES.CT") != kPiratesFileSize)
    wrong += "PIRATES.CT; ";
  if (fs::exists(dir / "REPORTS.CT") && fs::file_size(dir / "REPORTS.CT") % kReportRecordSize != 0)
    wrong += "REPORTS.CT size; ";
  if (fs::exists(dir / "INVEST.CT") && fs::file_size(dir / "INVEST.CT") % kInvestmentRecordSize != 0)
    wrong += "INVEST.CT size; ";
  ExtraSettings settings;
  if (ParseExtraSettings(ReadText(dir / "CTSETUP.DAT"), settings).code != 0) wrong += "CTSETUP.DAT; ";
  return wrong;
}

// Makes the next visit a new day for the game and the empire (its last
// visit and the last maintenance yesterday), with food and coins enough for
// every default answer, a report waiting and news to roll: so that it
// saves, rolls and compacts.
void NewDayWithWork(const fs::path& dir) {
  SystemClock clock;
  const double yesterday = DayNumber(ReadClock(clock)) - 1.0;
  GameData data;
  if (DecodeGameDataFile(ReadBytes(dir / "GAMEDATA.CT"), data)) {
    data.LastMaintenanceDay = yesterday;
    const auto b = EncodeGameDataFile(data);
    WriteBytes(dir / "GAMEDATA.CT", b);
  }
  EmpireTable empires = ReadEmpires(dir);
  empires[0].LastPlayDay = yesterday;
  empires[0].Food = 1000000;
  empires[0].Coins = 1000000;
  WriteEmpires(dir, empires);
  ReportRecord r;
  r.RecipientId = empires[0].EmpireId;
  r.ReportLines[0] = "Your borders were raided.";
  const auto rb = EncodeReportRecord(r);
  WriteText(dir / "REPORTS.CT", ReadText(dir / "REPORTS.CT") + std::string(rb.begin(), rb.end()));
  WriteText(dir / "CTNEWS.TOD", ReadText(dir / "CTNEWS.TOD") + "Raiders were seen.\r\n\r\n");
}

TEST(KillE2e, EveryRecordFileSurvivesAVisitKilledAtRandomMoments) {
  TempDir game("kill");
  std::string screen;
  ASSERT_EQ(RunToEnd(DefaultReset(game.Path()), &screen), 0) << screen;
  const std::string door = "KILL TEST\r\n1\r\n1\r\n25\r\n2400\r\n0\r\n60\r\n";
  WriteText(game / "DOORFILE.QH", door);
  // No special effects; the empire founded (first visit) or the menu's Play
  // Game, every question of five turns answered with Enter, then Quit.
  const std::string play = "1" + std::string(200, '\r') + "0";
  ASSERT_EQ(RunToEnd({"CTS", {"/LOCAL"}, game.Path(), "nAvalon\r\r" + play}, &screen), 0) << screen;
  ASSERT_EQ(CheckFiles(game.Path()), "");

  // How long a whole visit takes here: the kills fall within it.
  NewDayWithWork(game.Path());
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(RunToEnd({"CTS", {"/LOCAL"}, game.Path(), "n" + play}, &screen), 0) << screen;
  const auto visit_us = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - t0)
                            .count();

  std::mt19937 rng(20261231);
  std::uniform_int_distribution<long> moment(0, visit_us + visit_us / 4);
  constexpr int kKills = 200;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int kills = 0;
  for (; kills < kKills && std::chrono::steady_clock::now() < give_up; ++kills) {
    NewDayWithWork(game.Path());
    Running cts({"CTS", {"/LOCAL"}, game.Path(), "n" + play});
    std::this_thread::sleep_for(std::chrono::microseconds(moment(rng)));
    cts.Signal(SIGKILL);
    cts.Wait(Seconds(10));
    const std::string wrong = CheckFiles(game.Path());
    ASSERT_EQ(wrong, "") << "after kill " << kills + 1;
    EXPECT_EQ(ReadText(game / "DOORFILE.QH"), door);
  }
  EXPECT_GE(kills, 100) << "too few kills in the time";

  // The game still plays, and the caller is the empire's owner. (The kills
  // left a report for every visit that did not get to show them: their
  // pauses take keys too.)
  NewDayWithWork(game.Path());
  ASSERT_EQ(RunToEnd({"CTS", {"/LOCAL"}, game.Path(), "n" + std::string(kKills, ' ') + play},
                     &screen),
            0)
      << screen;
  EXPECT_EQ(CheckFiles(game.Path()), "");
  // Every report waiting was shown (the next maintenance drops them).
  const auto reports = DecodeRecords<ReportRecord>(ReadBytes(game / "REPORTS.CT"), kReportRecordSize);
  for (size_t i = 0; i < reports.size(); ++i) EXPECT_EQ(reports[i].RecipientId, 0) << "record " << i;
  EmpireTable empires;
  ASSERT_TRUE(DecodeEmpireTable(ReadBytes(game / "EMPIRES.CT"), empires));
  EXPECT_EQ(empires[0].EmpireName, "Avalon");
  EXPECT_EQ(empires[0].EmpireId, 1) << "the empire was never lost and founded again";
  EXPECT_TRUE(empires[1].PlayerName.empty()) << "no second empire founded by the kills";
}

// How often text comes in the file (0 when it is not there).
size_t Occurrences(const fs::path& file, std::string_view text) {
  if (!fs::exists(file)) return 0;
  const std::string all = ReadText(file);
  size_t n = 0;
  for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
  return n;
}

TEST(KillE2e, ABattleItsNewsAndItsReportAndItsTurnReachTheDiskTogether) {
  TempDir game("killwar");
  std::string screen;
  // Every default of the reset, but no protection: new empires may be attacked at once.
  const std::string reset = std::string(5, '\r') + "0\r" + std::string(40, '\r');
  ASSERT_EQ(RunToEnd({"CTS", {"RESET"}, game.Path(), reset}, &screen), 0) << screen;
  const auto visit = [&](std::string_view caller, std::string_view empire, bool attack,
                         std::function<void(Running&)> during) {
    CallerModem modem;
    WriteDoorFile(game.Path(), caller);
    Running cts(ModemCall(game.Path(), modem));
    std::string upper(caller);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const PlainTurn turn(upper, empire,
                         attack ? TurnChoices{.attack = "R",
                                              .more = {{"RETURN to Abort] ", "A"},
                                                       {"Send how many Soldiers? ", "0\r"},
                                                       {"Send how many Jets? ", "0\r"},
                                                       {"Send how many Tanks? ", "0\r"}}}
                                : TurnChoices{});
    const std::string_view play[] = {"1", "0"};
    const std::string_view leave[] = {"0"};
    std::thread caller_side([&] {
      const std::span<const std::string_view> menu = attack ? std::span<const std::string_view>(play)
                                                            : std::span<const std::string_view>(leave);
      AnswerPrompts(cts, modem, turn.Answers(), menu, Seconds(60));
    });
    during(cts);
    caller_side.join();
    return cts.Wait(Seconds(20));
  };
  // The defender founds Aland and leaves; the attacker founds Bland and plays
  // one turn, to measure a visit.
  ASSERT_EQ(visit("Alice Defender", "Aland", false, [](Running&) {}), 0);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(visit("Bob Attacker", "Bland", true, [](Running&) {}), 0);
  const auto visit_us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();

  const std::string news = "Bland attempted to overcome Aland unsuccessfully\r\n\r\n";
  const std::string report = "Bland\x07 attacked you but lost.";
  const auto check = [&](const std::string& where) {
    ASSERT_EQ(CheckFiles(game.Path()), "") << where;
    const EmpireTable empires = ReadEmpires(game.Path());
    ASSERT_EQ(empires[1].EmpireName, "Bland") << where;
    // Every battle fought is one turn used, one line of news and one report
    // for the defender, all or none of them.
    const int32_t battles = empires[1].Year;
    EXPECT_EQ(Occurrences(game / "CTNEWS.TOD", news), static_cast<size_t>(battles)) << where;
    size_t told = 0;
    for (const ReportRecord& r : DecodeRecords<ReportRecord>(ReadBytes(game / "REPORTS.CT"), kReportRecordSize))
      if (r.RecipientId == empires[0].EmpireId && r.ReportLines[0].find(report) != std::string::npos) ++told;
    EXPECT_EQ(told, static_cast<size_t>(battles)) << where;
  };
  check("after the first battle");

  std::mt19937 rng(20270104);
  std::uniform_int_distribution<long> moment(0, visit_us + visit_us / 4);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  int kills = 0;
  for (; kills < 30 && std::chrono::steady_clock::now() < give_up; ++kills) {
    EmpireTable empires = ReadEmpires(game.Path());
    empires[1].TurnsLeft = 5;  // turns enough for every visit of the day
    WriteEmpires(game.Path(), empires);
    visit("Bob Attacker", "Bland", true, [&](Running& cts) {
      std::this_thread::sleep_for(std::chrono::microseconds(moment(rng)));
      cts.Signal(SIGKILL);
    });
    // The next holder of the game finishes what the kill cut short before
    // the files are looked at.
    ASSERT_TRUE(FinishInterruptedCommit(game.Path()).ok());
    ASSERT_NO_FATAL_FAILURE(check("after kill " + std::to_string(kills + 1)));
  }
  EXPECT_GE(kills, 10) << "too few kills in the time";
}

}  // namespace
}  // namespace cts::e2e
