// Two boards of one planet on this machine, each with its own game directory,
// node list and settings, and the real mail software between them: binkd
// carries the files over 127.0.0.1, with crashmail turning the game's
// file-attach netmail into binkd's outbound in the netmail way, and with the
// game writing binkd's flow files itself in the other way.
//
// Board 1 asks for a recon of board 2; both boards run their mail event
// (CTS PLANETARY, the tosser, the mailer) until board 1's PLANET.CTS holds
// board 2's empires by name and score. Every program runs under `timeout`;
// the mailer's servers are started and stopped by the test.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/context.h"
#include "game/records/codec.h"
#include "game/planetary/packet_inbound.h"
#include "game/planetary/packet_outbound.h"
#include "game/planetary/packet_queue.h"
#include "game/planetary/planet_config.h"
#include "game/planetary/planet_file.h"
#include "game/planetary/planet_messages.h"
#include "game/planetary/planetary_menu.h"
#include "game/files/game_files.h"
#include "game/records/game_clock.h"
#include "game/records/record_files.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"
#include "tests/planetary_e2e/mail_processes.h"

namespace cts {
namespace {

namespace fs = std::filesystem;
using namespace mail_test;

constexpr const char* kPassword = "CTSloop";

using test::ReadBytes;
using test::ReadText;
using test::WriteText;

enum class Way { Netmail, FlowFile };

// One board: its game directory and its mail software's folders.
struct Board {
  int Number = 0;  // kingdom and node number
  fs::path Root;
  fs::path Game() const { return Root / "game"; }
  fs::path Mail(std::string_view sub) const { return Root / "mail" / std::string(sub); }
  fs::path Log(std::string_view name) const { return Mail("log") / std::string(name); }
};

class MailRunE2e : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    if (!OnPath("binkd") || !OnPath("crashmail") || !OnPath("timeout"))
      GTEST_FAIL() << "binkd, crashmail and timeout are needed: scripts/setup.sh installs them";
    root_ = scratch_.Path();
    for (int n : {1, 2}) {
      Board& b = boards_[n - 1];
      b.Number = n;
      b.Root = root_ / ("b" + std::to_string(n));
      fs::create_directories(b.Game());
      for (const char* sub : {"inbound", "insecure", "outbound", "netmail", "packets", "tmp", "bad", "log"})
        fs::create_directories(b.Mail(sub));
      WriteText(b.Game() / "CTNODES.DAT",
               "1\r\nFirst Board\r\n99/1\r\nAvon\r\nCT\r\nUSA\r\n------\r\n"
               "2\r\nSecond Board\r\n99/2\r\nBrest\r\nBR\r\nFrance\r\n------\r\n");
      const std::string name = n == 1 ? "First Board" : "Second Board of the West";
      WriteText(b.Game() / "PLANDATA.BBS",
               "Loopback test board\r\n" + name + "\r\n99/" + std::to_string(n) + "\r\n" +
                   b.Mail("inbound").string() + "/\r\n" + b.Mail("netmail").string() + "/\r\n7\r\n" +
                   (GetParam() == Way::FlowFile ? b.Mail("outbound").string() + "/" : std::string()) +
                   "\r\n");
      WriteText(root_ / "enter.keys", std::string(40, '\r'));
      ASSERT_EQ(Cts(b, {"RESET"}, root_ / "enter.keys"), 0) << ReadText(b.Log("cts.out"));
      ASSERT_EQ(Cts(b, {"P_SETUP"}), 0) << ReadText(b.Log("cts.out"));
    }
    for (const Board& b : boards_) ConfigureTosser(b);
  }
  void TearDown() override {
    for (pid_t p : servers_) Stop(p);
  }

  // `days_ago`: the run made that many days before now (faketime).
  int Cts(const Board& b, const std::vector<std::string>& args, const fs::path& input = "/dev/null",
          int days_ago = 0) {
    std::vector<std::string> argv = {CtsProgram().string()};
    if (days_ago > 0) {
      // The library goes before the sanitizer's.
      const char* asan = std::getenv("ASAN_OPTIONS");
      if (!asan || !std::strstr(asan, "verify_asan_link_order"))
        ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
      argv.insert(argv.begin(), {"env", "LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                                 "FAKETIME=-" + std::to_string(days_ago) + "d"});
    }
    argv.insert(argv.end(), args.begin(), args.end());
    return RunBounded(argv, b.Game(), b.Log("cts.out"), 20, input);
  }

  // The mailer's configuration, for the ports of this exchange.
  void Configure(const Board& b, int own_port, int other_port) {
    const Board& o = boards_[2 - b.Number];
    WriteText(b.Mail("binkd.cfg"),
             "domain fidonet " + b.Mail("outbound").string() + " 1\n" +
                 "address 1:99/" + std::to_string(b.Number) + "@fidonet\n"
                 "sysname \"CTS test board " + std::to_string(b.Number) + "\"\n"
                 "location \"loopback\"\nsysop \"CTS System\"\nnodeinfo 115200,TCP,BINKP\n"
                 "log " + b.Log("binkd.log").string() + "\nloglevel 5\nconlog 3\n"
                 "listen 127.0.0.1:" + std::to_string(own_port) + "\nbindaddr 127.0.0.1\n"
                 "connect-timeout 10s\ntimeout 20s\nrescan-delay 1s\ncall-delay 1s\n"
                 "inbound " + b.Mail("inbound").string() + "\n"
                 "inbound-nonsecure " + b.Mail("insecure").string() + "\n"
                 "temp-inbound " + b.Mail("tmp").string() + "\n"
                 "pid-file " + b.Mail("binkd.pid").string() + "\n"
                 "node 1:99/" + std::to_string(o.Number) + "@fidonet 127.0.0.1:" + std::to_string(other_port) +
                 " " + kPassword + "\n");
  }

  void ConfigureTosser(const Board& b) {
    const Board& o = boards_[2 - b.Number];
    const std::string aka = "1:99/" + std::to_string(b.Number);
    WriteText(b.Mail("crashmail.prefs"),
             "SYSOP \"CTS System\"\nLOGFILE \"" + b.Log("crashmail.log").string() + "\"\nLOGLEVEL 4\n"
             "STATSFILE \"" + b.Log("crashmail.stats").string() + "\"\n"
             "INBOUND \"" + b.Mail("inbound").string() + "\"\n"
             "OUTBOUND \"" + b.Mail("outbound").string() + "\"\n"
             "PACKETDIR \"" + b.Mail("packets").string() + "\"\n"
             "TEMPDIR \"" + b.Mail("tmp").string() + "\"\n"
             "CREATEPKTDIR \"" + b.Mail("tmp").string() + "\"\n"
             "ALLOWKILLSENT\nAKA " + aka + "\nNODE 1:99/" + std::to_string(o.Number) + " \"\" \"\"\n"
             "ROUTE \"*:*/*.*\" \"*:*/*.*\" " + aka + "\n"
             "NETMAIL \"NETMAIL\" " + aka + " MSG \"" + b.Mail("netmail").string() + "\"\n"
             "AREA \"BAD\" " + aka + " MSG \"" + b.Mail("bad").string() + "\"\n");
  }

  int Crashmail(const Board& b, const char* what) {
    return RunBounded({"crashmail", "SETTINGS", b.Mail("crashmail.prefs").string(), what}, b.Root, b.Log("crashmail.out"), 20);
  }

  // The receiving board's mailer answers; the sending board's calls it and
  // quits when its mail is sent.
  void CarryMail(const Board& from, const Board& to) {
    const int port = FreePort();
    ASSERT_GT(port, 0);
    Configure(to, port, port + 1);
    Configure(from, port + 1, port);
    const std::string log_before = ReadText(to.Log("binkd.log"));
    const size_t listening_before = Count(log_before, "listen on");
    pid_t server = Start({"binkd", "-s", to.Mail("binkd.cfg").string()}, to.Root, to.Log("binkd.out"), 60);
    servers_.push_back(server);
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
      up = Count(ReadText(to.Log("binkd.log")), "listen on") > listening_before;
      if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(up) << "binkd of board " << to.Number << " does not listen:\n" << ReadText(to.Log("binkd.out"));
    EXPECT_EQ(RunBounded({"binkd", "-p", from.Mail("binkd.cfg").string()}, from.Root, from.Log("binkd.out"), 30), 0)
        << ReadText(from.Log("binkd.log"));
    Stop(server);
    servers_.pop_back();
  }

  // The sysop's mail event: the game, then the tosser, then the mailer.
  // On the netmail way a kingdom gets one file of a name a day (the tosser
  // copies it by name before it is sent): a test with several events of a
  // board between the same two boards has them on days of their own.
  void MailEvent(const Board& b, int days_ago = 0) {
    ASSERT_EQ(Cts(b, {"PLANETARY"}, "/dev/null", days_ago), 0) << ReadText(b.Log("cts.out"));
    if (GetParam() == Way::Netmail) {
      ASSERT_EQ(Crashmail(b, "TOSS"), 0);
      ASSERT_EQ(Crashmail(b, "SCAN"), 0);
    }
    CarryMail(b, boards_[2 - b.Number]);
  }

  static size_t Count(const std::string& text, std::string_view what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  // Changes one empire of a board's EMPIRES.CT.
  template <class Change>
  void ChangeEmpire(const Board& b, char letter, Change change) {
    EmpireTable t;
    ASSERT_TRUE(ReadEmpiresFile(b.Game() / "EMPIRES.CT", t).ok());
    change(t[LetterSlot(letter)]);
    ASSERT_TRUE(WriteEmpiresFile(b.Game() / "EMPIRES.CT", t));
  }
  // An empire of a board founded the way its player's visit would.
  void FoundEmpire(const Board& b, char letter, const std::string& name, int32_t score, int32_t id) {
    ChangeEmpire(b, letter, [&](EmpireRecord& e) {
      e.PlayerName = "PLAYER " + name;
      e.EmpireName = name;
      e.Score = score;
      e.EmpireId = id;
    });
  }
  EmpireRecord EmpireOf(const Board& b, char letter) {
    EmpireTable t;
    EXPECT_TRUE(ReadEmpiresFile(b.Game() / "EMPIRES.CT", t).ok());
    return t[LetterSlot(letter)];
  }
  std::vector<ReportRecord> ReportsOf(const Board& b) {
    return DecodeRecords<ReportRecord>(ReadBytes(b.Game() / "REPORTS.CT"), kReportRecordSize);
  }

  // A game of the board, as a visit has it, for what a player does.
  struct Visit {
    explicit Visit(const fs::path& dir) : game(Platform{console, keyboard, clock, random}, dir) {}
    LocalConsole console;
    ScriptedKeyboard keyboard;
    SystemClock clock;
    StdRandom random;
    Game game;
  };

  PlanetRecord PlanetOf(const Board& b, int kingdom) {
    const std::vector<uint8_t> bytes = ReadBytes(b.Game() / "PLANET.CTS");
    EXPECT_EQ(bytes.size(), 50u * kPlanetRecordSize);
    return DecodePlanetFile(bytes)[static_cast<size_t>(kingdom - 1)];
  }

  test::ScratchDir scratch_{"ctsmail"};
  fs::path root_;
  Board boards_[2];
  std::vector<pid_t> servers_;
};

TEST_P(MailRunE2e, BoardOneLearnsBoardTwosEmpiresThroughTheMail) {
  const Board& one = boards_[0];
  const Board& two = boards_[1];
  FoundEmpire(two, 'A', "Stormhold", 4242, 1);
  FoundEmpire(two, 'D', "Ravencrest", 17, 2);

  {  // a player of board 1 asks for a recon of kingdom 2
    Visit v(one.Game());
    ASSERT_TRUE(LoadPlanetaryConfig(v.game));
    ASSERT_EQ(v.game.planet.Settings.OwnKingdom, 1);
    ASSERT_TRUE(RequestRecon(v.game, 2));
  }

  MailEvent(one);  // the request (with board 1's own recon) goes to board 2
  EXPECT_EQ(PlanetOf(two, 1).HaveRecon, 0) << "board 2 has not run its event yet";
  MailEvent(two);  // board 2 takes it in and answers with its recon
  const PlanetRecord first = PlanetOf(two, 1);
  EXPECT_EQ(first.HaveRecon, 1);
  EXPECT_EQ(first.Kingdom, 1);
  ASSERT_EQ(Cts(one, {"PLANETARY"}), 0) << ReadText(one.Log("cts.out"));  // board 1 takes the answer

  const PlanetRecord recon = PlanetOf(one, 2);
  EXPECT_EQ(recon.Kingdom, 2);
  EXPECT_EQ(recon.HaveRecon, 1);
  EXPECT_EQ(recon.EmpireName(0), "Stormhold");
  EXPECT_EQ(recon.Score[0], 4242);
  EXPECT_EQ(recon.EmpireName(3), "Ravencrest");
  EXPECT_EQ(recon.Score[3], 17);
  EXPECT_EQ(recon.Version, "v0.0601\xE2");

  // The packet files went through the mailers.
  EXPECT_NE(ReadText(two.Log("binkd.log")).find("rcvd: 007CTS$$.02"), std::string::npos);
  EXPECT_NE(ReadText(two.Log("binkd.log")).find("rcvd: CTNODES.DAT"), std::string::npos)
      << "kingdom 1 hands out its node list";
  EXPECT_NE(ReadText(one.Log("binkd.log")).find("rcvd: 007CTS$$.01"), std::string::npos);
  // Everything that arrived was taken in; nothing was put aside or refused.
  for (const Board* b : {&one, &two}) {
    for (const auto& f : fs::directory_iterator(b->Mail("inbound")))
      EXPECT_EQ(f.path().filename().string().find("CTS$$"), std::string::npos) << f.path();
    EXPECT_FALSE(fs::exists(b->Mail("CTSBAD"))) << b->Number;
    EXPECT_FALSE(fs::exists(b->Game() / "ERRORS.LOG")) << ReadText(b->Game() / "ERRORS.LOG");
  }
  if (GetParam() == Way::FlowFile) {
    EXPECT_TRUE(fs::is_empty(one.Mail("netmail"))) << "the mailer alone: no netmail";
    for (const Board* b : {&one, &two}) {
      ASSERT_TRUE(fs::is_directory(b->Game() / "OUTBOUND" / "SPOOL"));
      for (const auto& f : fs::recursive_directory_iterator(b->Game() / "OUTBOUND" / "SPOOL"))
        EXPECT_FALSE(f.is_regular_file()) << f.path() << ": the mailer deletes each copy it sent";
    }
  }
}

// A player of board 1 spies on and strikes an empire of board 2; the mail
// carries the operations there and their results back.
TEST_P(MailRunE2e, OperationsGoToTheOtherBoardAndTheirResultsComeBack) {
  const Board& one = boards_[0];
  const Board& two = boards_[1];
  FoundEmpire(one, 'A', "Avalon", 100, 1);
  FoundEmpire(two, 'A', "Stormhold", 4242, 1);
  ChangeEmpire(one, 'A', [](EmpireRecord& e) {
    e.Coins = 1000000;
    e.Agents = 50;
    e.Soldiers = 300;
    e.Commanders = 4;
    e.TurnsLeft = 5;
  });
  ChangeEmpire(two, 'A', [](EmpireRecord& e) {
    e.Agents = 0;
    e.Soldiers = e.MissileBases = e.Tanks = 0;
    e.Jets = 7;
    e.Morale = 88;
    e.CoastalRegions = 50;
    e.RiverRegions = e.AgriculturalRegions = e.DesertRegions = e.IndustrialRegions = e.UrbanRegions =
        e.MountainRegions = 0;
  });

  // Board 1 learns board 2's empires.
  {
    Visit v(one.Game());
    ASSERT_TRUE(LoadPlanetaryConfig(v.game));
    ASSERT_TRUE(RequestRecon(v.game, 2));
  }
  MailEvent(one, 1);
  MailEvent(two, 2);
  ASSERT_EQ(Cts(one, {"PLANETARY"}), 0) << ReadText(one.Log("cts.out"));
  ASSERT_EQ(PlanetOf(one, 2).EmpireName(0), "Stormhold");

  {  // Avalon's turn: a spy, then 100 soldiers against Stormhold.
    Visit v(one.Game());
    ASSERT_TRUE(LoadPlanetaryConfig(v.game));
    LoadGameFiles(v.game);
    v.game.Today = DayNumber(ReadClock(v.clock));
    v.game.CurrentLetter = 'A';
    v.keyboard.Push("Y" "2" "1" "2\r" "A" "5" "2\r" "A" "100\r" "\r" "\r" "Y");
    v.keyboard.Push("6" "2\r" "A\r" "Hello from Avalon\r" "/S\r" "0");
    ASSERT_TRUE(PlanetaryOperations(v.game));
  }
  const EmpireRecord sent = EmpireOf(one, 'A');
  EXPECT_EQ(sent.Soldiers, 200);
  EXPECT_EQ(sent.TerrorOpsToday, 1);
  EXPECT_EQ(sent.SingleStrikesToday, 1);

  MailEvent(one);  // the operations and the message go to board 2
  MailEvent(two, 1);  // board 2 decides them and sends the results back
  ASSERT_EQ(Cts(one, {"PLANETARY"}), 0) << ReadText(one.Log("cts.out"));

  {  // Stormhold's player reads the message after the local ones and answers it.
    Visit v(two.Game());
    ASSERT_TRUE(LoadPlanetaryConfig(v.game));
    LoadGameFiles(v.game);
    v.game.Today = DayNumber(ReadClock(v.clock));
    v.game.CurrentLetter = 'A';
    v.keyboard.Push("R" "Y" "Thanks, Avalon\r" "/S\r");
    ReadPlanetMessages(v.game);
    EXPECT_FALSE(v.keyboard.KeyPressed()) << "every key was read";
  }
  MailEvent(two);  // the reply goes back
  ASSERT_EQ(Cts(one, {"PLANETARY"}), 0) << ReadText(one.Log("cts.out"));
  {
    const std::vector<uint8_t> bytes = ReadBytes(one.Game() / "MESSAGES.CTF");
    ASSERT_EQ(bytes.size(), kPlanetMessageSize);
    PlanetMessageBody reply;
    ASSERT_TRUE(DecodeRecord(std::span<const uint8_t>(bytes), reply));
    EXPECT_EQ(reply.SenderKingdom, 2);
    EXPECT_EQ(reply.Message.Sender, 'A');
    EXPECT_EQ(reply.Message.Recipients[0], 1) << "to Avalon alone";
    EXPECT_EQ(reply.Message.Lines[0].substr(0, 14), "Thanks, Avalon");
    const std::vector<uint8_t> answered = ReadBytes(two.Game() / "MESSAGES.CTF");
    ASSERT_EQ(answered.size(), kPlanetMessageSize);
    PlanetMessageBody first;
    ASSERT_TRUE(DecodeRecord(std::span<const uint8_t>(answered), first));
    EXPECT_EQ(first.Message.Lines[0].substr(0, 17), "Hello from Avalon");
    EXPECT_EQ(first.Message.Recipients[0], -1) << "answered, so deleted";
  }

  // Board 2's defender has the report and the news line.
  const EmpireRecord defender = EmpireOf(two, 'A');
  EXPECT_EQ(TotalRegions(defender), 40);
  bool invasion_reported = false;
  for (const ReportRecord& r : ReportsOf(two))
    if (r.RecipientId == 1 && r.ReportLines[0] == "Planetary Invasion From First Board by Avalon") {
      invasion_reported = true;
      EXPECT_EQ(r.ReportLines[1], "Your forces were crushed by the enemy!");
      EXPECT_EQ(r.ReportLines[2], "You lost 10 Regions!");
    }
  EXPECT_TRUE(invasion_reported);
  EXPECT_NE(ReadText(two.Game() / "CTNEWS.TOD").find("Stormhold invaded from First Board (Avalon) - 10 regions lost!"),
            std::string::npos)
      << ReadText(two.Game() / "CTNEWS.TOD");

  // Board 1's player has the spy report and the strike's result, and the
  // survivors are back.
  std::vector<std::string> lines;
  for (const ReportRecord& r : ReportsOf(one))
    if (r.RecipientId == 1)
      for (const std::string& l : r.ReportLines)
        if (!l.empty()) lines.push_back(l);
  // Against no defence at most two in a hundred are lost (the blur of the
  // battle's count).
  const EmpireRecord home = EmpireOf(one, 'A');
  const int32_t survivors = home.Soldiers - 200;
  EXPECT_GE(survivors, 98);
  EXPECT_LE(survivors, 100);
  const std::vector<std::string> expected = {
      "Military Status of Stormhold:    Soldiers = 0    Jets = 7",
      "Missile Bases = 0   Tanks = 0   Morale = 88%",
      "An Attack Party has returned from Stormhold (Second Board)",
      "Your forces blew the enemy away and captured 10 Regions!",
      std::to_string(survivors) + " Soldiers, 0 Jets, and 0 Tanks returned home.",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(home.Commanders, 4) << "the commanders come home";
  EXPECT_EQ(home.UnassignedRegions, sent.UnassignedRegions + 10);
  EXPECT_NE(ReadText(one.Game() / "CTNEWS.TOD").find("An Attack Party has returned from Stormhold (Second Board) with 10 regions!"),
            std::string::npos)
      << ReadText(one.Game() / "CTNEWS.TOD");
  for (const Board* b : {&one, &two}) {
    EXPECT_FALSE(fs::exists(b->Mail("CTSBAD"))) << b->Number;
    EXPECT_FALSE(fs::exists(b->Game() / "ERRORS.LOG")) << ReadText(b->Game() / "ERRORS.LOG");
    EXPECT_FALSE(fs::exists(b->Game() / "COMMIT.JNL"));
  }
}

INSTANTIATE_TEST_SUITE_P(BothWays, MailRunE2e, ::testing::Values(Way::Netmail, Way::FlowFile),
                         [](const auto& info) { return info.param == Way::Netmail ? "Netmail" : "FlowFile"; });

}  // namespace
}  // namespace cts
