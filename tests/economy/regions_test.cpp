// Buying, dropping and assigning regions, and the region help shipped with
// the game.
#include <gtest/gtest.h>

#include <fstream>

#include "econ_dialogue.h"
#include "game/economy/regions.h"
#include "tests/support/divider.h"
#include "tests/support/shipped.h"

namespace cts::econ_test {
namespace {

using Regions = EconDialogue;

const std::string kDivider25 = test::Divider(25);
// Holds what a new empire owns, two mountains and nothing else. It must stay below kDivider25,
// because strings at this level are initialised in the order they are defined.
const std::string kTable = "Key Name            Owned\r\n" + kDivider25 +
                           "(C) Coastal             0\r\n"
                           "(R) River               0\r\n"
                           "(A) Agricultural        0\r\n"
                           "(D) Desert              0\r\n"
                           "(I) Industrial          0\r\n"
                           "(U) Urban               0\r\n"
                           "(M) Mountain            2\r\n" +
                           kDivider25;

TEST_F(Regions, TheTable) {
  ShowRegionTable(g);
  EXPECT_EQ(Sent(), kTable);
}

// The name fills 16 columns and the count 5, so 12345 leaves no padding between the colour code
// and the number.
TEST_F(Regions, TheTableInColour) {
  g.door_settings.AnsiEnabled = true;
  Me().UrbanRegions = 12345;
  ShowRegionTable(g);
  const std::string esc = "\x1B[";
  EXPECT_NE(Sent().find(esc + "0;40;35m(" + esc + "1;37mU" + esc + "0;40;35m) " + esc +
                        "1;33mUrban           " + esc + "1;37m12345\r\n"),
            std::string::npos);
}

// Five regions wait to be placed. C3 leaves 2, U9 asks for more than that and changes nothing, and
// U2 places the rest, which ends the dialogue without a further key.
TEST_F(Regions, EnterIsRefusedWhileRegionsAreUnassigned) {
  Me().UnassignedRegions = 5;
  keys.Push("\r");      // asks again
  keys.Push("?");       // the table again
  keys.Push("C3\r");    // 3 coastal
  keys.Push("U9\r");    // more than left: nothing
  keys.Push("\rU2\r");  // Enter once more, then the last 2
  AssignNewRegions(g);
  const std::string out = Sent();
  EXPECT_EQ(out.substr(0, kTable.size()), kTable);
  EXPECT_NE(out.find("[5 Regions left] Your choice? Quit\r\n"
                     "[5 Regions left] Your choice? \r\n" +
                     kTable + "[5 Regions left] Your choice? Coastal\r\n"
                     "How many Coastal regions? [MAX=5] 3\r\n"
                     "[2 Regions left] Your choice? Urban\r\n"
                     "How many Urban regions? [MAX=2] 9\r\n"
                     "[2 Regions left] Your choice? Quit\r\n"),
            std::string::npos);
  EXPECT_EQ(Me().UnassignedRegions, 0);
  EXPECT_EQ(Me().CoastalRegions, 3);
  EXPECT_EQ(Me().UrbanRegions, 2);
  // One question for each of Enter, ?, C, U9, Enter and U2. A seventh would mean it went on asking
  // with nothing left.
  EXPECT_EQ(Count(out, "Regions left]"), 6);
}

TEST_F(Regions, NothingToAssignShowsOnlyTheTable) {
  AssignNewRegions(g);
  EXPECT_EQ(Sent(), kTable);
}

// The limit follows the coins at 20000 a region: 100000 allow 5, after two rivers 60000 allow 3,
// and after one more 40000 allow 2.
TEST_F(Regions, BuyingShowsEachKindsHelpOnce) {
  // The temporary stream closes at the end of this statement, so the file is complete before
  // BuyRegions runs. Binary mode keeps the \r\n pairs as written.
  std::ofstream(File("CTREGION.HLP"), std::ios::binary)
      << "^RIVERS\r\nRivers give hydropower.\r\n^END\r\n^DESERT\r\nSand and sun.\r\n^END\r\n";
  Me().Coins = 100000;
  g.rec.Data.MarketLand = 1000;
  keys.Push("R2\rR1\rD\r\r");
  BuyRegions(g, 20000);
  const std::string out = Sent();
  // After each purchase the table comes again, with the new counts, before
  // the question.
  const std::string table = "Key Name            Owned\r\n" + kDivider25;
  const std::string end = kDivider25;
  EXPECT_NE(out.find("Your choice? River\r\nRivers give hydropower.\r\n"
                     "Buy how many River regions? [MAX=5] 2\r\n" + table),
            std::string::npos) << out;
  EXPECT_NE(out.find("(R) River               2\r\n"), std::string::npos) << out;
  // The second choice of River goes straight to the amount, since its help was shown the first
  // time.
  EXPECT_NE(out.find(end + "Your choice? River\r\n"
                     "Buy how many River regions? [MAX=3] 1\r\n" + table),
            std::string::npos) << out;
  EXPECT_NE(out.find(end + "Your choice? Desert\r\nSand and sun.\r\n"
                     "Buy how many Desert regions? [MAX=2] 0\r\n" + table),
            std::string::npos) << out;
  EXPECT_NE(out.find(end + "Your choice? Quit\r\n"), std::string::npos) << out;
  // One table on entry and one after each of the three answers, including the purchase of 0
  // deserts.
  EXPECT_EQ(Count(out, "Key Name            Owned"), 4);
  EXPECT_EQ(Me().RiverRegions, 3);
  EXPECT_EQ(Me().Coins, 40000);
  EXPECT_EQ(g.rec.Data.MarketLand, 997);
  // The flags follow the table's order: 0 coastal, 1 river, 3 desert. Choosing a kind sets its
  // flag even if nothing is bought, and coastal was not chosen.
  EXPECT_EQ(Me().RegionHelpSeen[1], 1);
  EXPECT_EQ(Me().RegionHelpSeen[3], 1);
  EXPECT_EQ(Me().RegionHelpSeen[0], 0);
}

// No help file is written here, so the amount is asked right after the choice. The first Enter
// buys 0 and the second leaves.
TEST_F(Regions, AMissingHelpFileStillCountsAsSeen) {
  Me().Coins = 100000;
  keys.Push("C\r\r");
  BuyRegions(g, 20000);
  EXPECT_NE(Sent().find("Your choice? Coastal\r\nBuy how many Coastal regions?"), std::string::npos);
  EXPECT_EQ(Me().RegionHelpSeen[0], 1);
}

TEST_F(Regions, BuyingStopsWhenNothingMoreCanBeHad) {
  // Marks all help as seen, so that no help text comes between the questions.
  Me().RegionHelpSeen.fill(1);
  Me().Coins = 100000;
  g.rec.Data.MarketLand = 3;  // the market, not the coins, sets the limit
  keys.Push("?A3\r");
  BuyRegions(g, 20000);
  const std::string out = Sent();
  // On entry and for the ?. The purchase that empties the market returns without another table.
  EXPECT_EQ(Count(out, "Key Name"), 2);
  EXPECT_NE(out.find("Buy how many Agricultural regions? [MAX=3] 3\r\n"), std::string::npos);
  // If the inner search failed, the outer one would start at npos and find nothing either, so this
  // check means something only together with the one before it. The dialogue ends although 40000
  // coins are left.
  EXPECT_EQ(out.find("Your choice?", out.find("[MAX=3] 3")), std::string::npos);
  EXPECT_EQ(g.rec.Data.MarketLand, 0);
  EXPECT_EQ(Me().Coins, 40000);
}

// Asking for 5 of 4 regions drops none and shows the table again. The 3 dropped next raise the
// market's land from 10 to 13.
TEST_F(Regions, DroppingReturnsRegionsToTheMarket) {
  Me().IndustrialRegions = 4;
  g.rec.Data.MarketLand = 10;
  keys.Push("I5\rI3\r\r");
  DropRegions(g);
  const std::string out = Sent();
  const std::string end = kDivider25;
  EXPECT_NE(out.find("Your choice? Industrial\r\nDrop how many Industrial regions? [MAX=4] 5\r\n"
                     "Key Name            Owned\r\n"),
            std::string::npos) << out;
  EXPECT_NE(out.find(end + "Your choice? Industrial\r\nDrop how many Industrial regions? [MAX=4] 3\r\n"
                     "Key Name            Owned\r\n"),
            std::string::npos) << out;
  EXPECT_NE(out.find("(I) Industrial          1\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find(end + "Your choice? Quit\r\n"), std::string::npos) << out;
  EXPECT_EQ(Me().IndustrialRegions, 1);
  EXPECT_EQ(g.rec.Data.MarketLand, 13);
}

// The two mountains are all a new empire owns, so dropping both leaves nothing to ask about and no
// Enter is needed.
TEST_F(Regions, DroppingEndsWithTheLastRegion) {
  keys.Push("M2\r");
  DropRegions(g);
  EXPECT_EQ(Me().MountainRegions, 0);
  EXPECT_EQ(g.rec.Data.MarketLand, 1002);
  EXPECT_EQ(Count(Sent(), "Your choice?"), 1);
}

// --- the files shipped with the game ---

using test::Shipped;

TEST(ShippedFiles, TheRegionHelpHasEverySection) {
  const std::string help = Shipped("CTREGION.HLP");
  ASSERT_FALSE(help.empty());
  // Walks the game's own list of kinds, so a kind added there needs its section in the help file
  // too.
  for (const auto& kind : RegionKinds) {
    const std::string head = "^" + std::string(kind.HelpSection) + "\r\n";
    const size_t start = help.find(head);
    // The searches must stop the test on failure, because the length check below subtracts these
    // positions.
    ASSERT_NE(start, std::string::npos) << kind.HelpSection;
    const size_t end = help.find("^END\r\n", start);
    ASSERT_NE(end, std::string::npos) << kind.HelpSection;
    // Both positions count from the heading's ^, so its length is taken into account and more than
    // 40 bytes of text must follow.
    EXPECT_GT(end - start, head.size() + 40) << kind.HelpSection << " says too little";
    // The next ^ after the heading has to be the one of ^END. Another heading in between would
    // mean this section was never closed.
    EXPECT_EQ(help.find('^', start + 1), end) << kind.HelpSection << " runs into another";
  }
}

TEST(ShippedFiles, TextIsCp437WithDosLineEnds) {
  for (const std::string name : {"CTREGION.HLP", "SPECIAL.ANS"}) {
    const std::string text = Shipped(name);
    ASSERT_FALSE(text.empty()) << name;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        // Testing i > 0 first keeps a file that begins with a line feed from reading before the
        // text.
        EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << name << " bare LF at " << i;
      }
    }
    // Box and block characters as UTF-8 would start with E2 94 / E2 95 / E2 96.
    EXPECT_EQ(text.find("\xE2\x94"), std::string::npos) << name;
    EXPECT_EQ(text.find("\xE2\x95"), std::string::npos) << name;
    EXPECT_EQ(text.find("\xE2\x96"), std::string::npos) << name;
  }
  // The help is plain text, shown as it stands.
  for (char c : Shipped("CTREGION.HLP")) {
    // Bytes from 128 up fail whether char is signed or not: they are either negative or above 126.
    // The cast prints the byte's number, not a raw character.
    EXPECT_TRUE(c == '\r' || c == '\n' || (c >= 32 && c < 127)) << static_cast<int>(c);
  }
  // The picture draws with CP437 blocks and ANSI colour.
  const std::string picture = Shipped("SPECIAL.ANS");
  // DB is the full block in CP437, and ESC [ opens an ANSI sequence.
  EXPECT_NE(picture.find('\xDB'), std::string::npos);
  EXPECT_NE(picture.find("\x1B["), std::string::npos);
}

}  // namespace
}  // namespace cts::econ_test
