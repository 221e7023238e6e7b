// What one caller typed reaches another caller's screen with its colours but
// never with a terminal control byte; and the maintenance keeps MESSAGES.CT
// to the messages someone can still read.
#include <gtest/gtest.h>

#include "base/file.h"

#include "game/diplomacy/messages.h"
#include "game/diplomacy/trade_deals.h"
#include "game/files/game_files.h"
#include "game/records/codec.h"
#include "tests/diplomacy/messages_fixture.h"

namespace cts::msg_test {
namespace {

using SafetyTest = MessagesTest;
using CompactMessagesTest = MessagesTest;

TEST_F(SafetyTest, AMessageTypedWithEscapeSequencesReachesTheOtherCallerWithoutThem) {
  Type("yB\r");
  Type("\x1B[2J\x1B[5mHello\x1B[0m /4Lred\x07\r/s\rn");
  SendMessages(g);
  const auto m = Messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].Lines[0], "[2J[5mHello[0m \x0C" "red");

  Become('B');
  Ansi(true);
  Type("I");
  ReadMessages(g);
  const std::string s = Sent();
  EXPECT_NE(s.find("[2J[5mHello[0m "), std::string::npos) << s;
  // Every ESC the reader gets starts one of the game's own colour codes.
  for (size_t at = s.find('\x1B'); at != std::string::npos; at = s.find('\x1B', at + 1)) {
    EXPECT_NE(s.substr(at + 1, 3), "[2J");
    EXPECT_NE(s.substr(at + 1, 3), "[5m");
  }
  EXPECT_EQ(s.find('\x07'), std::string::npos);
}

TEST_F(SafetyTest, StoredTextWithControlBytesIsShownWithoutThem) {
  // A damaged file (or another board) gives an empire name and a line with
  // control bytes in them.
  g.rec.Empire('B').EmpireName = "Evil\x1B[2J\x0B\x7FName";
  Post('B', {'A'}, {"bell\x07 esc\x1B" "c cr\r lf\n dle\x10 colour\x0E" "ok\xFF" "next"});
  TradeDealRecord deal;
  deal.SenderId = 2;
  deal.RecipientId = 1;
  deal.SenderLetter = 'B';
  deal.RecipientLetter = 'A';
  deal.SentDay = g.Today;
  WriteBytes("TRADE.CT", EncodeTradeDeals({deal}));
  Type("I" "I");
  ReadMessages(g);
  ReceiveTradeDeals(g);
  const std::string s = Sent();  // no ANSI: no ESC of the game's own either
  EXPECT_NE(s.find("Message From: Evil[2JName\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("bell escc cr lf dle> colourok\r\nnext"), std::string::npos) << s;
  EXPECT_NE(s.find("A trade deal has arrived from Evil[2JName."), std::string::npos);
  for (char c : s) {
    const auto b = static_cast<uint8_t>(c);
    EXPECT_TRUE(b >= 32 || b == '\r' || b == '\n' || b == '\b') << static_cast<int>(b);
    EXPECT_NE(b, 127);
  }
}

TEST_F(CompactMessagesTest, TheMaintenanceDropsWhatNoCurrentEmpireCanRead) {
  Post('A', {'B'}, {"deleted by B"});
  Post('A', {'C'}, {"for the old C"});
  Post('A', {'B', 'D'}, {"D has not read it"});
  Post('@', {'B'}, {"game news"});
  Become('B');
  Type("DDI");
  ReadMessages(g);
  FreeSlot('C');
  auto bytes = ReadBytes("MESSAGES.CT");
  bytes.resize(bytes.size() + 100, 0);  // a torn record at the end
  WriteBytes("MESSAGES.CT", bytes);

  CompactMessages(g);
  SaveGameFiles(g);
  const auto m = Messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].Lines[0], "D has not read it");
  EXPECT_EQ(m[1].Lines[0], "game news");
  EXPECT_EQ(ReadBytes("MESSAGES.CT").size(), 2 * kMessageRecordSize);
  EXPECT_FALSE(std::filesystem::exists(ScratchPath(File("MESSAGES.CT"))));
  Sent();
}

}  // namespace
}  // namespace cts::msg_test
