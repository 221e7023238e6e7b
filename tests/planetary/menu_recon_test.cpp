// The planetary operations menu, the recon purchase and the two choosers.
#include <gtest/gtest.h>

#include "tests/support/ansi.h"
#include "tests/planetary/ops_fixture.h"

namespace cts::test {
namespace {

using MenuTest = OpsTest;

// Runs one table of answers through ChooseKingdom. A result of 0 stands for a blank line as well
// as for a refusal, so the text sent is what tells the refusals apart.
TEST_F(MenuTest, ChooseKingdomAnswers) {
  // Kingdom 5 was reconned once but has since left the node list.
  PlanetRecord gone = ReconOf(5, "Lost", 1);
  ASSERT_TRUE(WritePlanet(g(), gone));
  struct Case {
    const char* keys;
    bool without_recon;
    int kingdom;
    const char* says;
  } cases[] = {
      {"2\r", false, 0, "That is this Kingdom!\r\n"},
      {"3\r", false, 3, "Gamma\r\n"},
      {"\r", false, 0, nullptr},
      {"77\r3\r", false, 3, "Please choose a Kingdom: (1-50,?) 77\r\nPlease choose a Kingdom: (1-50,?) 3\r\nGamma\r\n"},
      {"9\r", false, 0, "We don't have a recon from that kingdom yet!\r\n"},
      {"9\r", true, 9, nullptr},
      {"40\r", true, 0, "That Kingdom does not exist!\r\n"},  // not in the node list
      {"5\r", false, 0, "That Kingdom does not exist!\r\n"},
  };
  // Read once, after the record of kingdom 5 is stored, so the last case shows that a recon on
  // file does not help a kingdom the node list lacks.
  const PlanetView view = View();
  for (const Case& c : cases) {
    // Drops the output of the case before, so that its text cannot satisfy this one.
    Sent();
    keys_.Remote(c.keys);
    EXPECT_EQ(ChooseKingdom(g(), view, c.without_recon), c.kingdom) << c.keys;
    const std::string out = Sent();
    // Cases with nullptr check the returned kingdom only.
    if (c.says) {
      EXPECT_NE(out.find(c.says), std::string::npos) << c.keys << ": " << out;
    }
    // An answer left unread would be taken as the start of the next case.
    EXPECT_TRUE(keys_.Empty());
  }
}

TEST_F(MenuTest, TheListOfKingdomsOnAQuestionMark) {
  keys_.Remote("?\r");
  keys_.Idle(200);  // nothing typed ahead while the list is written
  // The list does not end the question: it is asked again, and this blank line answers it with 0.
  keys_.Remote("\r");
  EXPECT_EQ(ChooseKingdom(g(), View(), false), 0);
  const std::string out = Sent();
  EXPECT_NE(out.find("List of Kingdoms\r\n## Kingdom Name               Location\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" 3 Gamma                      Springfield, IL, USA\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("12 Epsilon"), std::string::npos);
}

TEST_F(MenuTest, TheListOfKingdomsPausesAfterEveryTwentyOneLines) {
  // 23 kingdoms make one full page of 21 lines and two lines more, so exactly one pause is due.
  for (int k = 1; k <= 23; ++k) {
    Kingdom& n = g().planet.Kingdoms[k];
    n.Listed = true;
    n.Name = "Realm" + std::to_string(k);
    n.City = "Town";
    n.Region = "XX";
    n.Country = "";
  }
  keys_.Idle(200);  // the pause waits for this key, nothing typed ahead
  keys_.Remote(" ");
  ListKingdoms(g());
  // Colour codes could split the text searched for below, so they are taken out first.
  const std::string out = StripAnsi(Sent());
  const size_t twenty_one = out.find("21 Realm21");
  const size_t paused = out.find("Paused");
  const size_t twenty_two = out.find("22 Realm22");
  ASSERT_NE(twenty_one, std::string::npos) << out;
  ASSERT_NE(paused, std::string::npos) << out;
  ASSERT_NE(twenty_two, std::string::npos) << out;
  EXPECT_LT(twenty_one, paused);
  EXPECT_LT(paused, twenty_two);
  EXPECT_EQ(out.find("Paused", paused + 1), std::string::npos) << "one pause for 23 lines";
  EXPECT_NE(out.find("23 Realm23"), std::string::npos);
  EXPECT_TRUE(keys_.Empty());
}

TEST_F(MenuTest, ATargetNeverFoundedIsRefusedAndAskedAgain) {
  // Single keys without Enter: B is refused, ? writes the list, and the A after the wait is the
  // answer.
  keys_.Remote("B?");
  keys_.Idle(200);
  keys_.Remote("A");
  EXPECT_EQ(ChoosePlanetTarget(g(), View(), 3), 'A');
  const std::string out = Sent();
  EXPECT_NE(out.find("That empire does not exist!\r\n"), std::string::npos) << out;
  // The list leaves out slot B, never founded.
  EXPECT_NE(out.find("-*Players at Gamma*-\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("(A)  Ironhold"), std::string::npos) << out;
  EXPECT_EQ(out.find("(B)"), std::string::npos) << out;
  EXPECT_NE(out.find("(C)  Sandvale"), std::string::npos) << out;
  EXPECT_NE(out.find("[CTS v0.0601\xE2]   12/30/2026\r\n"), std::string::npos) << out;
  keys_.Remote("\r");
  // A blank answer gives kAborted, which callers must tell apart from a slot letter.
  EXPECT_EQ(ChoosePlanetTarget(g(), View(), 3), kAborted);
}

TEST_F(MenuTest, ReconOfAKingdomNeverReconnedIsChargedAndQueued) {
  const int32_t before = g().CurrentEmpire().Coins;
  keys_.Remote("9\r");
  // Kingdom 9 is in the node list but has no recon on file, which is no obstacle here, unlike for
  // an attack that needs one.
  ASSERT_TRUE(SendRecon(g(), View()));
  EXPECT_EQ(g().CurrentEmpire().Coins, before - 50000);
  const auto q = Queue();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q.back().Type, "RECON_REQUEST");
  EXPECT_EQ(q.back().Destination, 9);
  // The price reached the disk together with the request.
  EXPECT_EQ(OnDisk().Coins, before - 50000);
}

// A kingdom the node list does not hold could never answer: refused before
// a coin is taken, nothing queued.
TEST_F(MenuTest, ReconOfAKingdomOutsideTheNodeListIsRefusedForNothing) {
  const int32_t before = g().CurrentEmpire().Coins;
  keys_.Remote("40\r");
  // SendRecon returns true for a refusal too, so only the coins and the queue show whether
  // anything was bought.
  ASSERT_TRUE(SendRecon(g(), View()));
  EXPECT_NE(Sent().find("40\r\nThat Kingdom does not exist!\r\n"), std::string::npos);
  EXPECT_EQ(g().CurrentEmpire().Coins, before);
  EXPECT_EQ(OnDisk().Coins, before);
  EXPECT_TRUE(Queue().empty());
}

TEST_F(MenuTest, NoReconWithoutTheCoinsAndNoChargeForAnEmptyAnswer) {
  // One coin short of the 50000. No key is supplied, since the refusal comes before any kingdom is
  // asked for.
  g().CurrentEmpire().Coins = 49999;
  ASSERT_TRUE(SendRecon(g(), View()));
  EXPECT_NE(Sent().find("Sorry, you cannot afford it!\r\n"), std::string::npos);
  // Enough for the price, so the blank answer alone is what prevents the charge.
  g().CurrentEmpire().Coins = 60000;
  keys_.Remote("\r");
  ASSERT_TRUE(SendRecon(g(), View()));
  EXPECT_EQ(g().CurrentEmpire().Coins, 60000);
  EXPECT_TRUE(Queue().empty());
}

TEST_F(MenuTest, TerroristOpsNeedARecon) {
  // The first key picks the operation, the rest answers the question for the kingdom: 9 is listed
  // but was never reconned.
  keys_.Remote("1" "9\r");
  ASSERT_TRUE(TerroristOperations(g(), View(), 1000));
  EXPECT_NE(Sent().find("We don't have a recon from that kingdom yet!\r\n"), std::string::npos);
  // Still the full sum given in SetUp, so the refusal cost nothing.
  EXPECT_EQ(g().CurrentEmpire().Coins, 1000000);
  EXPECT_TRUE(Queue().empty());
}

TEST_F(MenuTest, TheMenuPricesTerroristOpsByTheRegions) {
  // All other kinds of region are set to zero, which fixes the total at 300 and makes the price
  // expected below exact.
  SetRegions(g().CurrentEmpire(), 300);
  // Y accepts the question, which defaults to No, and 0 leaves the menu again.
  keys_.Remote("Y0");
  ASSERT_TRUE(PlanetaryOperations(g()));
  const std::string out = Sent();
  EXPECT_NE(out.find("Do you wish to do Inter-Planetary Operations?  (y/N) Yes\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Planetary Operations\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("607200"), std::string::npos) << out;
  EXPECT_NE(out.find("50000"), std::string::npos) << out;
}

TEST_F(MenuTest, NoMenuWithoutPlanetaryPlayOrWhenDeclined) {
  // Enter alone takes the default, No.
  keys_.Remote("\r");
  ASSERT_TRUE(PlanetaryOperations(g()));
  // Compared whole rather than searched, so any part of the menu written after the answer would
  // fail the test.
  EXPECT_EQ(Sent(), "Do you wish to do Inter-Planetary Operations?  (y/N) No\r\n\r\n");
  g().rec.Data.PlanetaryPlay = 0;
  // With planetary play off not even the question appears, so no key is supplied.
  ASSERT_TRUE(PlanetaryOperations(g()));
  EXPECT_EQ(Sent(), "");
}

}  // namespace
}  // namespace cts::test
