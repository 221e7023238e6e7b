#include "game/files/node_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/files/game_files.h"
#include "tests/support/game_dir_fixture.h"

namespace cts {
namespace {

namespace fs = std::filesystem;

TEST(NodeLockTime, SeventeenCharacterScientificForm) {
  EXPECT_EQ(FormatLockTime(12345.0), " 1.2345000000E+04");
  EXPECT_EQ(FormatLockTime(0.0), " 0.0000000000E+00");
  EXPECT_EQ(FormatLockTime(13149.458333333333), " 1.3149458333E+04");
  EXPECT_EQ(FormatLockTime(-0.25), "-2.5000000000E-01");
  EXPECT_EQ(FormatLockTime(13149.458333333333).size(), 17u);
}

// A process of this machine that has ended, and its number.
int64_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

// A process of this machine that goes on until the test ends it.
class LiveProcess {
 public:
  LiveProcess() {
    pid_ = fork();
    if (pid_ == 0) {
      pause();
      _exit(0);
    }
  }
  ~LiveProcess() {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  int64_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

class NodeLockTest : public test::GameDirTest {
 protected:
  NodeLockTest() { game_.Today = 13149.5; }
  ~NodeLockTest() override { game_.exits.RunAll(); }

  fs::path LockPath() const { return dir_ / "INUSE.FLG"; }
  std::string LockFile() const { return test::ReadText(LockPath()); }

  // A lock as another program wrote it; `writer` is its last line (none:
  // a lock of the four lines alone).
  void Lock(double started, std::string_view holder, std::string_view writer = {}) {
    std::string text = FormatLockTime(started) +
                       "\r\nIf this file exists, then this game thinks that it is running somewhere.\r\n"
                       "(On another node)  If not, please delete this file!\r\n" +
                       std::string(holder) + "\r\n";
    if (!writer.empty()) text += std::string(writer) + "\r\n";
    test::WriteText(LockPath(), text);
  }
  // This machine's line for another process.
  static std::string WriterOf(int64_t pid) {
    std::string line = NodeLockWriterLine();
    const std::optional<NodeLockWriter> me = ParseNodeLockWriter(line);
    EXPECT_TRUE(me.has_value()) << line;
    return "PID " + std::to_string(pid) + " BOOT " + me->Boot + " NS " + me->Namespace + " START 0";
  }

  // Claims the lock as a remote caller; true when it was taken.
  bool Claim(std::string_view user) {
    game_.door_settings.UserName = std::string(user);
    OpenRemote(false);
    line_->Type("x\r");  // keys typed ahead
    const size_t handlers = game_.exits.Size();
    const int code = ExitCodeOf([&] { ClaimNodeLock(game_); });
    if (code == -1) {
      EXPECT_EQ(game_.exits.Size(), handlers + 1);
      return true;
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(game_.exits.Size(), handlers);
    return false;
  }
  std::string ErrorsLog() const {
    return fs::exists(dir_ / "ERRORS.LOG") ? test::ReadText(dir_ / "ERRORS.LOG") : std::string();
  }
  // The files of the game directory but INUSE.FLG and ERRORS.LOG: a claim
  // leaves no file of its own behind.
  std::vector<std::string> OtherFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name != "INUSE.FLG" && name != "ERRORS.LOG") names.push_back(name);
    }
    return names;
  }
};

TEST_F(NodeLockTest, HolderKeepsTheGameForOneHour) {
  // Times on the lock's first line keep eleven digits; try a few clocks.
  const double todays[] = {13149.5, 13149.0 + 12345.0 / 86400.0, 13150.0 + 86399.0 / 86400.0,
                           1.0 + 3600.0 / 86400.0};
  for (double today : todays) {
    game_.Today = today;
    Lock(today - 59.0 / 1440.0, "JONES");
    EXPECT_FALSE(Claim("SMITH")) << today;
    EXPECT_NE(LockFile().find("JONES"), std::string::npos);
    Lock(today - 60.0 / 1440.0, "JONES");
    EXPECT_TRUE(Claim("SMITH")) << today;
    EXPECT_EQ(LockFile().substr(0, 17), FormatLockTime(today));
    EXPECT_NE(LockFile().find("\r\nSMITH\r\n"), std::string::npos);
    game_.exits.RunAll();
  }
}

TEST_F(NodeLockTest, SameCallerComesBackByPrefix) {
  struct Case {
    const char* holder;
    const char* user;
    bool taken;
  };
  const Case cases[] = {
      {"SMITH", "SMITH", true},      {"SMITH  ", "SMITH", true}, {"SMITHSON", "SMITH", true},
      {"SMITH", "SMITHSON", false},  {"JONES", "SMITH", false},  {"smith", "SMITH", false},
  };
  for (const Case& c : cases) {
    Lock(game_.Today - 1.0 / 1440.0, c.holder);
    EXPECT_EQ(Claim(c.user), c.taken) << c.holder << " / " << c.user;
    game_.exits.RunAll();
  }
}

// One sentence, and a few seconds to read it that keys typed ahead do not
// cut short; the lock stays as it was.
TEST_F(NodeLockTest, RefusalIsOneSentenceTheCallerHasTimeToRead) {
  Lock(game_.Today - 10.0 / 1440.0, "JONES");
  const std::string before = LockFile();
  const int64_t start = clock_.MonotonicMs();
  ASSERT_FALSE(Claim("SMITH"));
  EXPECT_EQ(Sent(),
            "Sorry, someone is currently playing this game on another node.\r\n");
  EXPECT_GE(clock_.MonotonicMs() - start, 5000);
  EXPECT_EQ(LockFile(), before);
  EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(NodeLockTest, OddLockFiles) {
  test::WriteText(LockPath(), "");
  EXPECT_TRUE(Claim("SMITH")) << "an empty lock reads as day 0";
  game_.exits.RunAll();

  test::WriteText(LockPath(), "yesterday\r\nx\r\ny\r\nJONES\r\n");
  EXPECT_EQ(ExitCodeOf([&] { ClaimNodeLock(game_); }), 106);

  Lock(game_.Today + 2.0 / 1440.0, "JONES");
  EXPECT_FALSE(Claim("SMITH")) << "a lock from a clock ahead of ours still holds";
}

// The last line names the process and this machine; a lock of this machine
// whose process has ended keeps nobody out, and ERRORS.LOG says whose it
// was. Any other lock holds for its hour.
TEST_F(NodeLockTest, TheLockOfAProgramThatIsGone) {
  const LiveProcess live;
  const std::string me = NodeLockWriterLine();
  const std::optional<NodeLockWriter> mine = ParseNodeLockWriter(me);
  ASSERT_TRUE(mine.has_value()) << me;
  ASSERT_FALSE(mine->Boot.empty()) << "no boot id on this machine";
  struct Case {
    const char* what;
    std::string writer;
    bool taken;
  };
  const int64_t ended = EndedProcess();
  const Case cases[] = {
      {"this machine, process ended", WriterOf(ended), true},
      {"this machine, process running", WriterOf(live.Pid()), false},
      {"this machine, the number now another process's",
       "PID " + std::to_string(live.Pid()) + " BOOT " + mine->Boot + " NS " + mine->Namespace + " START 1",
       true},
      {"another machine", "PID " + std::to_string(ended) + " BOOT 0f0e0d0c-0000-4000-8000-000000000000 NS " +
                              mine->Namespace + " START 0",
       false},
      {"another process namespace",
       "PID " + std::to_string(ended) + " BOOT " + mine->Boot + " NS 1 START 0", false},
      {"no boot id written", "PID " + std::to_string(ended) + " BOOT - NS - START 0", false},
      {"a last line of another shape", "PID " + std::to_string(ended), false},
  };
  for (const Case& c : cases) {
    fs::remove(dir_ / "ERRORS.LOG");
    Lock(game_.Today - 5.0 / 1440.0, "JONES", c.writer);
    EXPECT_EQ(Claim("SMITH"), c.taken) << c.what;
    if (c.taken) {
      EXPECT_NE(LockFile().find("\r\nSMITH\r\n" + me + "\r\n"), std::string::npos) << c.what;
      EXPECT_NE(ErrorsLog().find("INUSE.FLG of JONES (process " +
                                 std::to_string(ParseNodeLockWriter(c.writer)->Pid) +
                                 " of this machine, which has ended) taken over by SMITH."),
                std::string::npos)
          << c.what << ErrorsLog();
    } else {
      EXPECT_NE(LockFile().find("JONES"), std::string::npos) << c.what;
      EXPECT_EQ(ErrorsLog(), "") << c.what;
      // An hour after its time the lock of another machine goes as well.
      Lock(game_.Today - 60.0 / 1440.0, "JONES", c.writer);
      EXPECT_TRUE(Claim("SMITH")) << c.what;
    }
    EXPECT_TRUE(OtherFiles().empty()) << c.what;
    game_.exits.RunAll();
    EXPECT_FALSE(fs::exists(LockPath())) << c.what;
  }
}

// The same caller takes a young lock over as ever, but not from a program
// of this machine that still runs: the two would play at once.
TEST_F(NodeLockTest, TheSameCallerNeverTakesOverAProgramThatRuns) {
  const LiveProcess live;
  const std::optional<NodeLockWriter> me = ParseNodeLockWriter(NodeLockWriterLine());
  ASSERT_TRUE(me.has_value());
  Lock(game_.Today - 5.0 / 1440.0, "SMITH", WriterOf(live.Pid()));
  EXPECT_FALSE(Claim("SMITH"));
  EXPECT_NE(LockFile().find(WriterOf(live.Pid())), std::string::npos);
  Lock(game_.Today - 5.0 / 1440.0, "SMITH",
       "PID " + std::to_string(live.Pid()) + " BOOT 0f0e0d0c-0000-4000-8000-000000000000 NS " +
           me->Namespace + " START 0");
  EXPECT_TRUE(Claim("SMITH")) << "another machine's lock of the same caller";
  game_.exits.RunAll();
  // A run holds the lock: a second run of this machine is refused whoever it is.
  ASSERT_TRUE(Claim("SMITH"));
  Game second(Platform{console_, keyboard_, clock_, random_}, dir_);
  second.Today = game_.Today;
  second.door_settings.UserName = "SMITH";
  EXPECT_EQ(TryClaimNodeLock(second, true), std::optional<std::string>("SMITH"));
  EXPECT_FALSE(second.NodeLock.Held);
}

// Two programs claim the game in the same instant, round after round (on
// two threads, each with a game of its own on the same directory): exactly
// one holds it each time, and the other wrote nothing.
TEST_F(NodeLockTest, TwoClaimsAtOnceNeverBothHold) {
  struct Run {
    explicit Run(const fs::path& dir) : game(Platform{console, keyboard, clock, random}, dir) {
      game.Today = 13149.5;
      game.door_settings.UserName = "SMITH";
    }
    LocalConsole console;
    ScriptedKeyboard keyboard;
    ScriptedClock clock;
    ScriptedRandom random;
    Game game;
  };
  constexpr int kRounds = 300;
  int held_by_both = 0, held_by_none = 0;
  for (int round = 0; round < kRounds; ++round) {
    Run one(dir_), two(dir_);
    std::atomic<int> ready{0};
    std::optional<std::string> refused_one, refused_two;
    const auto claim = [&ready](Run& r, std::optional<std::string>& refused) {
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
      refused = TryClaimNodeLock(r.game, true);
    };
    std::thread a(claim, std::ref(one), std::ref(refused_one));
    std::thread b(claim, std::ref(two), std::ref(refused_two));
    a.join();
    b.join();
    if (!refused_one && !refused_two) ++held_by_both;
    if (refused_one && refused_two) ++held_by_none;
    EXPECT_EQ(one.game.NodeLock.Held, !refused_one);
    EXPECT_EQ(two.game.NodeLock.Held, !refused_two);
    one.game.exits.RunAll();
    two.game.exits.RunAll();
    ASSERT_FALSE(fs::exists(LockPath())) << round;
    ASSERT_TRUE(OtherFiles().empty()) << round;
  }
  EXPECT_EQ(held_by_both, 0);
  EXPECT_EQ(held_by_none, 0);
}

TEST_F(NodeLockTest, WriterLineReadsBackAndRefusesOtherShapes) {
  const std::optional<NodeLockWriter> w =
      ParseNodeLockWriter("PID 4242 BOOT 6a1f0c2e-1111-4222-8333-444455556666 NS 4026531836 START 98765");
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(w->Pid, 4242);
  EXPECT_EQ(w->Boot, "6a1f0c2e-1111-4222-8333-444455556666");
  EXPECT_EQ(w->Namespace, "4026531836");
  EXPECT_EQ(w->StartTicks, 98765u);
  for (const char* odd : {"", "PID 0 BOOT a NS 1 START 0", "PID -5 BOOT a NS 1 START 0",
                          "PID x BOOT a NS 1 START 0", "PID 1 BOOT a NS 1 START 0 MORE",
                          "pid 1 BOOT a NS 1 START 0", "PID 99999999999 BOOT a NS 1 START 0"}) {
    EXPECT_FALSE(ParseNodeLockWriter(odd).has_value()) << odd;
  }
  const std::optional<NodeLockWriter> me = ParseNodeLockWriter(NodeLockWriterLine());
  ASSERT_TRUE(me.has_value());
  EXPECT_EQ(me->Pid, ::getpid());
  EXPECT_FALSE(NodeLockWriterGone(*me));
}

// The lock's time is written afresh once a minute; a key wait that sleeps
// asks when, and wakes for it then.
TEST_F(NodeLockTest, AKeyWaitLearnsWhenTheLockIsDueNext) {
  clock_.Set(WallTime{2026, 3, 14, 6, 9, 26, 53, 0});
  TakeToday(game_);
  ASSERT_TRUE(Claim("SMITH"));
  ASSERT_TRUE(game_.door.WhileWaiting);
  const std::string first = LockFile();
  EXPECT_NEAR(static_cast<double>(game_.door.WhileWaiting()), 60000.0, 50.0);
  clock_.AdvanceMs(59000);
  EXPECT_NEAR(static_cast<double>(game_.door.WhileWaiting()), 1000.0, 50.0);
  EXPECT_EQ(LockFile(), first);  // not yet
  clock_.AdvanceMs(1010);
  EXPECT_NEAR(static_cast<double>(game_.door.WhileWaiting()), 60000.0, 50.0);
  const std::string second = LockFile();
  EXPECT_NE(second.substr(0, 17), first.substr(0, 17));
  EXPECT_EQ(second.substr(17), first.substr(17));
  EXPECT_TRUE(OtherFiles().empty());
}

// Before a save the lock is checked; its time is written again only once a
// minute has passed, as while waiting for a key.
TEST_F(NodeLockTest, ASaveChecksTheLockAndRewritesItOnlyWhenAMinuteOld) {
  clock_.Set(WallTime{2026, 3, 14, 6, 9, 26, 53, 0});
  TakeToday(game_);
  ASSERT_TRUE(Claim("SMITH"));
  ASSERT_TRUE(game_.NodeLock.Held);
  const std::string first = LockFile();
  // A copy with the same bytes is still ours, and is left as it is.
  fs::remove(LockPath());
  test::WriteText(LockPath(), first);
  const auto written = fs::last_write_time(LockPath());
  clock_.AdvanceMs(30000);
  KeepNodeLockForSave(game_);
  EXPECT_EQ(LockFile(), first);
  EXPECT_EQ(fs::last_write_time(LockPath()), written);
  clock_.AdvanceMs(31000);
  KeepNodeLockForSave(game_);
  EXPECT_NE(LockFile().substr(0, 17), first.substr(0, 17));
}

TEST_F(NodeLockTest, ReleaseIgnoresAMissingLock) {
  ASSERT_TRUE(Claim("SMITH"));
  fs::remove(LockPath());
  game_.exits.RunAll();
  EXPECT_FALSE(fs::exists(LockPath()));
}

}  // namespace
}  // namespace cts
