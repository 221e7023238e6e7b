// A caller's visit killed outright (SIGKILL) at random moments, again and
// again on the same game: after every kill each record file must have its
// size and load, and at the end the game must still play. And a table of the
// player's actions (a battle, the strikes, a pirate raid, a covert operation
// and its settling the next day, a treaty proposed and answered, a trade deal
// offered and answered, a message), each visit killed at a random moment:
// what the next holder of the game finds shows the action whole or not at
// all (its records, news, reports and the turn it used together), and the
// visit played again does it exactly once.
#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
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
#include "game/diplomacy/covert.h"
#include "game/diplomacy/message_record.h"
#include "game/diplomacy/trade_deal_record.h"
#include "game/diplomacy/treaty.h"
#include "game/warfare/strikes.h"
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
  const std::pair<const char*, size_t> pending[] = {
      {"INVEST.CT", kInvestmentRecordSize}, {"TREATY.CT", kTreatyRecordSize},
      {"COVERT.CT", kCovertOpRecordSize},   {"TRADE.CT", kTradeDealRecordSize},
      {"MESSAGES.CT", kMessageRecordSize}};
  for (const auto& [file, size] : pending)
    if (fs::exists(dir / file) && fs::file_size(dir / file) % size != 0) wrong += std::string(file) + " size; ";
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

// The sum of the numbers that follow text wherever it comes in the file.
long NumbersAfter(const fs::path& file, std::string_view text) {
  if (!fs::exists(file)) return 0;
  const std::string all = ReadText(file);
  long sum = 0;
  for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
    sum += std::strtol(all.c_str() + at + text.size(), nullptr, 10);
  return sum;
}

// Reports waiting for the empire of that id with text in one of their lines.
long ReportsFor(const fs::path& dir, int32_t id, std::string_view text) {
  if (!fs::exists(dir / "REPORTS.CT")) return 0;
  long n = 0;
  for (const ReportRecord& r : DecodeRecords<ReportRecord>(ReadBytes(dir / "REPORTS.CT"), kReportRecordSize)) {
    if (r.RecipientId != id) continue;
    for (const std::string& line : r.ReportLines)
      if (line.find(text) != std::string::npos) {
        ++n;
        break;
      }
  }
  return n;
}

template <typename Record>
long Count(const std::vector<Record>& records, const std::function<bool(const Record&)>& which) {
  return static_cast<long>(std::count_if(records.begin(), records.end(), which));
}

std::vector<uint8_t> BytesOrNone(const fs::path& file) {
  return fs::exists(file) ? ReadBytes(file) : std::vector<uint8_t>{};
}

double Today() {
  SystemClock clock;
  return std::trunc(DayNumber(ReadClock(clock)));
}

// The two empires of every game below: A defends, B acts (and the other way
// round for the answers).
constexpr size_t kA = 0, kB = 1;
constexpr int32_t kIdA = 1, kIdB = 2;

// One visit of a caller who plays one turn (if a turn is left), with the
// prompts of the action answered in their order.
struct Visit {
  std::string caller;
  std::string_view attack = "Q";
  std::vector<Answer> script = {};  // the action's prompts, in their order
  std::vector<Answer> also = {};    // prompts that may come at any time
};

// What the files show of the action between two states of the game: for each
// witness (a record, a news line, a report, the turn used) how many times it
// happened. An action on disk whole makes them all 1; not at all, all 0.
using Witnesses = std::vector<std::pair<std::string, long>>;

// One step of an action: who acts and on which day, what the test sets up
// before (on the records), and what the files show of it.
struct Step {
  std::string what;
  Visit visit;
  // The day of the visit: the round's number plus this many days (the game's
  // first day every time when it is less than 0).
  int day_offset = -1;
  std::function<void(EmpireTable&)> prepare;
  std::function<Witnesses(const fs::path& before, const fs::path& after)> witnesses;
  // The visit run again after a kill repeats the action's keys: the game
  // must not let it happen twice (a turn already used). When false the
  // caller, seeing it done, leaves it; otherwise does it.
  bool rerun_repeats = true;
};

struct KillCase {
  std::string name;
  std::function<void(EmpireTable&)> setup;  // once, after both empires are founded
  std::vector<Step> steps;                  // one round: each in turn, each killed once
  int rounds;                               // killed rounds (after one whole one)
  bool needs_faketime = false;
};

std::ostream& operator<<(std::ostream& os, const KillCase& c) { return os << c.name; }

// The caller's modem, noting when the first prompt of the action arrived.
class WatchedModem final : public CallerEnd {
 public:
  explicit WatchedModem(std::string_view mark) : mark_(mark) {}
  void Type(std::string_view bytes) override { modem_.Type(bytes); }
  void Drain(Seconds how_long) override {
    modem_.Drain(how_long);
    if (!at_ && !mark_.empty() && modem_.Received().find(mark_) != std::string::npos)
      at_ = std::chrono::steady_clock::now();
  }
  const std::string& Received() const override { return modem_.Received(); }
  const CallerModem& Modem() const { return modem_; }
  const std::optional<std::chrono::steady_clock::time_point>& MarkedAt() const { return at_; }

 private:
  CallerModem modem_;
  std::string mark_;
  std::optional<std::chrono::steady_clock::time_point> at_;
};

// How long a whole visit took, and how long until the action's first prompt.
struct VisitTimes {
  long whole_us = 0;
  long action_us = 0;
};

// The caller's side of one visit, and what the test does meanwhile.
std::optional<int> PlayVisit(const fs::path& dir, const Visit& v, int days_later, bool act,
                             const std::function<void(Running&)>& during, VisitTimes* times = nullptr) {
  const auto t0 = std::chrono::steady_clock::now();
  const std::vector<Answer>& action = !v.script.empty() ? v.script : v.also;
  WatchedModem modem(action.empty() ? "" : action.front().prompt);
  WriteDoorFile(dir, v.caller);
  Running cts(ModemCall(dir, modem.Modem(), days_later));
  std::string upper = v.caller;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::vector<Answer> also = {{"Turns left.\r\nChoice> ", "0"},  // the covert menu
                              {"Would you like to buy a lottery ticket? (y/N) ", "\r"}};
  if (act) also.insert(also.end(), v.also.begin(), v.also.end());
  const std::string empire = v.caller.substr(0, 1) + "land";
  const PlainTurn turn(upper, empire, TurnChoices{.attack = act ? v.attack : "Q", .more = also});
  const std::string_view menu[] = {"1", "0"};
  const std::vector<Answer> none;
  std::thread caller_side([&] {
    size_t done = 0;
    AnswerPrompts(cts, modem, turn.Answers(), menu, Seconds(60), act ? v.script : none, &done);
  });
  during(cts);
  caller_side.join();
  const std::optional<int> code = cts.Wait(Seconds(20));
  if (times != nullptr) {
    const auto us = [&](std::chrono::steady_clock::time_point t) {
      return static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(t - t0).count());
    };
    times->whole_us = us(std::chrono::steady_clock::now());
    times->action_us = modem.MarkedAt() ? us(*modem.MarkedAt()) : 0;
  }
  return code;
}

std::string Describe(const Witnesses& w) {
  std::string s;
  for (const auto& [name, n] : w) s += name + "=" + std::to_string(n) + " ";
  return s;
}

class KillActionE2e : public ::testing::TestWithParam<KillCase> {
 protected:
  void SetUp() override {
    if (GetParam().needs_faketime && FaketimeLibrary().empty())
      GTEST_SKIP() << "faketime is not installed (scripts/setup.sh installs it)";
    std::string screen;
    // Every default of the reset, but no protection: new empires may be attacked at once.
    const std::string reset = std::string(5, '\r') + "0\r" + std::string(40, '\r');
    ASSERT_EQ(RunToEnd({"CTS", {"RESET"}, dir(), reset}, &screen), 0) << screen;
    for (const char* caller : {"Alice Defender", "Bob Attacker"})
      ASSERT_EQ(PlayVisit(dir(), {caller}, 0, false, [](Running&) {}), 0);
    EmpireTable empires = ReadEmpires(dir());
    ASSERT_EQ(empires[kA].EmpireName, "Aland");
    ASSERT_EQ(empires[kB].EmpireName, "Bland");
    ASSERT_EQ(empires[kA].EmpireId, kIdA);
    ASSERT_EQ(empires[kB].EmpireId, kIdB);
    if (GetParam().setup) GetParam().setup(empires);
    WriteEmpires(dir(), empires);
  }

  const fs::path& dir() const { return game_.Path(); }

  // The actor may play exactly one turn on the step's day.
  void Prepare(const Step& step, size_t actor, int day) {
    EmpireTable empires = ReadEmpires(dir());
    empires[actor].TurnsLeft = 1;
    empires[actor].LastPlayDay = Today() + day;
    if (step.prepare) step.prepare(empires);
    WriteEmpires(dir(), empires);
  }

  TempDir game_{"killaction"};
};

// The witnesses all agree on n (0 or 1) times; "" or what is wrong.
std::string Agree(const Witnesses& w, std::optional<long> expected) {
  if (w.empty()) return "no witnesses";
  const long n = expected.value_or(w.front().second);
  for (const auto& [name, count] : w)
    if (count != n || n < 0 || n > 1) return Describe(w);
  return "";
}

TEST_P(KillActionE2e, EachKillLeavesTheActionWholeOrAbsentAndTheNextVisitDoesItOnce) {
  const KillCase& c = GetParam();
  std::mt19937 rng(20270104);
  std::vector<VisitTimes> times(c.steps.size());
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  int kills = 0, kills_after = 0;
  for (int round = 0; round <= c.rounds && std::chrono::steady_clock::now() < give_up; ++round) {
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      const int day = step.day_offset < 0 ? 0 : round + step.day_offset;
      const size_t actor = step.visit.caller[0] == 'A' ? kA : kB;
      Prepare(step, actor, day);
      TempDir before("killbefore");
      fs::copy(dir(), before.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
      const std::string where = step.what + ", round " + std::to_string(round);
      if (round == 0) {
        // A whole visit first: the action happens, and it shows how long a visit takes.
        ASSERT_EQ(PlayVisit(dir(), step.visit, day, true, [](Running&) {}, &times[i]), 0) << where;
        ASSERT_EQ(CheckFiles(dir()), "") << where;
        ASSERT_EQ(Agree(step.witnesses(before.Path(), dir()), 1), "") << where;
        continue;
      }
      // Every other kill falls from the action's first prompt on (its
      // commit, the turn's end and the visit's), the others anywhere in the
      // visit.
      const VisitTimes& t = times[i];
      std::uniform_int_distribution<long> moment =
          round % 2 == 0 ? std::uniform_int_distribution<long>(t.action_us, t.whole_us)
                         : std::uniform_int_distribution<long>(0, t.whole_us + t.whole_us / 10);
      PlayVisit(dir(), step.visit, day, true, [&](Running& cts) {
        std::this_thread::sleep_for(std::chrono::microseconds(moment(rng)));
        cts.Signal(SIGKILL);
      });
      ++kills;
      // What the next holder of the game finds, once it has finished what
      // the kill cut short: the action whole or absent.
      TempDir found("killfound");
      fs::copy(dir(), found.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
      ASSERT_TRUE(FinishInterruptedCommit(found.Path()).ok()) << where;
      ASSERT_EQ(CheckFiles(found.Path()), "") << where;
      const Witnesses after_kill = step.witnesses(before.Path(), found.Path());
      ASSERT_EQ(Agree(after_kill, std::nullopt), "") << where << " after the kill";
      // The caller calls again: the game finishes the cut commit itself and
      // the action is there once.
      const bool done = after_kill.front().second == 1;
      if (done) ++kills_after;
      ASSERT_EQ(PlayVisit(dir(), step.visit, day, step.rerun_repeats || !done, [](Running&) {}), 0)
          << where;
      EXPECT_FALSE(fs::exists(dir() / kCommitJournalFile)) << where;
      ASSERT_EQ(CheckFiles(dir()), "") << where;
      ASSERT_EQ(Agree(step.witnesses(before.Path(), dir()), 1), "")
          << where << " after the visit again (" << (done ? "done" : "not done") << " by the killed one)";
    }
  }
  EXPECT_GE(kills, static_cast<int>(c.steps.size())) << "too few kills in the time";
  std::printf("%d kills, %d of them after the action was on disk\n", kills, kills_after);
}

// Witness helpers: a count in the state before and after.
EmpireTable Empires(const fs::path& dir) { return ReadEmpires(dir); }

long TurnsUsed(const fs::path& before, const fs::path& after, size_t who) {
  return Empires(after)[who].Year - Empires(before)[who].Year;
}
long NewNews(const fs::path& before, const fs::path& after, std::string_view text) {
  return static_cast<long>(Occurrences(after / "CTNEWS.TOD", text)) -
         static_cast<long>(Occurrences(before / "CTNEWS.TOD", text));
}
long NewReports(const fs::path& before, const fs::path& after, int32_t id, std::string_view text) {
  return ReportsFor(after, id, text) - ReportsFor(before, id, text);
}
long Changed(const fs::path& before, const fs::path& after, const char* file) {
  return BytesOrNone(before / file) != BytesOrNone(after / file) ? 1 : 0;
}

long OpenTreaties(const fs::path& dir) {
  return Count<TreatyRecord>(DecodeTreatyFile(BytesOrNone(dir / "TREATY.CT")), [](const TreatyRecord& r) {
    return r.SenderId == kIdB && r.RecipientId == kIdA && r.TreatyKind == RelationPeaceTreaty;
  });
}
long OpenCovertOps(const fs::path& dir) {
  return Count<CovertOpRecord>(DecodeCovertFile(BytesOrNone(dir / "COVERT.CT")),
                               [](const CovertOpRecord& r) { return r.Operation == CovertStirRevolts; });
}
long OpenDeals(const fs::path& dir) {
  return Count<TradeDealRecord>(DecodeTradeDeals(BytesOrNone(dir / "TRADE.CT")),
                                [](const TradeDealRecord& d) { return d.Open(); });
}
long MessagesFromA(const fs::path& dir) {
  return Count<MessageRecord>(DecodeMessageFile(BytesOrNone(dir / "MESSAGES.CT")),
                              [](const MessageRecord& m) { return m.SenderId == kIdA; });
}

// A strike on A by B: the turn, the news line, A's report, the coins B paid
// and A's records, together.
KillCase StrikeCase(std::string name, std::string_view key, Weapon weapon, std::string_view news,
                    std::string_view report) {
  Step strike{"the strike", Visit{"Bob Attacker", key, {{"RETURN to Abort] ", "A"}, {"Deal?", "y"}}}};
  strike.prepare = [](EmpireTable& e) { e[kB].Coins = 1500000000; };
  strike.witnesses = [=](const fs::path& before, const fs::path& after) {
    const EmpireTable b = Empires(before), a = Empires(after);
    const long price = StrikePrice(weapon, b[kA]);
    Witnesses w = {{"turn", TurnsUsed(before, after, kB)},
                   {"news", NewNews(before, after, news)},
                   {"report", NewReports(before, after, kIdA, report)},
                   {"paid", int64_t{b[kB].Coins} - a[kB].Coins > price / 2 ? 1 : 0},
                   {"people lost", a[kA].Population < b[kA].Population ? 1 : 0}};
    if (weapon == Weapon::Nuclear) {
      // The regions the news says were destroyed are those A lost.
      const long told = NumbersAfter(after / "CTNEWS.TOD", news) - NumbersAfter(before / "CTNEWS.TOD", news);
      w.back() = {"regions lost as told",
                  told == TotalRegions(b[kA]) - TotalRegions(a[kA]) ? w[1].second : -1};
    }
    return w;
  };
  const auto setup = [](EmpireTable& e) {
    for (int32_t EmpireRecord::*kind : {&EmpireRecord::CoastalRegions, &EmpireRecord::RiverRegions,
                                        &EmpireRecord::AgriculturalRegions, &EmpireRecord::DesertRegions,
                                        &EmpireRecord::IndustrialRegions, &EmpireRecord::UrbanRegions,
                                        &EmpireRecord::MountainRegions})
      e[kA].*kind = 1000;
    e[kA].Population = 100000;
    e[kA].Soldiers = 100000;
  };
  return {std::move(name), setup, {strike}, 5};
}

std::vector<KillCase> Cases() {
  std::vector<KillCase> cases;

  Step battle{"the battle", Visit{"Bob Attacker", "R",
                                  {{"RETURN to Abort] ", "A"},
                                   {"Send how many Soldiers? ", "0\r"},
                                   {"Send how many Jets? ", "0\r"},
                                   {"Send how many Tanks? ", "0\r"}}}};
  battle.witnesses = [](const fs::path& before, const fs::path& after) {
    return Witnesses{{"turn", TurnsUsed(before, after, kB)},
                     {"news", NewNews(before, after, "Bland attempted to overcome Aland unsuccessfully\r\n")},
                     {"report", NewReports(before, after, kIdA, "Bland\x07 attacked you but lost.")}};
  };
  cases.push_back({"RegularAttack", nullptr, {battle}, 5});

  cases.push_back(StrikeCase("NuclearStrike", "N", Weapon::Nuclear,
                             "Bland hit Aland with a nuclear missile destroying ", "nuked your empire!"));
  cases.push_back(StrikeCase("ChemicalStrike", "C", Weapon::Chemical, "Bland hit Aland with chemical weapons!",
                             "Used chemical warfare against your empire!"));
  cases.push_back(StrikeCase("BiologicalStrike", "B", Weapon::Biological,
                             "Bland hit Aland with biological attacks!",
                             "Used biological warfare against your empire!"));

  // Nothing sent: the raid is lost, and the team loses some of its forces.
  Step raid{"the raid", Visit{"Bob Attacker", "P", {},
                              {{"Choice>", "1"},  // the first team
                               {"How many Soldiers? ", "\r"},
                               {"How many Jets? ", "\r"},
                               {"How many Tanks? ", "\r"}}}};
  raid.witnesses = [](const fs::path& before, const fs::path& after) {
    return Witnesses{{"turn", TurnsUsed(before, after, kB)},
                     {"news", NewNews(before, after, "Bland attempted to raid ")},
                     {"pirates", Changed(before, after, "PIRATES.CT")}};
  };
  cases.push_back({"PirateRaid", nullptr, {raid}, 5});

  // B stirs revolts in A; the next day A's visit runs the maintenance, which
  // settles it (and tells B how it went).
  Step file{"the operation filed",
            Visit{"Bob Attacker", "Q", {{"Turns left.\r\nChoice> ", "2"}, {"Choose a Target [", "A"}}}};
  file.day_offset = 0;
  file.prepare = [](EmpireTable& e) {
    e[kB].Agents = 20;  // too few for the pirates to take one
    e[kB].Coins = 2000000;
  };
  file.witnesses = [](const fs::path& before, const fs::path& after) {
    return Witnesses{{"turn", TurnsUsed(before, after, kB)},
                     {"filed", OpenCovertOps(after) - OpenCovertOps(before)},
                     {"agent", Empires(before)[kB].Agents - Empires(after)[kB].Agents},
                     {"coins", Empires(before)[kB].Coins != Empires(after)[kB].Coins ? 1 : 0}};
  };
  Step settle{"the operation settled", Visit{"Alice Defender"}};
  settle.day_offset = 1;
  settle.witnesses = [](const fs::path& before, const fs::path& after) {
    GameData b, a;
    const bool decoded = DecodeGameDataFile(ReadBytes(before / "GAMEDATA.CT"), b) &&
                         DecodeGameDataFile(ReadBytes(after / "GAMEDATA.CT"), a);
    return Witnesses{{"maintenance", !decoded ? -1 : a.LastMaintenanceDay > b.LastMaintenanceDay ? 1 : 0},
                     {"settled", OpenCovertOps(before) - OpenCovertOps(after)},
                     {"told", NewReports(before, after, kIdB, "revolts in ")}};
  };
  cases.push_back({"CovertOperation", nullptr, {file, settle}, 3, true});

  // B proposes peace; A accepts it.
  Step propose{"the proposal", Visit{"Bob Attacker", "Q",
                                     {{"Your choice? ", "1"}, {"RETURN to Abort] ", "A"}, {"Your choice? ", "0"}}}};
  propose.prepare = [](EmpireTable& e) { e[kA].Relation[kB] = e[kB].Relation[kA] = RelationNone; };
  propose.witnesses = [](const fs::path& before, const fs::path& after) {
    return Witnesses{{"proposed", OpenTreaties(after) - OpenTreaties(before)}};
  };
  propose.rerun_repeats = false;
  Step answer{"the answer", Visit{"Alice Defender", "Q", {{"Accept? (Y/n) ", "y"}}}};
  answer.witnesses = [](const fs::path& before, const fs::path& after) {
    const EmpireTable a = Empires(after);
    return Witnesses{{"answered", OpenTreaties(before) - OpenTreaties(after)},
                     {"A's relation", a[kA].Relation[kB] == RelationPeaceTreaty ? 1 : 0},
                     {"B's relation", a[kB].Relation[kA] == RelationPeaceTreaty ? 1 : 0},
                     {"B told", NewReports(before, after, kIdB, " accepted your ")}};
  };
  cases.push_back({"TreatyProposedAndAnswered", nullptr, {propose, answer}, 3});

  // A offers B 7 agents for 4 commanders; B accepts.
  Step offer{"the offer", Visit{"Alice Defender", "Q",
                                {{"Do you wish to do any trading? (y/N) ", "y"},
                                 {"RETURN to Abort] ", "B"},
                                 {"[1-9] ", "7"},
                                 {"Send how many Agents? ", "7\r"},
                                 {"[1-9] ", "\r"},
                                 {"[1-9] ", "4"},
                                 {"Demand how many Commanders? ", "4\r"},
                                 {"[1-9] ", "\r"},
                                 {"Send Trade Deal? (Y/n) ", "y"},
                                 {"RETURN to Abort] ", "\r"}}}};
  offer.prepare = [](EmpireTable& e) {
    e[kA].Agents = 20;  // too few for the pirates to take one
    e[kA].Carriers = 3;
    e[kA].Coins = 100000;
  };
  offer.witnesses = [](const fs::path& before, const fs::path& after) {
    const long sent = Empires(before)[kA].Agents - Empires(after)[kA].Agents;
    return Witnesses{{"turn", TurnsUsed(before, after, kA)},
                     {"filed", OpenDeals(after) - OpenDeals(before)},
                     {"agents sent", sent % 7 == 0 ? sent / 7 : -1}};
  };
  Step accept{"the acceptance", Visit{"Bob Attacker", "Q", {{"gnore for now] ", "Y"}}}};
  accept.prepare = [](EmpireTable& e) {
    e[kB].Agents = 0;
    e[kB].Commanders = 10;
  };
  accept.witnesses = [](const fs::path& before, const fs::path& after) {
    const EmpireTable b = Empires(before), a = Empires(after);
    const auto per = [](long change, long amount) { return change % amount == 0 ? change / amount : -1; };
    return Witnesses{{"settled", OpenDeals(before) - OpenDeals(after)},
                     {"B's agents", per(a[kB].Agents - b[kB].Agents, 7)},
                     {"B's commanders", per(b[kB].Commanders - a[kB].Commanders, 4)},
                     {"A's commanders", per(a[kA].Commanders - b[kA].Commanders, 4)}};
  };
  const auto trade_agreement = [](EmpireTable& e) {
    e[kA].Relation[kB] = e[kB].Relation[kA] = RelationTradeAgreement;
    e[kA].Commanders = 10;
  };
  cases.push_back({"TradeDealOfferedAndAnswered", trade_agreement, {offer, accept}, 3});

  Step message{"the message", Visit{"Alice Defender", "Q",
                                    {{"Do you wish to send a message? (y/N) ", "y"},
                                     {" Send to: ", "B\r"},
                                     {"# = a Number 0-7", "Hello Bob\r/s\r"},
                                     {"Do you wish to send another message? (y/N) ", "n"}}}};
  message.witnesses = [](const fs::path& before, const fs::path& after) {
    return Witnesses{{"turn", TurnsUsed(before, after, kA)},
                     {"message", MessagesFromA(after) - MessagesFromA(before)}};
  };
  cases.push_back({"MessageSent", nullptr, {message}, 5});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Actions, KillActionE2e, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return info.param.name; });

}  // namespace
}  // namespace cts::e2e
