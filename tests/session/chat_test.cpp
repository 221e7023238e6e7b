// The sysop's chat, opened with F10 while the door waits for a key.
#include "game/session/chat.h"

#include <gtest/gtest.h>

#include "tests/session/session_fixture.h"

namespace cts::test {
namespace {

using ChatTest = SessionTest;

TEST_F(ChatTest, F10OpensTheChatAndLocalEscEndsIt) {
  InstallChatHook(g());
  keys_.LocalExtended(scan::F10);
  keys_.Local("hi");
  keys_.Remote("yo\x1b\r\n");  // the caller's Esc does not end the chat
  keys_.Local("\r");
  keys_.LocalExtended(scan::F10);  // no chat inside the chat
  keys_.Local("\b!\x1b");
  keys_.Remote("Q");
  EXPECT_EQ(g().door.GetChoice("Q", 'Q'), 'Q');
  EXPECT_EQ(Sent(), "\r\n*Entering Alpha Chat*\r\nhiyo\r\n\r\n\b \b!\r\n*Exiting Alpha Chat*\r\n");

  // The hook is back in place afterwards.
  keys_.LocalExtended(scan::F10);
  keys_.Local("\x1b");
  keys_.Remote("Q");
  g().door.GetChoice("Q", 'Q');
  EXPECT_EQ(Sent(), "\r\n*Entering Alpha Chat*\r\n\r\n*Exiting Alpha Chat*\r\n");
}

TEST_F(ChatTest, EachSideTypesInItsColour) {
  g().door_settings.AnsiEnabled = true;
  keys_.Local("a");
  keys_.Remote("bc");
  keys_.Remote("\r");
  keys_.Local("d");
  keys_.Local("\x1b");
  RunChat(g());
  std::string s = Sent();
  // White for the sysop (set with the banner), light magenta for the caller.
  EXPECT_NE(s.find("Entering Alpha Chat\x1b[0;40;34m*\r\n\x1b[1;37ma\x1b[1;35mbc\r\n\x1b[1;37md\r\n"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("Exiting Alpha Chat\x1b[0;40;34m*\x1b[37m\r\n"), std::string::npos) << s;
}

}  // namespace
}  // namespace cts::test
