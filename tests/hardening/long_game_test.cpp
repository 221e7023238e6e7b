// A long game on a scripted clock: three players call every day, each shows
// its reports and files new ones against the others, players go away and new
// ones take their slots. The files must follow the live data: REPORTS.CT
// holds just the reports still to be shown to empires that exist, and no
// file grows with the number of days played.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/file.h"
#include "game/files/game_files.h"
#include "game/files/news.h"
#include "game/records/fields.h"
#include "game/records/report_record.h"
#include "game/session/maintenance.h"
#include "tests/hardening/long_game.h"
#include "tests/session/session_fixture.h"

namespace cts::test {
namespace {

namespace fs = std::filesystem;

class LongGameTest : public SessionTest {
 protected:
  LongGameTest() {
    fs::remove_all(dir_);
    dir_ = ram_.Path();
    g().dir = dir_;
  }

  // One call of a player: into the game (the day's maintenance for the first
  // caller of a day), the reports shown, the turns' doings, the save.
  void Visit(const std::string& player) {
    g().door_settings.UserName = player;
    try {
      EnterGame(g());
    } catch (const ProgramExit& e) {
      std::string screen;
      for (int r = 1; r <= 25; ++r) screen += console_.RowText(r) + "|\n";
      FAIL() << player << " could not enter the game (exit code " << e.code << ") on " << clock_.Now().Month << "/" << clock_.Now().Day << ":\n" << screen;
    }
    faults_.Clear();  // the writes are counted from here
    ShowReports(g());
    const int id = g().CurrentEmpire().EmpireId;
    const size_t mine = static_cast<size_t>(std::count(unshown_.begin(), unshown_.end(), id));
    EXPECT_EQ(faults_.Done(FileOp::Write), static_cast<int>(mine))
        << "a visit writes back only the reports it showed";
    std::erase(unshown_, id);
    // Attacks on the two others.
    for (const EmpireRecord& other : g().rec.Empires) {
      if (other.PlayerName.empty() || other.EmpireId == id) continue;
      AddReport(g(), "You were attacked by " + player, static_cast<int16_t>(other.EmpireId));
      unshown_.push_back(other.EmpireId);
      AddNews(g(), player + " attacked " + other.PlayerName);
      ++news_today_;
    }
    g().CurrentEmpire().LastPlayDay = g().Today;  // as the end of a call sets it
    SaveGameFiles(g());
  }

  std::set<int> LiveIds() {
    std::set<int> ids;
    for (const EmpireRecord& e : g().rec.Empires)
      if (e.EmpireId > 0) ids.insert(e.EmpireId);
    return ids;
  }

  // Thousands of synced saves: in memory where the machine has a RAM disk.
  ScratchDir ram_{"cts_long", fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp"};
  std::vector<int> unshown_;  // recipients of the reports not yet shown
  int news_today_ = 0;
};

TEST_F(LongGameTest, FilesFollowTheLiveDataOverHundredsOfDays) {
  std::vector<std::string> players = {"ADA", "BOB", "CY"};
  for (size_t i = 0; i < players.size(); ++i)
    Found(static_cast<char>('A' + i), players[i], players[i] + "LAND");
  SaveGameFiles(g());

  constexpr int kDays = 240;
  int newcomers = 0;
  size_t largest_reports = 0;
  for (int day = 1; day <= kDays; ++day) {
    clock_.Set(DayAfterStart(day));
    TakeToday(g());
    // Every 40 days the first player stays away for good; after the days of
    // grace the maintenance removes the empire and a newcomer founds one.
    if (day % 40 == 0) players.erase(players.begin());
    if (players.size() < 3 && day % 40 == 15) {
      const std::string name = "NEW" + std::to_string(++newcomers);
      ASSERT_NE(FoundInFreeSlot(name, name + "LAND"), nullptr);
      SaveGameFiles(g());
      players.push_back(name);
    }
    news_today_ = 0;
    bool first = true;
    for (const std::string& p : players) {
      Visit(p);
      if (!first) continue;
      first = false;
      // Right after the day's maintenance (run by the first caller, before its
      // own reports were shown and its new ones filed): the reports still to
      // be shown to live empires, no more.
      const std::set<int> live = LiveIds();
      std::erase_if(unshown_, [&](int id) { return !live.count(id); });
    }
    const uint64_t reports = fs::exists(File("REPORTS.CT")) ? fs::file_size(File("REPORTS.CT")) : 0;
    largest_reports = std::max<uint64_t>(largest_reports, reports);
    // The shown reports of today and those filed since the maintenance.
    EXPECT_LE(reports, kReportRecordSize * (unshown_.size() + 3 * players.size())) << "day " << day;
    ASSERT_EQ(fs::file_size(File("EMPIRES.CT")), 37225u);
    ASSERT_EQ(fs::file_size(File("GAMEDATA.CT")), 813u);
    ASSERT_EQ(fs::file_size(File("PIRATES.CT")), 819u);
  }
  // Three players file six reports a day; without the compaction the file
  // would hold every one of them.
  EXPECT_LE(largest_reports, 40 * kReportRecordSize);
  EXPECT_EQ(newcomers, 5);  // on days 55, 95, ..., 215

  // After one more maintenance: exactly the reports still to be shown.
  clock_.Set(DayAfterStart(kDays + 1));
  TakeToday(g());
  g().door_settings.UserName = players.front();
  EnterGame(g());
  const std::set<int> live = LiveIds();
  std::erase_if(unshown_, [&](int id) { return !live.count(id); });
  EXPECT_EQ(fs::file_size(File("REPORTS.CT")), kReportRecordSize * unshown_.size());
  std::vector<uint8_t> bytes;
  ASSERT_EQ(ReadWholeFile(File("REPORTS.CT"), bytes), ReadStatus::Ok);
  const std::vector<ReportRecord> reports = DecodeRecords<ReportRecord>(bytes, kReportRecordSize);
  ASSERT_EQ(reports.size() * kReportRecordSize, bytes.size()) << "every record whole and readable";
  for (const ReportRecord& r : reports) EXPECT_TRUE(live.count(r.RecipientId)) << r.RecipientId;
  // The news holds one day, and nothing but the game's files is left behind.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.find(".$") == std::string::npos && name != "COMMIT.JNL") << name;
  }
  EXPECT_LT(fs::file_size(File("CTNEWS.YES")), 2000u);
}

}  // namespace
}  // namespace cts::test
