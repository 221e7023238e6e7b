// A caller's visit killed outright (SIGKILL) at random moments, again and
// again on the same game: after every kill each record file must have its
// size and load, and at the end the game must still play.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/doorfile.h"
#include "game/records/codec.h"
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

}  // namespace
}  // namespace cts::e2e
