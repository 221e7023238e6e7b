/*
 * Exercises the receive ring, the baud arithmetic and the serial line's sending and waiting rules
 * without hardware or real time. Bytes queued in the scripted device reach the line through
 * ReadAvailable, pass its ring and come out of ReadChar; outgoing bytes collect in a string the
 * tests compare. Hooks on reads, transmits and sleeps change CTS, carrier or flow control in the
 * middle of a wait, and the clock's slept total shows how long the line held on. The line owns its
 * device, so a test's raw pointer to it is good only while that line lives.
 */
#include "platform/line/serial_line.h"

#include "game/door/door.h"
#include "platform/exit.h"
#include "tests/support/exit_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace cts {
namespace {

// --- the receive ring ---

TEST(ReceiveRingTest, XoffThenAStoresOnlyA) {
  ReceiveRing r;
  r.Receive(ReceiveRing::kXoff);
  EXPECT_TRUE(r.RemoteXoff());
  EXPECT_FALSE(r.CharWaiting());
  // An ordinary byte ends the hold just as XON does, but it is also kept as input.
  r.Receive('A');
  EXPECT_FALSE(r.RemoteXoff());
  EXPECT_EQ(r.Count(), 1);
  EXPECT_EQ(r.Take(), 'A');
  r.Receive(ReceiveRing::kXoff);
  r.Receive(ReceiveRing::kXon);
  EXPECT_FALSE(r.RemoteXoff());
  EXPECT_FALSE(r.CharWaiting());  // neither is ever stored
}

TEST(ReceiveRingTest, HoldsTheFullRingInOrderAndDiscardsWhatFindsItFull) {
  // Every byte value but XON and XOFF, in a sequence that does not repeat soon.
  const auto value = [](int i) {
    // Adding i / 256 shifts the pattern by one every 256 bytes: i = 0 gives 0, i = 256 gives 1793,
    // which is 1 as a byte. A ring that slipped by exactly 256 cells would therefore still be
    // caught.
    const uint8_t v = static_cast<uint8_t>(i * 7 + i / 256);
    // 17 and 19 are XON and XOFF, which the ring swallows, so they become 117 and 119 to keep the
    // count at 1024.
    return v == 17 || v == 19 ? static_cast<uint8_t>(v + 100) : v;
  };
  ReceiveRing r;
  for (int i = 0; i < 1024; ++i) r.Receive(value(i));
  EXPECT_EQ(r.Count(), 1024);
  r.Receive('x');  // no room
  EXPECT_EQ(r.Count(), 1024);
  EXPECT_EQ(r.Discarded(), 1);
  r.Receive(ReceiveRing::kXoff);  // flow control still heard while full
  EXPECT_TRUE(r.RemoteXoff());
  for (int i = 0; i < 1024; ++i)
    ASSERT_EQ(r.Take(), value(i)) << i;
  EXPECT_EQ(r.Count(), 0);
  // The 0 could also be a stored byte, so a caller has to ask Count or CharWaiting first to tell
  // the two apart.
  EXPECT_EQ(r.Take(), 0);  // empty: nothing changes
  EXPECT_EQ(r.Count(), 0);
  EXPECT_EQ(r.Tail(), 1024);
}

// The indices run from 0 to 1024, one position more than the ring's capacity. Equal indices can
// then mean empty, while a full ring still has them apart (head 1024, tail 0).
TEST(ReceiveRingTest, IndicesWrapAfterCell1024) {
  ReceiveRing r;
  for (int i = 0; i < 1024; ++i) r.Receive('a');
  for (int i = 0; i < 1024; ++i) r.Take();
  EXPECT_EQ(r.Head(), 1024);
  EXPECT_EQ(r.Tail(), 1024);
  r.Receive('P');  // into cell 1024
  EXPECT_EQ(r.Head(), 0);
  r.Receive('Q');  // into cell 0
  EXPECT_EQ(r.Head(), 1);
  EXPECT_EQ(r.Take(), 'P');
  EXPECT_EQ(r.Tail(), 0);
  EXPECT_EQ(r.Take(), 'Q');
  EXPECT_EQ(r.Tail(), 1);
}

// The divisor is 115200 / baud with the fraction dropped, and the line speed is 115200 / divisor.
// 50000 gives 2.3, so divisor 2 and a real speed of 57600; 65535 gives 1.76, so divisor 1 and
// 115200.
TEST(SerialRatesTest, DivisorRuleAndLineSpeed) {
  struct Case {
    uint32_t baud, divisor, rate, standard;
  };
  const Case cases[] = {
      {2400, 48, 2400, 2400},     {19200, 6, 19200, 19200}, {38400, 3, 38400, 38400},
      {300, 384, 300, 300},       {9600, 12, 9600, 9600},   {57600, 2, 57600, 57600},
      {14400, 8, 14400, 19200},   // halfway between 9600 and 19200: the faster
      {28800, 4, 28800, 38400},   {65535, 1, 115200, 115200},
      {50000, 2, 57600, 57600},   {1, 115200, 1, 50},
      {0, 0, 0, 50},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DivisorFor(c.baud), c.divisor) << c.baud;
    EXPECT_EQ(LineRateFor(c.baud), c.rate) << c.baud;
    // Baud 0 yields divisor 0 and rate 0 instead of dividing by zero, and has no speed to match to
    // a standard one.
    if (c.baud) {
      EXPECT_EQ(NearestStandardRate(LineRateFor(c.baud)), c.standard) << c.baud;
    }
  }
}

// --- the line over a scripted device ---

class FakeDevice final : public SerialDevice {
 public:
  std::deque<uint8_t> incoming;
  std::string sent;
  bool cts = true, dcd = true, ready = true;
  // Keeps each call in order, so a test can tell lines raised once from lines raised again for
  // every byte.
  std::vector<bool> dtr_rts;
  int closes = 0, modem_reads = 0, reads = 0;
  // Run on every read of the device, so a test can make things happen "later".
  std::function<void(FakeDevice&)> on_read;

  size_t ReadAvailable(uint8_t* buf, size_t size) override {
    ++reads;
    // Runs before the copy, so bytes the hook queues are delivered by this same read.
    if (on_read) on_read(*this);
    size_t n = 0;
    while (n < size && !incoming.empty()) {
      buf[n++] = incoming.front();
      incoming.pop_front();
    }
    return n;
  }
  bool TransmitterReady() override { return ready; }
  bool Transmit(uint8_t byte) override {
    sent.push_back(static_cast<char>(byte));
    return true;
  }
  // Takes at most `room` bytes a call when set (a transmitter that fills up),
  // and runs on_transmit after each call.
  size_t room = 0;
  bool full = false;  // takes nothing
  int transmits = 0;
  std::function<void(FakeDevice&)> on_transmit;
  size_t TransmitSome(const uint8_t* bytes, size_t size) override {
    ++transmits;
    // `full` overrides `room`, and a room of 0 means no limit. With room 4, ten bytes go out as 4,
    // 4 and 2.
    const size_t n = full ? 0 : room == 0 ? size : std::min(size, room);
    sent.append(reinterpret_cast<const char*>(bytes), n);
    // The bytes are already taken here, so what the hook changes affects only what the line does
    // next.
    if (on_transmit) on_transmit(*this);
    return n;
  }
  ModemStatus Modem() override {
    ++modem_reads;
    return ModemStatus{cts, dcd};
  }
  void SetDtrRts(bool on) override { dtr_rts.push_back(on); }
  void Close() override { ++closes; }
  void Receive(std::string_view bytes) {
    for (char c : bytes) incoming.push_back(static_cast<uint8_t>(c));
  }
};

// The clock is declared before the line, so it is built first and destroyed last, and the line
// never outlives the clock it was given.
struct LineFixture : ::testing::Test {
  LineFixture() {
    auto d = std::make_unique<FakeDevice>();
    // Taken before the move, since `d` is empty afterwards.
    dev = d.get();
    line = std::make_unique<SerialLine>(std::move(d), clock);
  }
  ScriptedClock clock;
  FakeDevice* dev = nullptr;
  std::unique_ptr<SerialLine> line;
};

TEST_F(LineFixture, ReceivesThroughTheRing) {
  EXPECT_FALSE(line->CharWaiting());
  // The literals are split because a hex escape takes in every hex digit that follows: \x13b would
  // be read as one escape, not XOFF and 'b'.
  dev->Receive("a\x13" "b\x11" "c");
  ASSERT_TRUE(line->CharWaiting());
  std::string got;
  while (line->CharWaiting()) got.push_back(static_cast<char>(line->ReadChar()));
  EXPECT_EQ(got, "abc");
  // More than the ring holds arrives at once: the rest is read and discarded.
  dev->Receive(std::string(1500, 'z'));
  EXPECT_TRUE(line->CharWaiting());
  EXPECT_EQ(line->Ring().Count(), 1024);
  EXPECT_EQ(line->Ring().Discarded(), 1500 - 1024);
  // A full ring does not stop the line from draining the device; the 476 bytes beyond 1024 are
  // counted and gone.
  EXPECT_TRUE(dev->incoming.empty());
}

TEST_F(LineFixture, SendRaisesDtrRtsOnceAndSends) {
  line->WriteChar('H');
  line->WriteChar('i');
  EXPECT_EQ(dev->sent, "Hi");
  // Raised by the first send, not by the constructor: the hang-up test below sees no earlier call.
  EXPECT_EQ(dev->dtr_rts, std::vector<bool>{true});
  EXPECT_EQ(clock.SleptMs(), 0);
}

TEST_F(LineFixture, AWholePieceGoesOutInOneTransmitWithTheChecksMadeOnce) {
  line->Write("Hello, caller\r\n");
  EXPECT_EQ(dev->sent, "Hello, caller\r\n");
  EXPECT_EQ(dev->transmits, 1);
  EXPECT_EQ(dev->modem_reads, 1);  // CTS and the carrier, once for the piece
  EXPECT_EQ(dev->dtr_rts, std::vector<bool>{true});
}

TEST_F(LineFixture, APieceTheTransmitterTakesInPartsWaitsBetweenThem) {
  struct Case {
    const char* name;
    std::function<void(FakeDevice&)> after_first;  // what happens once part is out
    std::string sent;
  };
  const Case cases[] = {
      {"all of it in parts", nullptr, "abcdefghij"},
      {"XOFF held for good drops the rest", [](FakeDevice& d) { d.Receive("\x13"); }, "abcd"},
      {"a lost carrier while the transmitter takes nothing drops the rest",
       [](FakeDevice& d) {
         d.full = true;
         d.dcd = false;
       },
       "abcd"},
      {"a transmitter that refuses for good: the rest is dropped after 100 tries",
       [](FakeDevice& d) { d.full = true; }, "abcd"},
  };
  for (const Case& c : cases) {
    auto d = std::make_unique<FakeDevice>();
    FakeDevice* fake = d.get();
    ScriptedClock clk;
    SerialLine l(std::move(d), clk);
    fake->room = 4;
    fake->on_transmit = [&](FakeDevice& f) {
      // Acts after the first four bytes only, so "abcd" is out in every case and the cases differ
      // in what becomes of the other six.
      if (f.transmits == 1 && c.after_first) c.after_first(f);
    };
    l.Write("abcdefghij");
    EXPECT_EQ(fake->sent, c.sent) << c.name;
  }
}

TEST_F(LineFixture, XoffHoldsTheByteUntilXon) {
  dev->Receive("\x13");
  int reads_left = 5;
  dev->on_read = [&](FakeDevice& d) {
    // The read that fetches XOFF finds the queue filled and is not counted. The fifth empty read
    // queues XON and returns it at once, which bounds the sleep at five waits.
    if (d.incoming.empty() && --reads_left == 0) d.Receive("\x11");
  };
  line->WriteChar('x');
  EXPECT_EQ(dev->sent, "x");
  EXPECT_GT(clock.SleptMs(), 0);
  EXPECT_EQ(clock.SleptMs() % SerialLine::kXoffWaitMs, 0);
  EXPECT_LE(clock.SleptMs(), 5 * SerialLine::kXoffWaitMs);
  EXPECT_FALSE(line->CharWaiting());  // XON is not a key
}

TEST_F(LineFixture, XoffNeverReleasedDropsTheByteAfter9999Waits) {
  dev->Receive("\x13");
  line->WriteChar('x');
  EXPECT_EQ(dev->sent, "");
  // 99,990 ms, after which the byte is given up but the line stays in XOFF.
  EXPECT_EQ(clock.SleptMs(), 9999 * 10);
  // The next byte waits the whole time again.
  line->WriteChar('y');
  EXPECT_EQ(dev->sent, "");
  EXPECT_EQ(clock.SleptMs(), 2 * 9999 * 10);
  // A key other than XON releases it.
  dev->Receive("k");
  line->WriteChar('z');
  EXPECT_EQ(dev->sent, "z");
  // The byte that released the hold is still there to be read as a key.
  EXPECT_EQ(line->ReadChar(), 'k');
}

TEST_F(LineFixture, ALineHeldInXoffForFiveMinutesCountsAsLost) {
  dev->Receive("\x13");
  // Each byte waits its 99.99 seconds and is dropped ...
  for (char c : std::string("abc")) line->WriteChar(static_cast<uint8_t>(c));
  EXPECT_TRUE(line->CarrierDetect());
  // Three dropped bytes have used 3 x 99,990 = 299,970 ms, so this one waits only the last 30 ms
  // before the limit.
  line->WriteChar('d');  // ... until five minutes have passed without a byte taken
  EXPECT_EQ(clock.SleptMs(), SerialLine::kStallLimitMs);
  EXPECT_FALSE(line->CarrierDetect());
  EXPECT_EQ(dev->sent, "");
  // Nothing more waits, not even once the caller lets go.
  dev->Receive("\x11");
  // Once lost, the line stays lost: the XON does not bring it back.
  line->WriteChar('e');
  EXPECT_EQ(clock.SleptMs(), SerialLine::kStallLimitMs);
  EXPECT_EQ(dev->sent, "");
}

// Two drops before 'c' and two after add up to 399,960 ms, past the limit in total. The carrier
// holds because the byte sent between them restarts the count, leaving 199,980 ms.
TEST_F(LineFixture, AByteTakenStartsTheFiveMinutesAfresh) {
  dev->Receive("\x13");
  line->WriteChar('a');
  line->WriteChar('b');
  dev->Receive("\x11");
  line->WriteChar('c');
  EXPECT_EQ(dev->sent, "c");
  dev->Receive("\x13");
  line->WriteChar('d');
  line->WriteChar('e');
  EXPECT_TRUE(line->CarrierDetect());
}

TEST(SerialLineTest, ACtsThatNeverComesCountsAsLostAfterFiveMinutes) {
  auto d = std::make_unique<FakeDevice>();
  FakeDevice* dev = d.get();
  dev->cts = false;
  ScriptedClock clock;
  SerialLine line(std::move(d), clock);
  // The CTS wait has no 100-second cap per byte as XOFF has, so a single byte uses up the whole
  // five minutes.
  line.WriteChar('x');
  EXPECT_EQ(clock.SleptMs(), SerialLine::kStallLimitMs);
  EXPECT_FALSE(line.CarrierDetect());
  EXPECT_EQ(dev->sent, "");
}

TEST(SerialLineTest, TheDoorEndsWithExitCodeOneOnALineHeldInXoff) {
  LocalConsole console;
  ScriptedKeyboard keyboard;
  ScriptedClock clock;
  DoorSettings settings;
  Door door(console, keyboard, clock, settings);
  FakeDevice* dev = nullptr;
  door.SetLineOpener([&](const LineSpec&) -> std::unique_ptr<CallerLine> {
    auto d = std::make_unique<FakeDevice>();
    dev = d.get();
    return std::make_unique<SerialLine>(std::move(d), clock);
  });
  door.AssignDoor(1, 2400);
  door.OpenForOutput();
  // Set by the opener, so this also proves that OpenForOutput called it; the pointer is used from
  // here on.
  ASSERT_NE(dev, nullptr);
  dev->Receive("\x13");
  EXPECT_EQ(test::ExitCodeOf([&] {
              door.WriteLine("Your turn");
              door.GetKey();
            }),
            1);
  EXPECT_EQ(dev->sent, "");
  // The time spent: the text is one piece, held and dropped once (about 100
  // s), then the five-minute key limit; not one wait per byte of the text.
  EXPECT_LT(clock.SleptMs(), int64_t{SerialLine::kXoffWaits} * SerialLine::kXoffWaitMs +
                                 Door::kKeyTimeoutMs + 60 * 1000);
}

TEST_F(LineFixture, LostCarrierEndsTheXoffWaitAtOnce) {
  dev->Receive("\x13");
  int reads = 0;
  dev->on_read = [&](FakeDevice& d) {
    // The first read delivers the XOFF, so the carrier goes while the byte is already being held.
    if (++reads == 4) d.dcd = false;
  };
  line->WriteChar('x');
  EXPECT_LT(clock.SleptMs(), 100);
  // Only running out of waits drops a byte held by XOFF. A lost carrier merely ends that hold, and
  // with CTS and the transmitter ready the byte still goes out.
  EXPECT_EQ(dev->sent, "x");  // the waits were not used up
  EXPECT_FALSE(line->CarrierDetect());
}

// A scripted clock that lets a test act on every wait.
class TickingClock final : public Clock {
 public:
  WallTime Now() override { return inner.Now(); }
  int64_t MonotonicMs() override { return inner.MonotonicMs(); }
  void SleepMs(int ms) override {
    // Time moves on before the hook runs, so the hook acts at the end of the wait and the line
    // sees the change on its next check.
    inner.SleepMs(ms);
    ++ticks;
    if (on_sleep) on_sleep(ticks);
  }
  ScriptedClock inner;
  int ticks = 0;
  std::function<void(int)> on_sleep;
};

TEST(SerialLineTest, WaitsForCtsThenTheTransmitter) {
  TickingClock clock;
  auto owned = std::make_unique<FakeDevice>();
  FakeDevice* dev = owned.get();
  SerialLine line(std::move(owned), clock);
  dev->cts = false;
  dev->ready = false;
  clock.on_sleep = [&](int tick) {
    if (tick == 3) {
      EXPECT_FALSE(dev->ready);
      dev->cts = true;
    }
    if (tick == 7) dev->ready = true;
  };
  line.WriteChar('c');
  EXPECT_EQ(dev->sent, "c");
  // Three sleeps for CTS, then four for the transmitter: the waits follow one another, with none
  // added in between.
  EXPECT_EQ(clock.ticks, 7);
}

TEST(SerialLineTest, LostCarrierEndsTheCtsAndTransmitterWaits) {
  TickingClock clock;
  auto owned = std::make_unique<FakeDevice>();
  FakeDevice* dev = owned.get();
  SerialLine line(std::move(owned), clock);
  dev->cts = false;
  clock.on_sleep = [&](int tick) {
    if (tick == 50) dev->dcd = false;
  };
  line.WriteChar('c');  // does not hang
  // Unlike the XOFF hold, a CTS wait cut short by a lost carrier drops the byte.
  EXPECT_EQ(dev->sent, "");
  EXPECT_EQ(clock.ticks, 50);

  dev->cts = true;
  dev->ready = false;
  clock.ticks = 0;
  clock.on_sleep = nullptr;
  // The carrier is still down from the first half, so the transmitter wait ends before its first
  // sleep.
  line.WriteChar('d');
  EXPECT_EQ(dev->sent, "");
  EXPECT_EQ(clock.ticks, 0);
}

TEST_F(LineFixture, HangUpDropsDtrAndRtsForOneSecond) {
  line->HangUp();
  EXPECT_EQ(dev->dtr_rts, (std::vector<bool>{false, true}));
  EXPECT_EQ(clock.SleptMs(), 1000);
  line->WriteChar('a');  // already up again: not raised twice
  EXPECT_EQ(dev->dtr_rts.size(), 2u);
}

TEST_F(LineFixture, CloseHappensOnceAndEndsTheLine) {
  EXPECT_TRUE(line->CarrierDetect());
  line->Close();
  line->Close();
  EXPECT_TRUE(line->Closed());
  // A closed line reports no carrier and no input, so a loop polling either one sees the call as
  // over.
  EXPECT_FALSE(line->CarrierDetect());
  EXPECT_FALSE(line->CharWaiting());
  line->WriteChar('x');  // nothing, no crash
  line->HangUp();
}

TEST(SerialLineTest, ClosesTheDeviceWhenDestroyedUnclosed) {
  ScriptedClock clock;
  // Kept outside the device because the line destroys the device along with itself, and the count
  // has to be readable afterwards.
  int closes = 0;
  struct Counting final : SerialDevice {
    explicit Counting(int* n) : n_(n) {}
    size_t ReadAvailable(uint8_t*, size_t) override { return 0; }
    bool TransmitterReady() override { return true; }
    bool Transmit(uint8_t) override { return true; }
    ModemStatus Modem() override { return {}; }
    void SetDtrRts(bool) override {}
    void Close() override { ++*n_; }
    int* n_;
  };
  { SerialLine line(std::make_unique<Counting>(&closes), clock); }
  EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace cts
