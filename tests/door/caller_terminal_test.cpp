// The caller's terminal found out at the opening of a telnet call: the door
// speaks UTF-8 to a UTF-8 terminal, ANSI to one that answers, and the key
// typed meanwhile is read by the first prompt.
#include "game/door/caller_terminal.h"
#include "game/session/door_opening.h"

#include <gtest/gtest.h>

#include "tests/support/dialogue_fixture.h"

namespace cts {
namespace {

class CallerTerminalTest : public test::DialogueTest {
 protected:
  CallerTerminalTest() : DialogueTest("cts_caller_terminal") {}
  // The door opened again on a telnet line (the test's scripted one).
  void OnTelnet() {
    LineSpec spec;
    spec.Kind = LineKind::Telnet;
    g.door.AssignDoor(spec);
    g.door.OpenForOutput();
  }
};

TEST_F(CallerTerminalTest, AUtf8TerminalGetsUtf8AndAnsiAndTheKeyTypedMeanwhile) {
  OnTelnet();
  line->Type("n\x1b[1;1R\x1b[1;2R");
  FindCallerTerminal(g.door);
  EXPECT_TRUE(g.door_settings.AnsiEnabled);
  EXPECT_TRUE(g.door_settings.Utf8);
  Sent();
  g.door.Write("\xC4\xCD");
  EXPECT_EQ(Sent(), "\u2500\u2550");
  EXPECT_EQ(g.door.GetKey(), 'n');
}

TEST_F(CallerTerminalTest, ACp437TerminalOrOneThatSaysNothingKeepsCp437) {
  for (const char* answers : {"\x1b[1;1R\x1b[1;3R", ""}) {
    OnTelnet();
    g.door_settings.AnsiEnabled = false;
    line->Type(answers);
    FindCallerTerminal(g.door);
    EXPECT_EQ(g.door_settings.AnsiEnabled, *answers != 0);
    EXPECT_FALSE(g.door_settings.Utf8);
    Sent();
    g.door.Write("\xC4");
    EXPECT_EQ(Sent(), "\xC4");
  }
}

TEST_F(CallerTerminalTest, ASwitchOrASerialLineIsNeverAsked) {
  for (const char* sw : {"/UTF8", "/cp437"}) {
    g.door_settings = DoorSettings{};
    g.args = {sw};
    ReadLineSwitches(g);
    OnTelnet();
    FindCallerTerminal(g.door);
    EXPECT_EQ(Sent(), "") << sw;
  }
  g.args.clear();
  g.door_settings = DoorSettings{};
  g.door.AssignDoor(1, 2400);
  g.door.OpenForOutput();
  FindCallerTerminal(g.door);
  EXPECT_EQ(Sent(), "");
}

}  // namespace
}  // namespace cts
