// The trading market between empires.
#include <gtest/gtest.h>

#include "econ_dialogue.h"
#include "game/economy/trading_market.h"
#include "game/screens/status.h"
#include "tests/support/divider.h"

namespace cts::econ_test {
namespace {

constexpr size_t kTanks = 7;  // index of item '8'

// Seats a second empire, Brine, in slot B beside the caller's own slot A, so a test can be buyer
// and seller in one game. Brine starts with nothing on offer; each test sets the stock and price
// it needs.
class Market : public EconDialogue {
 protected:
  Market() { NewEmpire('B', 2, "Brine"); }
  EmpireRecord& Brine() { return g.rec.Empire('B'); }
};

const std::string kDivider60 = test::Divider(60);

// The amount owned leaves out what is already for sale: 9 tanks held and 3 on offer show as 9 and
// 3, not 12. Key 6 is taken by the market but has no row here. Enter at the choice ends the visit.
TEST_F(Market, TheItemList) {
  Me().MarketPrice[kTanks] = 6500;
  Me().MarketStock[kTanks] = 3;
  Me().Tanks = 9;
  keys.Push("\r");
  RunTradingMarket(g);
  EXPECT_EQ(Sent(),
            "Trading Market\r\n"
            "Key Name               Your Prices    Amount Owned   For Sale\r\n" +
                kDivider60 +
                "(1) Soldiers                  0               50         0\r\n"
                "(2) Jets                      0                0         0\r\n"
                "(3) MissileBases              0                0         0\r\n"
                "(4) Commanders                0                2         0\r\n"
                "(5) Food                      0            30000         0\r\n"
                "(7) Agents                    0                0         0\r\n"
                "(8) Tanks                  6500                9         3\r\n"
                "(9) Carriers                  0                0         0\r\n" +
                kDivider60 + "Your Choice? \r\n");
}

// The number typed is the new size of the whole offer, not an addition to it. The limit is units
// held plus units on offer, 100 + 20 = 120, so asking for 50 leaves 120 - 50 = 70 in the empire.
TEST_F(Market, OfferingAndTakingBack) {
  Me().Tanks = 100;
  Me().MarketStock[kTanks] = 20;
  keys.Push("8A50\r");
  keys.Push("\r");
  RunTradingMarket(g);
  std::string out = Sent();
  EXPECT_NE(out.find("Your Choice? \r\nTanks\r\n[A] dd/Take from Market, [B] uy from Market, or "
                     "[C] hange Prices? Add/Remove\r\n"
                     "Enter new amount of Tanks for sale.[MAX=120] 50\r\n"),
            std::string::npos);
  EXPECT_EQ(Me().Tanks, 70);
  EXPECT_EQ(Me().MarketStock[kTanks], 50);

  // Above the total the old offer stands; Enter keeps it too.
  Me().Tanks = 100;
  Me().MarketStock[kTanks] = 20;
  // The 130 is over the limit of 120, so the prompt ends up showing the old offer of 20 in its
  // place. The second 8A takes the default with Enter, and the last Enter leaves the market.
  keys.Push("8A130\r8A\r\r");
  RunTradingMarket(g);
  out = Sent();
  EXPECT_NE(out.find("for sale.[MAX=120] 20\r\n"), std::string::npos);
  EXPECT_EQ(Me().Tanks, 100);
  EXPECT_EQ(Me().MarketStock[kTanks], 20);
}

// The keys are item, B for buy, the seller's letter, then the amount. 1000 coins at 30 pay for 33
// tanks, and an answer of 40 buys none instead of being cut to 33.
TEST_F(Market, BuyingIsLimitedByTheCoins) {
  Me().Coins = 1000;
  Me().Tanks = 0;
  Brine().Tanks = 5;
  Brine().MarketStock[kTanks] = 50;
  Brine().MarketPrice[kTanks] = 30;
  keys.Push("8BB40\r");  // more than can be paid: nothing
  keys.Push("8BB33\r");
  keys.Push("\r");
  RunTradingMarket(g);
  const std::string out = Sent();
  EXPECT_NE(out.find("Buy\r\nChoose a Target [A-Y,?=List RETURN to Abort] Brine\r\n"
                     "Brine is selling Tanks for 30\r\n"
                     "Buy how many Tanks? [MAX=33] 40\r\n"
                     "0 Tanks bought.\r\n"),
            std::string::npos);
  EXPECT_NE(out.find("[MAX=33] 33\r\n33 Tanks bought.\r\n"), std::string::npos);
  EXPECT_EQ(Me().Coins, 10);
  EXPECT_EQ(Me().Tanks, 33);
  // The 33 x 30 = 990 coins go to the seller's bank account, not to the coins in hand. The tanks
  // come out of the offer, 50 - 33 = 17, and the 5 that Brine keeps at home are untouched.
  EXPECT_EQ(Brine().Bank, 990);
  EXPECT_EQ(Brine().MarketStock[kTanks], 17);
  EXPECT_EQ(Brine().Tanks, 5);
}

// A price of 0 puts no limit on what the coins can pay for, so the whole stock of 400 is the
// maximum and nothing is charged. Enter at the amount buys 0.
TEST_F(Market, AllOnOfferWhenTheCoinsSuffice) {
  Me().Coins = 1000000;
  Brine().MarketStock[ItemIndex(ItemFood)] = 400;
  Brine().MarketPrice[ItemIndex(ItemFood)] = 0;  // free for the taking
  keys.Push("5BB\r\r");
  RunTradingMarket(g);
  EXPECT_NE(Sent().find("Buy how many Food? [MAX=400] 0\r\n"), std::string::npos);
  keys.Push("5BB400\r\r");
  RunTradingMarket(g);
  EXPECT_EQ(Me().Food, 30400);
  EXPECT_EQ(Me().Coins, 1000000);
  EXPECT_EQ(Brine().MarketStock[ItemIndex(ItemFood)], 0);
}

// Holding 80 tanks and naming a price is not enough: the offer itself is empty, so the deal ends
// before an amount is asked. The single Enter in the script therefore answers the market's own
// prompt.
TEST_F(Market, HeIsNotSelling) {
  Me().Coins = 1000;
  Brine().Tanks = 80;
  Brine().MarketPrice[kTanks] = 1;
  keys.Push("8BB\r");
  RunTradingMarket(g);
  EXPECT_NE(Sent().find("Brine\r\nHe is not selling!\r\n"), std::string::npos);
  EXPECT_EQ(Me().Coins, 1000);
  EXPECT_EQ(Me().Tanks, 0);
  EXPECT_EQ(Brine().Tanks, 80);
}

// Choosing the own letter is turned down and the seller question comes again. The first Enter
// answers that with None, the second leaves the market.
TEST_F(Market, TheOwnSlotAndEnterAtTheSellerChoice) {
  Me().MarketStock[kTanks] = 10;
  keys.Push("8BA\r\r");
  RunTradingMarket(g);
  const std::string out = Sent();
  EXPECT_NE(out.find("My lord, that is my, your, empire!\r\n"), std::string::npos);
  EXPECT_NE(out.find("RETURN to Abort] None\r\n"), std::string::npos);
  EXPECT_EQ(Me().MarketStock[kTanks], 10);
}

TEST_F(Market, ChangingThePrice) {
  Me().MarketPrice[kTanks] = 7;
  // The first round stores 45, which the second round then offers as its default, so a bare Enter
  // keeps it.
  keys.Push("8C45\r8C\r\r");
  RunTradingMarket(g);
  const std::string out = Sent();
  EXPECT_NE(out.find("Change\r\nSet new Tanks price: [7] 45\r\n"), std::string::npos);
  EXPECT_NE(out.find("Set new Tanks price: [45] 45\r\n"), std::string::npos);
  EXPECT_EQ(Me().MarketPrice[kTanks], 45);
}

// The file's bytes reach the caller unchanged, escape sequence and 0xDB included. The heading is
// counted twice because the list is shown on entry and again after the screen.
TEST_F(Market, CoinsShowTheSpecialScreen) {
  WriteBytes("SPECIAL.ANS", {0x1B, '[', '2', 'J', 'C', 'O', 'I', 'N', 'S', 0xDB});
  keys.Push("6\r");
  RunTradingMarket(g);
  const std::string out = Sent();
  EXPECT_NE(out.find("Your Choice? \r\n\x1B[2JCOINS\xDB\r\nTrading Market\r\n"), std::string::npos);
  EXPECT_EQ(Count(out, "Trading Market\r\n"), 2);
  // Without the file the list simply comes again.
  std::filesystem::remove(File("SPECIAL.ANS"));
  keys.Push("6\r");
  RunTradingMarket(g);
  EXPECT_EQ(Count(Sent(), "Trading Market\r\n"), 2);
}

// A row needs both a used slot and a stock above 0: Ember has no stock and slot F has no empire,
// so both are left out. After the list the seller question is asked again, which the first Enter
// aborts.
TEST_F(Market, TheSellersList) {
  NewEmpire('C', 3, "Cairn").MarketStock[kTanks] = 7;
  g.rec.Empire('C').MarketPrice[kTanks] = 4100;
  Brine().MarketStock[kTanks] = 50;
  Brine().MarketPrice[kTanks] = 30;
  NewEmpire('E', 5, "Ember");  // nothing on offer
  g.rec.Empire('F').MarketStock[kTanks] = 9;  // a slot never used (EmpireId -1)
  keys.Push("8B?\r\r");
  RunTradingMarket(g);
  const std::string div = test::Divider(75);
  EXPECT_NE(Sent().find("RETURN to Abort] \r\n"
                        "Id   Empire Name                          For Sale      Price\r\n" +
                        div +
                        "[B]  Brine                                      50         30\r\n"
                        "[C]  Cairn                                       7       4100\r\n" +
                        div + "Choose a Target"),
            std::string::npos);
}

// The item is passed as its menu digit, so '1' reads index 0. Leaving bright white takes a reset,
// which is why the closing bracket restates background and colour while the name needs only 37.
TEST_F(Market, SellersListInColour) {
  g.door_settings.AnsiEnabled = true;
  Brine().MarketStock[0] = 5;
  Brine().MarketPrice[0] = 12;
  ShowSellers(g, '1');
  const std::string esc = "\x1B[";
  EXPECT_NE(Sent().find(esc + "33m[" + esc + "1;37mB" + esc + "0;40;33m]" + esc + "37m  Brine" +
                        std::string(33, ' ') + esc + "1;33m      5         12\r\n"),
            std::string::npos);
}

// At the top of the 32-bit range only what the buyer's count and the
// seller's account can still hold is offered.
TEST_F(Market, BuyingStopsWhereTheReceivingSideIsFull) {
  // The coins would pay for 100 and the offer holds 50, but the buyer's count has room for just 4
  // more, and the smallest of these limits is shown. Enter then buys nothing.
  Me().Coins = 1000;
  Me().Tanks = 2147483647 - 4;
  Brine().MarketStock[kTanks] = 50;
  Brine().MarketPrice[kTanks] = 10;
  keys.Push("8BB\r\r");
  RunTradingMarket(g);
  EXPECT_NE(Sent().find("Buy how many Tanks? [MAX=4] "), std::string::npos);

  Me().Tanks = 0;
  // The seller's account can take 25 more coins, which at 10 each is 2 tanks. Typing 3 is over
  // that limit, so no coins, stock or bank balance move.
  Brine().Bank = 2147483647 - 25;
  keys.Push("8BB3\r\r");
  RunTradingMarket(g);
  EXPECT_NE(Sent().find("Buy how many Tanks? [MAX=2] 3\r\n0 Tanks bought."), std::string::npos);
  EXPECT_EQ(Me().Coins, 1000);
  EXPECT_EQ(Brine().Bank, 2147483647 - 25);
  EXPECT_EQ(Brine().MarketStock[kTanks], 50);
}

}  // namespace
}  // namespace cts::econ_test
