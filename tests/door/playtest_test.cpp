// What a caller met when playing the game for real: keys from terminals of
// today.
#include <string>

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

}  // namespace
}  // namespace cts::test
