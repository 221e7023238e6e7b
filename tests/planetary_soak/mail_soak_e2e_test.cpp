// Three boards of one planet through Debian's binkd on 127.0.0.1, with a
// password per pair: kingdoms 1 and 2 hand their files to crashmail by
// netmail, kingdom 3 writes the mailer's outbound itself. Over many game
// days (faketime) each board runs its mail event twice a day, all three in
// the same second, and the players send tagged messages and spy
// operations. On the way CTS PLANETARY is killed at random moments, the
// link of kingdom 2 is down for days, received files are delivered again
// and a busy flag of a killed run is left behind. At the end every tagged
// message has arrived exactly once and every operation has been decided
// once and answered once.
//
// The boards' events of a round run side by side, as cron starts them, on
// one fake clock running ten times as fast as the real one (a run waiting
// for its kingdom's window of file times waits a tenth as long); the
// kernel stamps the tosser's copies with the real time, so the test gives
// each the time of that moment on the board's clock. The mailers call once
// every event of the round is done.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "game/context.h"
#include "game/files/game_files.h"
#include "game/planetary/mail.h"
#include "game/planetary/packet_queue.h"
#include "game/planetary/planet_config.h"
#include "game/planetary/planet_messages.h"
#include "game/planetary/planetary_menu.h"
#include "game/planetary/terrorist_ops.h"
#include "game/records/codec.h"
#include "game/records/game_clock.h"
#include "game/records/record_files.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "tests/planetary_e2e/mail_processes.h"
#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"

namespace cts {
namespace {

namespace fs = std::filesystem;
using namespace mail_test;
using test::ReadBytes;
using test::ReadText;
using test::WriteText;

constexpr int kBoards = 3;
constexpr const char* kFakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
constexpr int kDays = 8;          // days with players
constexpr int kDrainDays = 6;     // days at most for what is still on the way
constexpr int kKillsWanted = 100;
constexpr int kLinkDownFrom = 2, kLinkDownTo = 4;  // kingdom 2 unreachable on these days
// The game's clock runs this many times as fast as the real one, so that a
// run waiting for its kingdom's window of file times waits a tenth as long.
constexpr double kClockRate = 10;

double RealNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The fake clock of one mail round: it shows the round's time of day when the
// round starts and runs kClockRate times as fast from then on; every run of
// the game in the round (the killed ones too) reads it.
struct RoundClock {
  double Fake0 = 0;  // seconds since 1970
  double Real0 = 0;
  double At(double real) const { return Fake0 + kClockRate * (real - Real0); }
};

struct Board {
  int K = 0;
  bool Netmail = true;
  int Port = 0;
  fs::path Root;
  pid_t Server = 0;
  fs::path Game() const { return Root / "game"; }
  fs::path Mail(std::string_view sub) const { return Root / "mail" / std::string(sub); }
  fs::path Log(std::string_view name) const { return Mail("log") / std::string(name); }
};

std::string Password(int a, int b) { return "CTS" + std::to_string(std::min(a, b)) + "x" + std::to_string(std::max(a, b)); }

class MailSoakE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("binkd") || !OnPath("crashmail") || !fs::exists(kFakeTimeLibrary) || !OnPath("timeout"))
      GTEST_FAIL() << "binkd, crashmail, faketime and timeout are needed: scripts/setup.sh installs them";
    // libfaketime goes before the sanitizer's library.
    const char* asan = std::getenv("ASAN_OPTIONS");
    if (!asan || !std::strstr(asan, "verify_asan_link_order"))
      ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
    const fs::path root = scratch_.Path();
    std::string nodes;
    for (int k = 1; k <= kBoards; ++k) rngs_[k].seed(23 + k);
    const char* names[] = {"", "Northland", "Eastmarch", "Southreach"};
    for (int k = 1; k <= kBoards; ++k)
      nodes += std::to_string(k) + "\r\n" + names[k] + "\r\n99/" + std::to_string(k) + "\r\nTown\r\nST\r\nLand\r\n---\r\n";
    for (int k = 1; k <= kBoards; ++k) {
      Board& b = boards_[k];
      b.K = k;
      b.Netmail = k != 3;
      b.Root = root / ("b" + std::to_string(k));
      b.Port = FreePort();
      ASSERT_GT(b.Port, 0);
      fs::create_directories(b.Game());
      for (const char* sub : {"inbound", "insecure", "outbound", "netmail", "packets", "tmp", "bad", "log"})
        fs::create_directories(b.Mail(sub));
      WriteText(b.Game() / "CTNODES.DAT", nodes);
      WriteText(b.Game() / "PLANDATA.BBS", "Soak board\r\n" + std::string(names[k]) + "\r\n99/" + std::to_string(k) +
                                               "\r\n" + b.Mail("inbound").string() + "/\r\n" +
                                               b.Mail("netmail").string() + "/\r\n7\r\n" +
                                               (b.Netmail ? std::string() : b.Mail("outbound").string()) + "\r\n");
    }
    for (int k = 1; k <= kBoards; ++k) {
      Board& b = boards_[k];
      std::string cfg = "domain fidonet " + b.Mail("outbound").string() + " 1\naddress 1:99/" + std::to_string(k) +
                        "@fidonet\nsysname \"CTS soak " + std::to_string(k) +
                        "\"\nlocation \"loopback\"\nsysop \"CTS System\"\nnodeinfo 115200,TCP,BINKP\n"
                        "log " + b.Log("binkd.log").string() + "\nloglevel 4\nconlog 0\n"
                        "listen 127.0.0.1:" + std::to_string(b.Port) + "\nbindaddr 127.0.0.1\n"
                        "connect-timeout 5s\ntimeout 20s\nrescan-delay 1s\ncall-delay 1s\n"
                        "kill-old-bsy 600\n"
                        "inbound " + b.Mail("inbound").string() + "\ninbound-nonsecure " + b.Mail("insecure").string() +
                        "\ntemp-inbound " + b.Mail("tmp").string() + "\n";
      std::string prefs = "SYSOP \"CTS System\"\nLOGFILE \"" + b.Log("crashmail.log").string() + "\"\nLOGLEVEL 3\n"
                          "INBOUND \"" + b.Mail("inbound").string() + "\"\nOUTBOUND \"" + b.Mail("outbound").string() +
                          "\"\nPACKETDIR \"" + b.Mail("packets").string() + "\"\nTEMPDIR \"" + b.Mail("tmp").string() +
                          "\"\nCREATEPKTDIR \"" + b.Mail("tmp").string() + "\"\nALLOWKILLSENT\nAKA 1:99/" +
                          std::to_string(k) + "\n";
      for (int o = 1; o <= kBoards; ++o) {
        if (o == k) continue;
        cfg += "node 1:99/" + std::to_string(o) + "@fidonet 127.0.0.1:" + std::to_string(boards_[o].Port) + " " +
               Password(k, o) + "\n";
        prefs += "NODE 1:99/" + std::to_string(o) + " \"\" \"\"\n";
      }
      prefs += "ROUTE \"*:*/*.*\" \"*:*/*.*\" 1:99/" + std::to_string(k) + "\nNETMAIL \"NETMAIL\" 1:99/" +
               std::to_string(k) + " MSG \"" + b.Mail("netmail").string() + "\"\nAREA \"BAD\" 1:99/" +
               std::to_string(k) + " MSG \"" + b.Mail("bad").string() + "\"\n";
      WriteText(b.Mail("binkd.cfg"), cfg);
      WriteText(b.Mail("crashmail.prefs"), prefs);
      WriteText(root / "enter.keys", std::string(40, '\r'));
      ASSERT_EQ(Cts(b, {"RESET"}, Clock(0, 0), root / "enter.keys"), 0) << ReadText(b.Log("cts.out"));
      ASSERT_EQ(Cts(b, {"P_SETUP"}, Clock(0, 0)), 0) << ReadText(b.Log("cts.out"));
      FoundEmpire(b);
    }
    for (int k = 1; k <= kBoards; ++k) StartServer(boards_[k]);
  }
  void TearDown() override {
    for (int k = 1; k <= kBoards; ++k) StopServer(boards_[k]);
  }

  // The fake time of a run: day `day` of the game, `half` 0 in the morning, 1 in the evening.
  static std::string Clock(int day, int half) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "2027-03-%02d %s", 1 + day, half == 0 ? "06:00:00" : "18:00:00");
    return buf;
  }
  static RoundClock StartRound(int day, int half) {
    std::tm t{};
    t.tm_year = 2027 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 1 + day;
    t.tm_hour = half == 0 ? 6 : 18;
    t.tm_isdst = -1;
    return RoundClock{static_cast<double>(std::mktime(&t)), RealNow()};
  }
  // The game at a fake time: libfaketime preloaded (its wrapper script
  // leaves a semaphore behind when it is killed, which a later run of the
  // same process id trips over). `fake` is "@<time>" for a clock that
  // starts there at the real pace, or "+<offset> x<rate>".
  static std::vector<std::string> CtsArgv(const std::vector<std::string>& args, const std::string& fake) {
    std::vector<std::string> argv = {"env", "LD_PRELOAD=" + std::string(kFakeTimeLibrary), "FAKETIME=" + fake,
                                     CtsProgram().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
  // The round's clock for a program started now: libfaketime starts its
  // clock when the program starts, at the offset given.
  static std::string FakeNow(const RoundClock& c) {
    const double now = RealNow();
    char buf[64];
    std::snprintf(buf, sizeof buf, "+%.3f x%g", c.At(now) - now, kClockRate);
    return buf;
  }
  int Cts(const Board& b, const std::vector<std::string>& args, const std::string& when,
          const fs::path& input = "/dev/null") {
    return RunBounded(CtsArgv(args, "@" + when), b.Game(), b.Log("cts.out"), 60, input);
  }
  int CtsAt(const Board& b, const std::vector<std::string>& args, const RoundClock& c) {
    return RunBounded(CtsArgv(args, FakeNow(c)), b.Game(), b.Log("cts.out"), 60);
  }

  void StartServer(Board& b) {
    if (b.Server) return;
    const size_t before = Count(ReadText(b.Log("binkd.log")), "servmgr listen on");
    b.Server = Start({"binkd", "-s", b.Mail("binkd.cfg").string()}, b.Root, b.Log("binkd.out"), 1500);
    for (int i = 0; i < 200; ++i) {
      if (Count(ReadText(b.Log("binkd.log")), "servmgr listen on") > before) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ADD_FAILURE() << "binkd of board " << b.K << " does not listen:\n" << ReadText(b.Log("binkd.out"));
  }
  void StopServer(Board& b) {
    if (!b.Server) return;
    Stop(b.Server);
    b.Server = 0;
  }

  static size_t Count(const std::string& text, std::string_view what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  // Empire A of the board, rich, with agents and turns.
  void FoundEmpire(const Board& b) {
    EmpireTable t;
    ASSERT_TRUE(ReadEmpiresFile(b.Game() / "EMPIRES.CT", t).ok());
    EmpireRecord& e = t[LetterSlot('A')];
    e.PlayerName = "PLAYER " + std::to_string(b.K);
    e.EmpireName = "Realm" + std::to_string(b.K);
    e.EmpireId = 1;
    e.Score = 100 * b.K;
    ASSERT_TRUE(WriteEmpiresFile(b.Game() / "EMPIRES.CT", t));
  }

  // A player of board s spies on empire A of kingdom t and sends it a tagged message.
  void Act(const Board& s, int t) {
    LocalConsole console;
    ScriptedKeyboard keyboard;
    SystemClock clock;
    StdRandom random;
    Game g(Platform{console, keyboard, clock, random}, s.Game());
    ASSERT_TRUE(LoadPlanetaryConfig(g));
    RecoverGameFiles(g);  // as every start does: what a killed run left is finished first
    LoadGameFiles(g);
    g.Today = DayNumber(ReadClock(clock));
    g.CurrentLetter = 'A';
    EmpireRecord& e = g.CurrentEmpire();
    e.Coins = 100000000;
    e.Agents = 500;
    e.TurnsLeft = 5;
    e.TerrorOpsToday = 0;
    const std::string tag = "TAG " + std::to_string(s.K) + ">" + std::to_string(t) + " #" + std::to_string(++tags_);
    keyboard.Push("Y" "2" "1" + std::to_string(t) + "\r" "A" "6" + std::to_string(t) + "\r" "A\r" + tag + "\r" "/S\r" "0");
    ASSERT_TRUE(PlanetaryOperations(g));
    ASSERT_FALSE(keyboard.KeyPressed()) << "board " << s.K << " could not act against " << t << ":\n"
                                        << [&] {
                                             std::string text;
                                             for (int r = 1; r <= kScreenRows; ++r) text += console.RowText(r) + "\n";
                                             return text;
                                           }();
    sent_messages_[t].insert(tag);
    ops_sent_[s.K] += 1;
  }

  // The game's run with kills: started and killed at a random moment
  // (`kills` times, when it has not finished yet), then run to its end.
  void PlanetaryWithKills(const Board& b, const RoundClock& clock, int kills) {
    for (int attempt = 0; kills > 0 && attempt < 8; ++attempt) {
      const pid_t pid = Start(CtsArgv({"PLANETARY"}, FakeNow(clock)), b.Game(), b.Log("cts.out"), 60);
      std::uniform_int_distribution<int> delay(0, std::max(20, typical_ms_[b.K] * 11 / 10));
      std::this_thread::sleep_for(std::chrono::milliseconds(delay(rngs_[b.K])));
      ::kill(-pid, SIGKILL);
      int status = 0;
      ::waitpid(pid, &status, 0);
      if (WIFSIGNALED(status)) {
        ++kills_;
        --kills;
        // The node lock of the killed run stays; the sysop deletes it, as
        // the refusal says, when nobody plays.
        fs::remove(b.Game() / "INUSE.FLG");
      }
    }
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = CtsAt(b, {"PLANETARY"}, clock);
    const int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
    int& typical = typical_ms_[b.K];
    typical = typical == 0 ? ms : (typical * 3 + ms) / 4;
    ASSERT_EQ(rc, 0) << "board " << b.K << " at " << clock.At(RealNow()) << ":\n" << ReadText(b.Log("cts.out"));
  }

  // The tosser after the game. The game's clock is fake and the kernel
  // stamps the tosser's copies of attached files with the real time: each
  // copy made now gets the time it was made at on the board's clock, which
  // goes on at the real pace from where the game left it.
  void Tosser(const Board& b, const RoundClock& clock) {
    const double game_end = RealNow();
    const double fake_end = clock.At(game_end);
    for (const char* mode : {"TOSS", "SCAN"})
      EXPECT_EQ(RunBounded({"crashmail", "SETTINGS", b.Mail("crashmail.prefs").string(), mode}, b.Root,
                           b.Log("crashmail.out"), 30),
                0);
    const double done = RealNow();
    for (const auto& f : fs::directory_iterator(b.Mail("packets"))) {
      struct stat st {};
      if (!f.is_regular_file() || ::stat(f.path().c_str(), &st) != 0) continue;
      const double made = static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
      if (made < game_end - 1 || made > done + 1) continue;  // restamped before, or not the tosser's
      const double fake = fake_end + (made - game_end);
      // How far into its kingdom's window of file times a packet file's copy lies.
      const double cycle = static_cast<double>(kFileTimeSlot * kBoards);
      const double into = std::fmod(fake - static_cast<double>(kFileTimeSlot * (b.K - 1)), cycle);
      if (f.path().filename().string().rfind("007CTS$$.", 0) == 0)
        for (double seen = latest_stamp_.load(); into > seen && !latest_stamp_.compare_exchange_weak(seen, into);) {
        }
      timespec times[2];
      times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(fake);
      times[0].tv_nsec = times[1].tv_nsec = static_cast<long>((fake - std::floor(fake)) * 1e9);
      EXPECT_EQ(::utimensat(AT_FDCWD, f.path().c_str(), times, 0), 0) << f.path();
    }
  }

  // A board's mail event up to the mailer: the game's run with kills, then
  // the tosser.
  void MailEvent(Board& b, const RoundClock& clock, int kills) {
    PlanetaryWithKills(b, clock, kills);
    if (b.Netmail && !HasFatalFailure()) Tosser(b, clock);
  }
  void Mailer(Board& b) {
    RunBounded({"binkd", "-p", b.Mail("binkd.cfg").string()}, b.Root, b.Log("binkd.out"), 40);
  }

  // The tags of the messages that arrived at a board, each as often as it arrived.
  std::multiset<std::string> Arrived(const Board& b) {
    std::multiset<std::string> out;
    for (const PlanetMessageBody& m :
         DecodeRecords<PlanetMessageBody>(ReadBytes(b.Game() / "MESSAGES.CTF"), kPlanetMessageSize)) {
      const std::string& line = m.Message.Lines[0];
      out.insert(line.substr(0, line.find_last_not_of(' ') + 1));
    }
    return out;
  }
  // The operations' results a board's player has read about.
  int Answered(const Board& b) {
    int n = 0;
    for (const ReportRecord& r : DecodeRecords<ReportRecord>(ReadBytes(b.Game() / "REPORTS.CT"), kReportRecordSize)) {
      const std::string& l = r.ReportLines[0];
      if (l.rfind("Military Status of", 0) == 0 || l.rfind("Agents of yours were caught", 0) == 0 ||
          l.rfind("Your agents could not locate", 0) == 0)
        ++n;
    }
    return n;
  }
  bool AllThere() {
    for (int k = 1; k <= kBoards; ++k) {
      std::multiset<std::string> want(sent_messages_[k].begin(), sent_messages_[k].end());
      if (Arrived(boards_[k]) != want || Answered(boards_[k]) != ops_sent_[k]) return false;
    }
    return true;
  }

  // A packet file in the inbound, kept to be delivered again after it was taken.
  std::vector<std::pair<fs::path, std::string>> CopiesOfInbound(const Board& b) {
    std::vector<std::pair<fs::path, std::string>> out;
    for (const auto& f : fs::directory_iterator(b.Mail("inbound")))
      if (f.path().filename().string().rfind("007CTS$$.", 0) == 0) out.push_back({f.path(), ReadText(f.path())});
    return out;
  }

  test::ScratchDir scratch_{"ctssoak"};
  Board boards_[kBoards + 1];
  std::mt19937 rng_{23};
  std::mt19937 rngs_[kBoards + 1];  // a board's kill moments
  int typical_ms_[kBoards + 1] = {};  // how long a board's run takes
  std::atomic<int> kills_{0};
  std::atomic<double> latest_stamp_{0};  // the latest a tosser's copy lay in its window, s
  int tags_ = 0;
  std::map<int, std::set<std::string>> sent_messages_;
  std::map<int, int> ops_sent_;
};

TEST_F(MailSoakE2e, EverythingSentArrivesAndIsTakenExactlyOnce) {
  int resent = 0;
  bool left_flag = false;
  for (int day = 0; day < kDays + kDrainDays; ++day) {
    const bool players = day >= 1 && day < kDays;  // day 0: the boards learn each other's recons
    for (int half = 0; half < 2; ++half) {
      const bool down = day >= kLinkDownFrom && day <= kLinkDownTo;
      if (down) {
        StopServer(boards_[2]);
      } else {
        StartServer(boards_[2]);
      }
      if (players)
        for (int s = 1; s <= kBoards; ++s)
          for (int t = 1; t <= kBoards; ++t)
            if (s != t) Act(boards_[s], t);
      if (day == 0 && half == 0) {  // everyone asks everyone for a recon
        for (int s = 1; s <= kBoards; ++s) {
          LocalConsole console;
          ScriptedKeyboard keyboard;
          SystemClock clock;
          StdRandom random;
          Game g(Platform{console, keyboard, clock, random}, boards_[s].Game());
          ASSERT_TRUE(LoadPlanetaryConfig(g));
          for (int t = 1; t <= kBoards; ++t) {
            if (t == s) continue;
            ASSERT_TRUE(RequestRecon(g, t));
          }
        }
      }
      if (day == 5 && half == 0) {
        // A run of kingdom 3 killed while it held the mailer's busy flag for kingdom 1.
        WriteText(boards_[3].Mail("outbound") / "00630001.bsy", "999999\n");
        left_flag = true;
      }
      // Files delivered a second time (a mailer resending, a sysop copying one back).
      std::vector<std::pair<fs::path, std::string>> again;
      if ((day == 3 || day == 6) && half == 1) again = CopiesOfInbound(boards_[1]);
      // The three boards' events start together (cron), each on the round's
      // clock; the mailers call once every game and tosser is done.
      const RoundClock clock = StartRound(day, half);
      int kills[kBoards + 1] = {};
      for (int k = 1; k <= kBoards; ++k)
        kills[k] = day < kDays && kills_ < kKillsWanted ? 3 + static_cast<int>(rng_() % 3) : 0;
      std::vector<std::thread> events;
      for (int k = 1; k <= kBoards; ++k)
        events.emplace_back([&, k] { MailEvent(boards_[k], clock, kills[k]); });
      for (std::thread& t : events) t.join();
      if (HasFatalFailure()) return;
      if (!again.empty()) {
        for (const auto& [path, bytes] : again) WriteText(path, bytes);
        resent += static_cast<int>(again.size());
      }
      for (int k = 1; k <= kBoards; ++k)
        if (!(down && k == 2)) Mailer(boards_[k]);
    }
    if (day >= kDays && AllThere()) break;
  }
  // The notices of the last arrivals are tossed after the game's last run:
  // the next run removes them.
  const RoundClock last = StartRound(kDays + kDrainDays, 0);
  for (int k = 1; k <= kBoards; ++k)
    if (boards_[k].Netmail) {
      RunBounded({"crashmail", "SETTINGS", boards_[k].Mail("crashmail.prefs").string(), "TOSS"}, boards_[k].Root,
                 boards_[k].Log("crashmail.out"), 30);
      ASSERT_EQ(CtsAt(boards_[k], {"PLANETARY"}, last), 0);
    }
  std::printf("soak: %d kills of CTS PLANETARY, %d tagged messages, %d files delivered again, packet "
              "copies %.2f s into their window at the latest\n",
              kills_.load(), tags_, resent, latest_stamp_.load());
  EXPECT_GE(kills_, kKillsWanted);
  EXPECT_GT(resent, 0);
  EXPECT_TRUE(left_flag);

  for (int k = 1; k <= kBoards; ++k) {
    SCOPED_TRACE("kingdom " + std::to_string(k));
    const Board& b = boards_[k];
    const std::multiset<std::string> want(sent_messages_[k].begin(), sent_messages_[k].end());
    EXPECT_EQ(Arrived(b), want) << "each tagged message once";
    EXPECT_EQ(Answered(b), ops_sent_[k]) << "each operation answered once";
    std::vector<TerroristOpBody> open;
    LocalConsole console;
    ScriptedKeyboard keyboard;
    SystemClock clock;
    StdRandom random;
    Game g(Platform{console, keyboard, clock, random}, b.Game());
    ASSERT_TRUE(ReadSentOps(g, open));
    EXPECT_TRUE(open.empty()) << open.size() << " operations wait for an answer";
    EXPECT_FALSE(fs::exists(b.Game() / "CTS.LOC"));
    EXPECT_FALSE(fs::exists(b.Game() / "COMMIT.JNL"));
    // No notice of a file it took is left in the netmail directory (nor a
    // scratch message of a hand-over).
    if (b.Netmail) {
      for (const auto& f : fs::directory_iterator(b.Mail("netmail"))) {
        const std::vector<uint8_t> bytes = ReadBytes(f.path());
        NetmailHeader h;
        ASSERT_TRUE(bytes.size() >= kNetmailHeaderSize &&
                    DecodeRecord(std::span<const uint8_t>(bytes).first(kNetmailHeaderSize), h))
            << f.path();
        if (!(h.Attribute & 256) || f.path().extension() != ".msg") ADD_FAILURE() << "left: " << f.path();
      }
    }
    const std::string log = ReadText(b.Game() / "ERRORS.LOG");
    for (const std::string& line : TextLines(log))
      if (!line.empty() && line.find("is a duplicate of the file") == std::string::npos &&
          line.find("busy flag") == std::string::npos)
        ADD_FAILURE() << "ERRORS.LOG: " << line;
  }
  // Files of one name and size from two kingdoms reached one board (each in
  // its sender's window of seconds, so none was taken for the other).
  size_t alike = 0;
  for (int k = 1; k <= kBoards; ++k) {
    std::map<std::string, std::set<std::string>> senders;  // "name size" -> sending nodes
    for (const std::string& line : TextLines(ReadText(boards_[k].Log("binkd.log")))) {
      const size_t at = line.find("rcvd: 007CTS$$.");
      const size_t node = line.find(", 1:99/");
      if (at == std::string::npos || node == std::string::npos) continue;
      const std::string name = line.substr(at + 6, 12);
      const std::string size = line.substr(at + 20, line.find(',', at) - at - 20);
      senders[name + " " + size].insert(line.substr(node + 2, line.find('@', node) - node - 2));
    }
    for (const auto& [file, from] : senders) alike += from.size() > 1 ? 1 : 0;
    for (const std::string& line : TextLines(ReadText(boards_[k].Log("binkd.log"))))
      if (line.find("already have 007CTS$$") != std::string::npos) ADD_FAILURE() << "kingdom " << k << ": " << line;
  }
  EXPECT_GT(alike, 0u);

  // What was delivered again was put aside, not taken (a run killed right
  // after putting one aside may not have written its line).
  size_t aside = 0;
  for (const auto& f : fs::directory_iterator(boards_[1].Mail("CTSBAD"))) aside += f.is_regular_file() ? 1 : 0;
  EXPECT_EQ(aside, static_cast<size_t>(resent));
  const std::string log1 = ReadText(boards_[1].Game() / "ERRORS.LOG");
  EXPECT_GT(Count(log1, "is a duplicate of the file"), 0u) << log1;
  EXPECT_NE(ReadText(boards_[3].Game() / "ERRORS.LOG").find("00630001.bsy of process 999999"), std::string::npos);
}

}  // namespace
}  // namespace cts
