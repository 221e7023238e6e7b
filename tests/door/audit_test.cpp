// Door dialogues at their edges: waits that outlast a chat or a refused key,
// the local interpreter's cursor after a sequence drawn as text, and the
// attribute rules of the local screen.
#include <string>
#include <vector>

#include "tests/door/door_fixture.h"

namespace cts::test {
namespace {

constexpr int64_t kMinute = 60 * 1000;

class DoorEdgeTest : public DoorTest {
 protected:
  DoorEdgeTest() : timed(clock), d(console, timed, clock, settings) { OpenRemote(d); }
  TimedKeyboard timed;
  Door d;
};

// Five minutes are counted from the last key, not from the question.
TEST_F(DoorEdgeTest, ARefusedKeyStartsANewFiveMinutes) {
  for (const bool effects : {false, true}) {
    settings.SpecialEffects = effects;
    const int64_t start = clock.MonotonicMs();
    timed.At(start + 4 * kMinute, 'x');  // not allowed
    timed.At(start + 8 * kMinute, 'n');
    char answer = 0;
    const int code = ExitCodeOf([&] { answer = d.GetChoice("YN", 'Y'); });
    EXPECT_EQ(code, -1) << effects;
    EXPECT_EQ(answer, 'N') << effects;
    EXPECT_EQ(line->HangUps(), 0) << effects;
  }
}

// A chat of ten minutes at a prompt does not end the call when it is over.
TEST_F(DoorEdgeTest, ALongChatAtAPromptIsNoTimeOut) {
  settings.SpecialEffects = false;
  int chats = 0;
  d.ChatHook = [&] {
    ++chats;
    clock.AdvanceMs(10 * kMinute);
  };
  timed.At(kMinute, 0);
  timed.At(kMinute, scan::F10);
  timed.At(11 * kMinute + 1000, 'y');
  char answer = 0;
  EXPECT_EQ(ExitCodeOf([&] { answer = d.AskNoYes(); }), -1);
  EXPECT_EQ(answer, 'Y');
  EXPECT_EQ(chats, 1);
}

// The time limit still holds after the refused key.
TEST_F(DoorEdgeTest, FiveMinutesAfterARefusedKeyEndTheCall) {
  settings.SpecialEffects = false;
  timed.At(kMinute, 'x');
  EXPECT_EQ(ExitCodeOf([&] { d.GetChoice("YN", 'Y'); }), 1);
  EXPECT_GE(clock.MonotonicMs(), 6 * kMinute);
  EXPECT_LE(clock.MonotonicMs(), 6 * kMinute + Door::kPollMs);
  EXPECT_EQ(line->HangUps(), 1);
}

// While a key is awaited the local screen is handed to its presenter again
// and again, so a terminal resized meanwhile is drawn again at once.
TEST_F(DoorEdgeTest, TheLocalScreenIsPresentedWhileAKeyIsAwaited) {
  struct Counting final : ConsolePresenter {
    void Present(const LocalConsole&) override { ++presents; }
    void Tone(int, int) override {}
    int presents = 0;
  } counting;
  console.SetPresenter(&counting);
  timed.At(1000, 'k');
  EXPECT_EQ(d.GetKey(), 'k');
  console.SetPresenter(nullptr);
  EXPECT_GE(counting.presents, 10);
  EXPECT_LE(counting.presents, 12);
}

class LocalEdgeTest : public DoorTest {
 protected:
  LocalEdgeTest() {
    door.AssignDoor(0, 2400);
    door.OpenForOutput();
  }
};

// A sequence with a parameter of three digits is drawn as text; its command
// then moves the cursor on from the end of that text.
TEST_F(LocalEdgeTest, ACommandDrawnAsTextMovesOnFromTheText) {
  struct Case {
    std::string written, shown;
  };
  const std::vector<Case> cases = {
      {kEsc + "[123Cz", kEsc + "[123C z"},
      {"ab" + kEsc + "[100Dz", "ab" + kEsc + "[100z"},
      {kEsc + "[3;4H" + kEsc + "[999Az", ""},
  };
  for (const Case& c : cases) {
    console.ClrScr();
    door.Write(c.written);
    EXPECT_EQ(Row(1), c.shown) << c.written.substr(1);
  }
  // up one row from the end of the text on row 3
  EXPECT_EQ(Row(2), std::string(9, ' ') + "z");
  EXPECT_EQ(Row(3), "   " + kEsc + "[999A");
}

// Colour parameters 38 and 39 set no colour but make the attributes count
// again, so text after a line end shows its background once more.
TEST_F(LocalEdgeTest, ParametersUpTo47SetTheAttributesAgain) {
  door.Write(kEsc + "[44mA\r\n" + kEsc + "[39mB\r\n" + kEsc + "[38;5mC");
  EXPECT_EQ(console.At(1, 1).attr, 0x17);
  EXPECT_EQ(console.At(1, 2).attr, 0x17);
  EXPECT_EQ(console.At(1, 3).attr, 0x97);
}

}  // namespace
}  // namespace cts::test
