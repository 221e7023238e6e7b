// What a caller met when playing the game for real: keys from terminals of
// today.
#include <memory>
#include <string>

#include "platform/line/enter_pairs.h"
#include "tests/door/door_fixture.h"

namespace cts::test {
namespace {

using PlaytestDoorTest = DoorTest;

// A caller's terminal that sends DEL (127) for its Backspace key can correct
// a typed answer just as one that sends BS (8) does.
TEST_F(PlaytestDoorTest, DeleteFromTheCallersTerminalErasesLikeBackspace) {
  settings.AnsiEnabled = false;
  OpenRemote();
  line->Type("1x\x7F" "2\r");
  door.NewLineAfterInput = true;
  EXPECT_EQ(door.ReadNumber(0), 12);
  EXPECT_EQ(Sent(), "1x\b \b2\r\n");
  line->Type("\x7F" "ab\x7F\x7F\x7F" "c\r");
  EXPECT_EQ(door.ReadLine(10), "c");
  EXPECT_EQ(Sent(), "ab\b \b\b \bc\r\n");
}

// The animated pause on a full screen: the caller's terminal has its own
// count of rows (here the local window has scrolled, and the caller may have
// 24 or 25), so the pause must not send a numbered row, which would clear a
// line of text on the caller's screen. On the local screen the pause runs on
// the cursor's row, leaves the lines above as they were and ends on the next
// row.
TEST_F(PlaytestDoorTest, TheAnimatedPauseStaysOnTheCallersOwnRow) {
  TimedKeyboard timed(clock);
  Door d(console, timed, clock, settings);
  OpenRemote(d);
  for (int i = 1; i <= 30; ++i) d.Write("Line " + std::to_string(i) + "\r\n");
  d.Write("Last words.\r\n");
  Sent();
  const int row = console.WhereY();
  timed.At(100, 'k');
  d.Pause();
  const std::string sent = Sent();
  for (size_t i = 0; i + 1 < sent.size(); ++i) {
    if (sent[i] != '\x1B' || sent[i + 1] != '[') continue;
    size_t j = i + 2;
    while (j < sent.size() && ((sent[j] >= '0' && sent[j] <= '9') || sent[j] == ';')) ++j;
    ASSERT_LT(j, sent.size());
    EXPECT_NE(sent[j], 'H') << "a numbered row was sent at " << i;
    EXPECT_NE(sent[j], 'f') << "a numbered row was sent at " << i;
  }
  EXPECT_NE(sent.find(" Paused "), std::string::npos);
  // The screen was full: the pause row, cleared, moved up with the new line.
  EXPECT_EQ(console.WhereY(), row);
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(Row(row), "");
  EXPECT_EQ(Row(row - 1), "");
  EXPECT_EQ(Row(row - 2), "Last words.");
  EXPECT_EQ(Row(row - 3), "Line 30");
}

// A caller's terminal that sends CR LF for its Enter key (as a telnet client
// does, or CR NUL): the LF (or NUL) is no key of its own. It neither counts as typed ahead (which
// would hide the next menu's lines) nor answers the next pause; an LF that
// does not follow a CR is still a key, and a CR after a CR is another Enter.
TEST_F(PlaytestDoorTest, TheLineFeedOfACallersEnterIsNoKey) {
  settings.AnsiEnabled = false;
  // The serial kind of line takes the second byte of such an Enter off.
  door.SetLineOpener([this](const LineSpec&) -> std::unique_ptr<CallerLine> {
    auto l = std::make_unique<ScriptedLine>();
    line = l.get();
    return std::make_unique<EnterPairLine>(std::move(l));
  });
  door.AssignDoor(1, 2400);
  door.OpenForOutput();
  line->Type("12\r\n");
  EXPECT_EQ(door.ReadNumber(0), 12);
  EXPECT_FALSE(door.KeyWaiting());
  Sent();
  line->Type("x");
  door.Pause();
  EXPECT_EQ(Sent(), "-=<Paused>=-" + std::string(12, '\b'));
  EXPECT_FALSE(door.KeyWaiting());

  line->Type(std::string("\r\n\r\r\0\n", 6));
  EXPECT_EQ(door.GetKey(), 13);
  EXPECT_EQ(door.GetKey(), 13);
  EXPECT_EQ(door.GetKey(), 13);
  EXPECT_TRUE(door.KeyWaiting());
  EXPECT_EQ(door.GetKey(), 10);  // an LF of its own
  EXPECT_FALSE(door.KeyWaiting());
}

}  // namespace
}  // namespace cts::test
