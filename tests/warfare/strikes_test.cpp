// Strikes of mass destruction: the prices, the payment, each weapon's
// effect and what the striker, the victim and the news are told.
#include "game/warfare/strikes.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "game/records/record_layouts.h"  // EncodeRecord of an empire
#include "game/warfare/attack_menu.h"
#include "tests/warfare/war_fixture.h"

namespace cts::war_test {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// A nuclear strike costs 100343 for each region, whatever the people and soldiers: 10 regions give
// 1003430. For 30000 regions the product passes 2147483647, so it must be worked out in more than
// 32 bits before it is cut to kMax; wrapped first, it could come out negative or cheap.
TEST(StrikePrice, FromTheTargetsNumbersAndHeldAtTheTopOfTheRange) {
  struct Case {
    Weapon w;
    int32_t regions, population, soldiers, price;
  };
  const Case cases[] = {
      {Weapon::Nuclear, 10, 100, 50, 1003430},
      {Weapon::Chemical, 10, 100, 50, 100 * 7534 + 10 * 20237},
      {Weapon::Biological, 10, 100, 50, 50 * 432 + 100 * 9634 + 10 * 17237},
      {Weapon::Nuclear, 30000, 0, 0, kMax},  // 3010290000 does not fit
      {Weapon::Biological, 0, 0, kMax, kMax},
      {Weapon::Chemical, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EmpireRecord t;
    t.MountainRegions = c.regions;
    t.Population = c.population;
    t.Soldiers = c.soldiers;
    EXPECT_EQ(StrikePrice(c.w, t), c.price) << static_cast<int>(c.w) << " " << c.regions;
  }
}

// The bank pays only what the coins do not cover: 1003430 - 600000 = 403430, which leaves 500000 -
// 403430 = 96570. A negative purse stays as it is and adds nothing to the bill. The last case
// needs a sum wider than 32 bits, since coins and bank together exceed kMax.
TEST(PayForStrike, CoinsOnHandFirstThenTheBank) {
  struct Case {
    int32_t coins, bank, price;
    bool affordable;
    int32_t coins_after, bank_after;
  };
  const Case cases[] = {
      {600000, 500000, 1003430, true, 0, 96570},
      {2000000, 5, 1003430, true, 996570, 5},
      {600000, 400000, 1003430, false, 600000, 400000},
      {-100, 1000, 500, true, -100, 500},  // no coins to take: all from the bank
      {0, 0, 0, true, 0, 0},
      {kMax, kMax, kMax, true, 0, kMax},
  };
  for (const Case& c : cases) {
    EmpireRecord e;
    e.Coins = c.coins;
    e.Bank = c.bank;
    EXPECT_EQ(CanAffordStrike(e, c.price), c.affordable) << c.coins << " " << c.bank;
    // Payment is made only after the check has passed. For the case that cannot be afforded, the
    // amounts below show that the check itself changes nothing.
    if (c.affordable) PayForStrike(e, c.price);
    EXPECT_EQ(e.Coins, c.coins_after);
    EXPECT_EQ(e.Bank, c.bank_after);
  }
}

TEST(StrikeEffect, ChemicalsTakeThreeToSevenPercentOfEachKindAndAFifthOfThePeople) {
  ScriptedRandom rng;
  EmpireRecord striker, t;
  t.MountainRegions = 100;
  t.CoastalRegions = 6;  // 6 x 7 div 100 = 0
  t.RiverRegions = 100;
  t.Population = 101;
  t.Morale = 99;
  t.PopularSupport = 100;
  // Two draws make the percentage for a kind: 5 less the first plus the second. So 2, 0 gives 3 %,
  // and 0, 2 gives 7 %.
  for (int v : {2, 0,    // mountains 3 %
                0, 2,    // coastal 7 %
                0, 2})   // rivers 7 %
    rng.PushInt(v);
  // The remaining four kinds have no regions here but still use two draws each. Without these
  // eight values the score's 699 would be taken for a region draw.
  for (int i = 0; i < 8; ++i) rng.PushInt(0);  // four kinds at 5 %
  rng.PushInt(699);                           // the score
  const StrikeOutcome o = StrikeEffect(Weapon::Chemical, striker, t, rng);
  EXPECT_EQ(o.RegionsDestroyed, 3 + 0 + 7);
  EXPECT_EQ(t.MountainRegions, 97);
  EXPECT_EQ(t.CoastalRegions, 6);
  EXPECT_EQ(t.RiverRegions, 93);
  EXPECT_EQ(t.WastelandRegions, 0);  // destroyed land is gone altogether
  EXPECT_EQ(o.CiviliansKilled, 20);
  EXPECT_EQ(t.Population, 81);
  // Morale keeps three quarters and support two thirds, rounded down after the product: 99 x 3 / 4
  // = 74 and 100 x 2 / 3 = 66. Taking off a rounded quarter or third instead would give 75 and 67.
  EXPECT_EQ(t.Morale, 74);
  EXPECT_EQ(t.PopularSupport, 66);
  EXPECT_EQ(striker.Score, 699);
  EXPECT_EQ(rng.IntsLeft(), 0u);
}

// The percentage works as for chemicals but around 15: the first pair 2, 0 gives 13 % and the
// fifth, 0, 2, gives 17 %. Equal holdings of 100 make each remainder show the percentage its kind
// received.
TEST(StrikeEffect, TheNuclearOrderOfKindsIsMountainsFirstAndIndustryLast) {
  ScriptedRandom rng;
  EmpireRecord striker, t;
  t.MountainRegions = t.CoastalRegions = t.RiverRegions = t.AgriculturalRegions = 100;
  t.UrbanRegions = t.DesertRegions = t.IndustrialRegions = 100;
  // 13, 14, 15, 16, 17, 15, 15 percent in the order of the strike.
  for (int v : {2, 0, 1, 0, 0, 0, 0, 1, 0, 2, 1, 1, 2, 2}) rng.PushInt(v);
  StrikeEffect(Weapon::Nuclear, striker, t, rng);
  EXPECT_EQ(t.MountainRegions, 87);
  EXPECT_EQ(t.CoastalRegions, 86);
  EXPECT_EQ(t.RiverRegions, 85);
  EXPECT_EQ(t.AgriculturalRegions, 84);
  EXPECT_EQ(t.UrbanRegions, 83);
  EXPECT_EQ(t.DesertRegions, 85);
  EXPECT_EQ(t.IndustrialRegions, 85);
  // The score is drawn after the regions, from a range of 900.
  EXPECT_EQ(rng.Ranges().back(), 900);
}

TEST(StrikeEffect, BiologicalWeaponsHalveMoraleAndKillPeopleAndSoldiers) {
  ScriptedRandom rng;
  EmpireRecord striker, t;
  t.Morale = 9;
  t.PopularSupport = 30;
  t.Population = 100;
  t.Soldiers = 100;
  t.MountainRegions = 5;
  // Unlike the other two weapons, this one draws its score first, from a range of 400. No draws
  // are made for regions, since the land is left alone.
  for (int v : {399, 1, 0, 3, 0}) rng.PushInt(v);  // score; people 9 %; soldiers 22 %
  const StrikeOutcome o = StrikeEffect(Weapon::Biological, striker, t, rng);
  EXPECT_EQ(t.Morale, 4);
  EXPECT_EQ(t.PopularSupport, 20);
  EXPECT_EQ(o.CiviliansKilled, 9);
  EXPECT_EQ(t.Population, 91);
  EXPECT_EQ(o.SoldiersKilled, 22);
  EXPECT_EQ(t.Soldiers, 78);
  EXPECT_EQ(t.MountainRegions, 5);
  EXPECT_EQ(striker.Score, 399);
  EXPECT_EQ(rng.Ranges(), (std::deque<int32_t>{400, 2, 4, 4, 6}));
}

using StrikeDialogue = WarDialogue;

TEST_F(StrikeDialogue, ANukeOnTenRegionsIsPaidFromCoinsAndBank) {
  Me().Coins = 600000;
  Me().Bank = 500000;
  Foe().MountainRegions = 10;
  // N is the weapon, B the target and Y the answer to the deal. Ten regions at 15 % lose 1, the
  // fraction being dropped.
  keys.Push("NBY");
  for (int i = 0; i < 14; ++i) rng.PushInt(0);  // 15 % of each kind
  rng.PushInt(321);                            // the score
  RunAttackMenu(g);
  EXPECT_EQ(Sent(), AttackMenuShown() + "Nuclear Raid\r\n" + kTargetPrompt +
                        "Brigadoon\r\n"
                        "Hmm...So you want to Nuke Brigadoon, Eh?\r\n"
                        "I'll give ya a Nuclear Missile for 1003430 coins.\r\n"
                        "Deal? (Y/n) Yes\r\n"
                        "Nuclear Assault made!  1 regions were rendered useless!\r\n");
  EXPECT_TRUE(g.Turn.AttackMade);
  EXPECT_EQ(Me().Coins, 0);
  EXPECT_EQ(Me().Bank, 96570);
  EXPECT_EQ(Me().Score, 321);
  EXPECT_EQ(Foe().MountainRegions, 9);
  const auto reports = ReportsOnDisk();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].RecipientId, 2);
  // The literals are split because a hex escape takes in every hex digit that follows: joined up,
  // the A of Avalon and the 1 of the count would become part of the escape.
  EXPECT_EQ(reports[0].ReportLines[0],
            "\x0B" "Avalon\x07 nuked your empire!  \x0B" "1 regions were trashed!");
  EXPECT_EQ(News(), "Avalon hit Brigadoon with a nuclear missile destroying 1 regions!\r\n\r\n");
}

TEST_F(StrikeDialogue, TooLittleWealthOrNoDealChangesNothing) {
  struct Case {
    const char* keys;
    const char* told;
  };
  Me().Coins = 500000;  // 900000 in all: below every price
  Me().Bank = 400000;
  Foe().MountainRegions = 10;
  const std::vector<uint8_t> before = EncodeRecord(Me());
  // The last case has the same short wealth and is still asked for a deal, so the offer comes
  // before the check of what the striker can pay. After each refusal the menu returns, and the Q
  // pushed below leaves it.
  for (const Case& c : {Case{"NBY", "Sorry guy...You can't afford one right now.\r\n"},
                        Case{"CBY", "Sorry guy...You can't afford it right now.\r\n"},
                        Case{"BBY", "Sorry sir...You can't afford it right now.\r\n"},
                        Case{"NBn", "Deal? (Y/n) No\r\nAttack Menu"}}) {
    keys.Push(c.keys);
    keys.Push("Q");
    RunAttackMenu(g);
    EXPECT_NE(Sent().find(c.told), std::string::npos) << c.keys;
    EXPECT_FALSE(g.Turn.AttackMade);
  }
  EXPECT_EQ(EncodeRecord(Me()), before);
  EXPECT_EQ(Foe().MountainRegions, 10);
  EXPECT_FALSE(Exists("REPORTS.CT"));
  EXPECT_FALSE(Exists("CTNEWS.TOD"));
}

TEST_F(StrikeDialogue, AnEmptyEmpireCostsNothingAndLosesNothing) {
  EmpireRecord& foe = Foe();
  foe.MountainRegions = 0;
  foe.Population = 0;
  foe.Soldiers = 0;
  struct Case {
    char key;
    const char* offer;
    const char* made;
  };
  for (const Case& c :
       {Case{'N', "I'll give ya a Nuclear Missile for 0 coins.",
             "Nuclear Assault made!  0 regions were rendered useless!\r\n"},
        Case{'C', "I'll give ya the chemical stuff for 0 coins.",
             "Chemical Assault made!  0 regions were rendered useless!\r\n"
             "In addition, 0 million civilians were killed!\r\n"},
        Case{'B', "I'll give ya the biological equipment for 0 coins.",
             "Biological Strike made!  0 soldiers were killed!\r\n"
             "In addition, 0 million civilians were killed!\r\n"}}) {
    foe.Morale = 0;  // halving or quartering nothing leaves nothing
    foe.PopularSupport = 0;
    const std::vector<uint8_t> foe_before = EncodeRecord(foe);
    Me().Score = 0;
    const std::vector<uint8_t> me_before = EncodeRecord(Me());
    keys.Push(std::string(1, c.key) + "BY");
    // The two orders of drawing need different scripts: the score and then four draws for biology,
    // fourteen region draws and then the score for the others. The 7 must land on the score to be
    // found there below.
    if (c.key == 'B') rng.PushInt(7);  // biology draws the score first,
    for (int i = 0; i < (c.key == 'B' ? 4 : 14); ++i) rng.PushInt(0);
    if (c.key != 'B') rng.PushInt(7);  // the others last
    RunAttackMenu(g);
    const std::string out = Sent();
    EXPECT_NE(out.find(c.offer), std::string::npos) << out;
    EXPECT_NE(out.find(c.made), std::string::npos) << out;
    EXPECT_TRUE(g.Turn.AttackMade);
    EXPECT_EQ(EncodeRecord(foe), foe_before) << c.key;
    EXPECT_EQ(Me().Score, 7) << c.key;
    // The score is the one thing a free strike changes for the striker. Set back to 0, the whole
    // record must match its earlier bytes.
    Me().Score = 0;
    EXPECT_EQ(EncodeRecord(Me()), me_before) << c.key;
    EXPECT_EQ(rng.IntsLeft(), 0u);
  }
  // Reports and news pile up over the three strikes, in the order nuclear, chemical, biological.
  const auto reports = ReportsOnDisk();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[1].ReportLines[0],
            "\x0B" "Avalon\x07 Used chemical warfare against your empire!  Famine spreads in your empire!");
  EXPECT_EQ(reports[2].ReportLines[0],
            "\x0B" "Avalon\x07 Used biological warfare against your empire!  Famine spreads in your empire!");
  EXPECT_EQ(News(),
            "Avalon hit Brigadoon with a nuclear missile destroying 0 regions!\r\n\r\n"
            "Avalon hit Brigadoon with chemical weapons!\r\n\r\n"
            "Avalon hit Brigadoon with biological attacks!\r\n\r\n");
}

}  // namespace
}  // namespace cts::war_test
