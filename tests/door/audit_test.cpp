// Door dialogues at their edges: waits that outlast a chat or a refused key,
// the local interpreter's cursor after a sequence drawn as text, and the
// attribute rules of the local screen.
#include <string>

#include "tests/door/door_fixture.h"

namespace cts::test {
namespace {

constexpr int64_t kMinute = 60 * 1000;

class DoorEdgeTest : public DoorTest {
 protected:
  DoorEdgeTest() : timed(clock), d(console, timed, clock, settings) {
    d.SetLineOpener([this](uint16_t, uint16_t, std::string*) {
      auto l = std::make_unique<ScriptedLine>();
      line = l.get();
      return l;
    });
    d.AssignDoor(1, 2400);
    d.OpenForOutput();
  }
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

}  // namespace
}  // namespace cts::test
