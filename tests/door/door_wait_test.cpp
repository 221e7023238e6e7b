// The door's waits where the key sources have descriptors: one blocking wait
// until a key may have come or the next thing is due, and animation steps
// that end when the key comes.
#include <unistd.h>

#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/terminal_keyboard.h"
#include "tests/door/door_fixture.h"
#include "tests/support/count.h"
#include "tests/support/pipe.h"

namespace cts::test {
namespace {

// Scripted time whose waits for input keep a record of what they were asked
// for, and deliver the bytes due by their end (written into their pipe),
// returning at that moment; with nothing due they last the whole time.
class WakingClock final : public Clock {
 public:
  WallTime Now() override { return inner.Now(); }
  int64_t MonotonicMs() override { return inner.MonotonicMs(); }
  void SleepMs(int ms) override { inner.SleepMs(ms); }
  void WaitForInput(int ms, std::span<const int> fds) override {
    waits.push_back(ms);
    watched = std::vector<int>(fds.begin(), fds.end());
    const int64_t now = inner.MonotonicMs();
    if (!arrivals.empty() && arrivals.front().at <= now + ms) {
      inner.AdvanceMs(arrivals.front().at - now);
      const Arrival& a = arrivals.front();
      EXPECT_EQ(write(a.fd, a.bytes.data(), a.bytes.size()), static_cast<ssize_t>(a.bytes.size()));
      arrivals.pop_front();
      return;
    }
    inner.AdvanceMs(ms);
    if (after_wait) after_wait(inner.MonotonicMs());
  }
  void At(int64_t ms, int fd, std::string bytes) { arrivals.push_back({ms, fd, std::move(bytes)}); }
  std::function<void(int64_t)> after_wait;  // run after a wait that delivered nothing

  struct Arrival {
    int64_t at;
    int fd;
    std::string bytes;
  };
  ScriptedClock inner;
  std::deque<Arrival> arrivals;
  std::vector<int> waits;  // the ms each wait was asked for
  std::vector<int> watched;
};

// The caller's line over a pipe: what the test writes into it are the
// caller's bytes; the end of the pipe is the caller gone.
class PipeLine final : public CallerLine {
 public:
  explicit PipeLine(int fd) : fd_(fd) {}
  bool CharWaiting() override {
    if (!gone_) {
      char buf[64];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n > 0) in_.append(buf, static_cast<size_t>(n));
      if (n == 0) gone_ = true;
    }
    return !in_.empty();
  }
  uint8_t ReadChar() override {
    if (!CharWaiting()) return 0;
    const auto c = static_cast<uint8_t>(in_[0]);
    in_.erase(0, 1);
    return c;
  }
  void WriteChar(uint8_t byte) override { sent.push_back(static_cast<char>(byte)); }
  bool CarrierDetect() override { return !gone_ && carrier; }
  void HangUp() override { ++hangups; }
  void Close() override {}
  int WaitDescriptor() override { return gone_ ? kNothingComes : fd_; }
  int CarrierCheckMs() override { return carrier_check_ms; }

  std::string sent;
  int hangups = 0;
  bool carrier = true;       // a modem's carrier line, which the descriptor does not show
  int carrier_check_ms = 0;

 private:
  int fd_;
  std::string in_;
  bool gone_ = false;
};

class WaitTest : public ::testing::Test {
 protected:
  // The keyboard reads the keys pipe, or (by default) nothing at all.
  explicit WaitTest(bool local_keys = false)
      : keyboard(local_keys ? keys.ReadEnd() : -1), door(console, keyboard, clock, settings) {}

  void OpenRemote() {
    door.SetLineOpener([this](const LineSpec&) -> std::unique_ptr<CallerLine> {
      auto l = std::make_unique<PipeLine>(caller.ReadEnd());
      line = l.get();
      return l;
    });
    door.AssignDoor(1, 2400);
    door.OpenForOutput();
  }

  Pipe caller, keys;
  LocalConsole console;
  WakingClock clock;
  TerminalKeyboard keyboard;  // on descriptor -1 no key can come from it
  DoorSettings settings;
  Door door;
  PipeLine* line = nullptr;
};

TEST_F(WaitTest, AKeyWaitSleepsInOneWaitUntilTheKeyComes) {
  OpenRemote();
  clock.At(120000, caller.WriteEnd(), "y");
  EXPECT_EQ(door.GetKey(), 'y');
  EXPECT_TRUE(door.LastKeyRemote());
  EXPECT_EQ(clock.waits, std::vector<int>{static_cast<int>(Door::kKeyTimeoutMs)});
  EXPECT_EQ(clock.watched, std::vector<int>{caller.ReadEnd()});
  EXPECT_EQ(clock.MonotonicMs(), 120000);
  EXPECT_EQ(clock.inner.SleptMs(), 0);  // no steps of 5 ms
}

TEST_F(WaitTest, WithoutAKeyTheWaitWakesOnlyForWhileWaitingAndTheTimeLimit) {
  OpenRemote();
  std::vector<int64_t> runs;
  door.WhileWaiting = [&] {
    runs.push_back(clock.MonotonicMs());
    return int64_t{60000};
  };
  EXPECT_EQ(ExitCodeOf([&] { door.GetKey(); }), 1);
  EXPECT_EQ(clock.MonotonicMs(), Door::kKeyTimeoutMs);
  EXPECT_EQ(clock.waits, std::vector<int>(5, 60000));
  EXPECT_EQ(runs, (std::vector<int64_t>{0, 60000, 120000, 180000, 240000}));
  EXPECT_EQ(line->hangups, 1);
  EXPECT_EQ(clock.inner.SleptMs(), 0);
}

TEST_F(WaitTest, ACallerWhoGoesAwayEndsTheWaitAtOnce) {
  OpenRemote();
  caller.CloseWriteEnd();
  EXPECT_EQ(ExitCodeOf([&] { door.GetKey(); }), 1);
  EXPECT_EQ(clock.MonotonicMs(), 0);
  EXPECT_TRUE(clock.waits.empty());
  EXPECT_EQ(line->hangups, 1);
}

TEST_F(WaitTest, AModemsCarrierIsReadAtItsIntervalWhileTheWaitSleeps) {
  OpenRemote();
  line->carrier_check_ms = 250;
  clock.after_wait = [&](int64_t now) {
    if (now >= 1000) line->carrier = false;
  };
  EXPECT_EQ(ExitCodeOf([&] { door.GetKey(); }), 1);
  EXPECT_EQ(clock.waits, std::vector<int>(4, 250));
  EXPECT_EQ(clock.MonotonicMs(), 1000);
}

TEST_F(WaitTest, AnEscapeFromTheCallerIsAKeyOnceTheRestOfASequenceFailsToCome) {
  OpenRemote();
  caller.Send("\x1b");
  EXPECT_EQ(door.GetKey(), 27);
  EXPECT_EQ(clock.waits, std::vector<int>{static_cast<int>(AnsiKeyDecoder::kEscapeWaitMs)});
  // An arrow key's bytes that come together are one key, with no wait.
  clock.waits.clear();
  caller.Send("\x1b[A");
  EXPECT_EQ(door.GetKey(), 0);
  EXPECT_TRUE(clock.waits.empty());
}

TEST_F(WaitTest, AnAnimationStepEndsWhenTheKeyComes) {
  OpenRemote();
  settings.AnsiEnabled = true;
  settings.SpecialEffects = true;
  clock.At(20, caller.WriteEnd(), "n");
  EXPECT_EQ(door.GetChoice("YN", 'Y'), 'N');
  // The first frame, taken away when the key came 20 ms into its 60 ms.
  EXPECT_EQ(line->sent, kEsc + "[1;33m\xB3\b \b" + kEsc + "[1;37m");
  EXPECT_EQ(clock.waits, std::vector<int>{60});
  EXPECT_EQ(clock.MonotonicMs(), 20);
}

TEST_F(WaitTest, AnAnimatedPauseStepsEvery10MsAndEndsWithTheKey) {
  OpenRemote();
  settings.AnsiEnabled = true;
  settings.SpecialEffects = true;
  clock.At(75, caller.WriteEnd(), "k");
  door.Pause();
  // Six steps of dots, one of the pause's own, and the one the key cut short.
  EXPECT_EQ(clock.waits, (std::vector<int>{10, 10, 10, 10, 10, 10, 10, 10}));
  EXPECT_EQ(clock.MonotonicMs(), 75);
  EXPECT_EQ(Count(line->sent, kEsc + "[80D\xFA"), 2);  // the frames drawn
}

// The local keyboard on its own descriptor: in local mode it is all a wait
// watches.
class LocalWaitTest : public WaitTest {
 protected:
  LocalWaitTest() : WaitTest(true) {}
};

TEST_F(LocalWaitTest, TheLocalKeyboardIsWatchedToo) {
  door.AssignDoor(0, 2400);
  door.OpenForOutput();
  clock.At(1500, keys.WriteEnd(), "q");
  EXPECT_EQ(door.GetKey(), 'q');
  EXPECT_FALSE(door.LastKeyRemote());
  EXPECT_EQ(clock.waits.size(), 1u);
  EXPECT_EQ(clock.watched, std::vector<int>{keys.ReadEnd()});
  EXPECT_EQ(clock.MonotonicMs(), 1500);
}

TEST_F(LocalWaitTest, KeysThatEndEndALocalCallWithoutAWait) {
  door.AssignDoor(0, 2400);
  door.OpenForOutput();
  keys.CloseWriteEnd();
  EXPECT_EQ(ExitCodeOf([&] { door.GetKey(); }), 1);
  EXPECT_TRUE(clock.waits.empty());
  EXPECT_EQ(clock.MonotonicMs(), 0);
}

TEST_F(LocalWaitTest, KeyWaitingLooksAtTheSourcesOncePerPollStep) {
  OpenRemote();
  EXPECT_FALSE(door.KeyWaiting());
  caller.Send("a");
  // Within the step the look that found nothing stands ...
  EXPECT_FALSE(door.KeyWaiting());
  clock.inner.AdvanceMs(Door::kPollMs);
  // ... after it, or after any wait, the sources are looked at again.
  EXPECT_TRUE(door.KeyWaiting());
  EXPECT_EQ(door.GetKey(), 'a');
  EXPECT_FALSE(door.KeyWaiting());
  keys.Send("b");
  door.AnimationStep(1);
  EXPECT_TRUE(door.KeyWaiting());
  EXPECT_EQ(door.GetKey(), 'b');
}

}  // namespace
}  // namespace cts::test
