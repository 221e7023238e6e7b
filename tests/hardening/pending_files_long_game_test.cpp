// A long planetary game on a scripted clock: three players call every day,
// read what waits for them (messages, messages from another kingdom, trade
// deals, treaty proposals) and file new ones against the others (messages,
// deals, proposals, covert operations, group strikes); every day a packet
// file from kingdom 3 brings messages for them and the mail event runs.
// Players go away and newcomers take their slots. Right after each daily
// maintenance the files of pending actions hold their live records only:
// MESSAGES.CT and MESSAGES.CTF what is still to be read by an empire that
// exists, TRADE.CT the open deals, TREATY.CT the unanswered proposals between
// existing empires, COVERT.CT nothing (all settled), SENDATCK.CT the group
// strikes still waiting; and none of them grows with the days played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/file.h"
#include "game/diplomacy/covert.h"
#include "game/diplomacy/message_record.h"
#include "game/diplomacy/messages.h"
#include "game/diplomacy/trade_deal_record.h"
#include "game/diplomacy/trade_deals.h"
#include "game/diplomacy/treaty.h"
#include "game/files/news.h"
#include "game/planetary/attack_parties.h"
#include "game/planetary/planet_messages.h"
#include "game/planetary/planetary_jobs.h"
#include "game/session/maintenance.h"
#include "tests/hardening/long_game.h"
#include "tests/planetary/planet_fixture.h"

namespace cts::test {
namespace {

class PendingFilesLongGameTest : public PlanetTest {
 protected:
  void SetUp() override { JoinPlanet(2); }

  size_t Records(const char* name, size_t size) {
    const auto bytes = ReadBytes(File(name));
    EXPECT_EQ(bytes.size() % size, 0u) << name << " holds a torn record";
    return bytes.size() / size;
  }
  // The slot holds the empire of that id.
  bool Holds(uint8_t letter, int32_t id) {
    return id > 0 && IsEmpireLetter(letter) && g().rec.Empire(static_cast<char>(letter)).EmpireId == id;
  }
  bool Live(int32_t id) {
    return id > 0 && std::any_of(g().rec.Empires.begin(), g().rec.Empires.end(),
                                 [&](const EmpireRecord& e) { return e.EmpireId == id; });
  }

  // The packet file kingdom 3 sends today: a message for every empire here.
  void MessagesFromKingdom3(int day) {
    std::string packet = ReconEntry(3, "Ironhold", 500);
    for (const EmpireRecord& e : g().rec.Empires) {
      if (e.EmpireId <= 0) continue;
      const char to = IndexLetter(static_cast<int>(&e - g().rec.Empires.data()));
      packet += Entry("MESSAGE", 2, EncodeRecord(FromIronhold({to}, "Greetings on day " + std::to_string(day))));
    }
    WriteFileBytes(Inbound() / ("007CTS$$.02" + std::to_string(day % 10)), packet);
  }

  // One call: into the game (the maintenance for the day's first caller),
  // what waits answered, and something new for each of the others.
  void Visit(const std::string& player) {
    g().door_settings.UserName = player;
    try {
      EnterGame(g());
    } catch (const ProgramExit& e) {
      FAIL() << player << " could not enter the game (exit code " << e.code << ")";
    }
    if (after_first_entry_) after_first_entry_();
    after_first_entry_ = nullptr;
    const char me = g().CurrentLetter;
    const int32_t my_id = g().CurrentEmpire().EmpireId;
    ShowReports(g());

    // Every message deleted, every deal and proposal rejected.
    size_t keys = 0;
    for (const MessageRecord& m : DecodeMessageFile(ReadBytes(File("MESSAGES.CT"))))
      keys += WaitsFor(m, g().rec, me) ? 1 : 0;
    keys_.Remote(std::string(keys, 'D'));
    ReadMessages(g());
    keys = 0;
    for (const PlanetMessageBody& b : DecodeRecords<PlanetMessageBody>(ReadBytes(File("MESSAGES.CTF")), kPlanetMessageSize))
      keys += WaitsFor(b.Message, g().rec, me) ? 1 : 0;
    keys_.Remote(std::string(keys, 'D'));
    ReadPlanetMessages(g());
    keys = 0;
    // Those not gone home for waiting more than six days.
    for (const TradeDealRecord& d : CurrentTradeDeals(g()).value_or(std::vector<TradeDealRecord>{}))
      keys += d.Open() && d.RecipientId == my_id && std::trunc(d.SentDay) + 6 >= std::trunc(g().Today) ? 1 : 0;
    keys_.Remote(std::string(keys, 'N'));
    ReceiveTradeDeals(g());
    keys = 0;
    for (const TreatyRecord& r : DecodeTreatyFile(ReadBytes(File("TREATY.CT"))))
      keys += r.TreatyKind > 0 && r.RecipientId == my_id && Holds(r.SenderLetter, r.SenderId) ? 1 : 0;
    keys_.Remote(std::string(keys, 'N'));
    HandleTreatyMail(g());
    EXPECT_TRUE(keys_.Empty()) << player << " was not asked what the files hold for it";

    std::vector<TradeDealRecord> deals = CurrentTradeDeals(g()).value_or(std::vector<TradeDealRecord>{});
    for (const EmpireRecord& other : g().rec.Empires) {
      if (other.EmpireId <= 0 || other.EmpireId == my_id) continue;
      const char letter = IndexLetter(static_cast<int>(&other - g().rec.Empires.data()));
      MessageRecord m = ClearedMessage();
      m.Sender = static_cast<uint8_t>(me);
      m.SenderId = my_id;
      m.Recipients[LetterSlot(letter)] = other.EmpireId;
      m.Lines[0] = "From " + player;
      AppendMessage(g(), m);
      TradeDealRecord deal;
      deal.SenderId = my_id;
      deal.RecipientId = other.EmpireId;
      deal.SenderLetter = static_cast<uint8_t>(me);
      deal.RecipientLetter = static_cast<uint8_t>(letter);
      deal.SentDay = g().Today;
      deals.push_back(deal);
      AppendTreaty(g(), {my_id, other.EmpireId, static_cast<uint8_t>(me), static_cast<uint8_t>(letter), 1});
      FileCovertOp(g(), {my_id, other.EmpireId, 0, static_cast<uint8_t>(me), static_cast<uint8_t>(letter), ' ',
                         CovertDemoralize});
    }
    KeepTradeDeals(g(), deals);
    // A group strike on kingdom 3, leaving in two days.
    const AttackPartyRecord party = GroupStrikeOnKingdom3('A', 17, std::trunc(g().Today) + 2, 10, me);
    const auto p = EncodeRecord(party);
    WriteFileBytes(File("SENDATCK.CT"), ReadFileBytes(File("SENDATCK.CT")) + std::string(p.begin(), p.end()));
    parties_.push_back(party.DepartureDay);
    g().CurrentEmpire().LastPlayDay = g().Today;
    SaveGameFiles(g());
  }

  std::function<void()> after_first_entry_;
  std::vector<double> parties_;  // the departure days of the group strikes filed and not yet launched
};

TEST_F(PendingFilesLongGameTest, FilesOfPendingActionsHoldTheirLiveRecordsOnly) {
  std::vector<std::string> players = {"ADA", "BOB", "CY"};
  for (size_t i = 0; i < players.size(); ++i)
    Found(static_cast<char>('A' + i), players[i], players[i] + "LAND");
  SaveGameFiles(g());

  constexpr int kDays = 100;
  int newcomers = 0, maintenances = 0;
  size_t largest[6] = {};
  for (int day = 1; day <= kDays; ++day) {
    clock_.Set(DayAfterStart(day));
    TakeToday(g());
    if (day % 30 == 0) players.erase(players.begin());
    if (players.size() < 3 && day % 30 == 20) {
      const std::string name = "NEW" + std::to_string(++newcomers);
      ASSERT_NE(FoundInFreeSlot(name, name + "LAND"), nullptr);
      SaveGameFiles(g());
      players.push_back(name);
    }

    // What the files hold before the day's maintenance.
    const std::vector<MessageRecord> messages = DecodeMessageFile(ReadBytes(File("MESSAGES.CT")));
    const auto ctf = ReadBytes(File("MESSAGES.CTF"));
    const std::vector<TradeDealRecord> deals = DecodeTradeDeals(ReadBytes(File("TRADE.CT")));
    const std::vector<TreatyRecord> treaties = DecodeTreatyFile(ReadBytes(File("TREATY.CT")));
    after_first_entry_ = [&] {
      ++maintenances;
      // Live by the empires the maintenance left.
      size_t waiting = 0, waiting_ctf = 0, open = 0, proposals = 0;
      for (const MessageRecord& m : messages) waiting += NoValidRecipient(m, g().rec) ? 0 : 1;
      for (const PlanetMessageBody& b : DecodeRecords<PlanetMessageBody>(ctf, kPlanetMessageSize))
        waiting_ctf += NoValidRecipient(b.Message, g().rec) ? 0 : 1;
      for (const TradeDealRecord& d : deals) open += d.Open() && Live(d.SenderId) ? 1 : 0;
      for (const TreatyRecord& r : treaties)
        proposals += r.TreatyKind > 0 && Holds(r.RecipientLetter, r.RecipientId) && Live(r.SenderId) ? 1 : 0;
      const size_t now[6] = {Records("MESSAGES.CT", kMessageRecordSize),
                             Records("MESSAGES.CTF", kPlanetMessageSize),
                             Records("TRADE.CT", kTradeDealRecordSize),
                             Records("TREATY.CT", kTreatyRecordSize),
                             Records("COVERT.CT", kCovertOpRecordSize),
                             Records("SENDATCK.CT", kAttackPartyRecordSize)};
      EXPECT_EQ(now[0], waiting) << "MESSAGES.CT on day " << day;
      EXPECT_EQ(now[1], waiting_ctf) << "MESSAGES.CTF on day " << day;
      EXPECT_EQ(now[2], open) << "TRADE.CT on day " << day;
      EXPECT_EQ(now[3], proposals) << "TREATY.CT on day " << day;
      EXPECT_EQ(now[4], 0u) << "COVERT.CT on day " << day;
      EXPECT_EQ(now[5], parties_.size()) << "SENDATCK.CT on day " << day;
      for (const AttackPartyRecord& p : DecodePartyFile(ReadBytes(File("SENDATCK.CT"))))
        EXPECT_GT(p.Kind, 0) << "a sent party stays in SENDATCK.CT on day " << day;
      for (size_t i = 0; i < 6; ++i) largest[i] = std::max(largest[i], now[i]);
    };
    MessagesFromKingdom3(day);
    for (const std::string& p : players) Visit(p);
    ASSERT_FALSE(after_first_entry_) << "no maintenance on day " << day;

    // The mail event; the mailer sends the packet files and kills the netmail.
    ASSERT_TRUE(RunJob(RunPlanetaryJob));
    // A party sent to kingdom 3, which never answers, is kept a while only.
    for (const AttackPartyRecord& p : DecodePartyFile(ReadBytes(File("SENTATCK.CT"))))
      EXPECT_GE(p.DepartureDay, std::trunc(g().Today) - kSentPartyKeepDays) << "SENTATCK.CT on day " << day;
    std::erase_if(parties_, [&](double departure) { return departure <= g().Today; });
    for (const fs::path& m : FilesOf(Netmail())) fs::remove(Netmail() / m);
  }
  EXPECT_EQ(maintenances, kDays);
  EXPECT_EQ(newcomers, 2);  // on days 50 and 80
  // Three players, two others each: a day's worth or two of everything, not
  // a hundred days of it.
  EXPECT_LE(largest[0], 2u * 6 + 2 * 10);  // and a leaver's until its empire goes
  EXPECT_LE(largest[1], 2u * 3 + 10);
  EXPECT_LE(largest[2], 2u * 6 + 2 * 10);
  EXPECT_LE(largest[3], 2u * 6 + 2 * 10);
  EXPECT_LE(largest[5], 3u * 3);
  for (size_t i : {0, 1, 2, 3, 5}) EXPECT_GT(largest[i], 0u) << "file " << i << " was never used";
}

}  // namespace
}  // namespace cts::test
