// The battle with a scripted random source: where each side breaks, the
// shares lost, the dots the caller watches, and how the quiet battle with no
// caller differs.
#include "game/warfare/battle.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/random.h"
#include "tests/economy/turn_test_game.h"

namespace cts {
namespace {

using testing::TurnTestGame;

// Scripts rounds in which only one side is hit: the hit side's strength test
// succeeds (draw 0), the other's fails twice over (0.99, and no lucky hit).
void OnlyDefenderHit(ScriptedRandom& rng, int rounds, bool lucky_draws = true) {
  for (int i = 0; i < rounds; ++i) {
    rng.PushReal(0.0);   // the defender is hit
    rng.PushReal(0.99);  // the attacker's test fails ...
    if (lucky_draws) rng.PushReal(0.99);  // ... and brings no lucky hit
  }
}
void OnlyAttackerHit(ScriptedRandom& rng, int rounds, bool lucky_draws = true) {
  for (int i = 0; i < rounds; ++i) {
    rng.PushReal(0.99);
    if (lucky_draws) rng.PushReal(0.99);
    rng.PushReal(0.0);
  }
}

// The loss draws: r1 and r2 of the attacker, then of the defender.
void LossDraws(ScriptedRandom& rng, int a1, int a2, int d1, int d2) {
  for (int v : {a1, a2, d1, d2}) rng.PushInt(v);
}

// 100 strength falls 98, 96, 94, ... 80 in ten hits: at 0.8 it breaks.
constexpr int kHitsToBreak100 = 10;

TEST(ResolveBattle, TheDefenderBreaksAfterLosingAFifth) {
  ScriptedRandom rng;
  OnlyDefenderHit(rng, kHitsToBreak100);
  LossDraws(rng, 0, 0, 0, 0);
  int rounds = 0;
  const BattleResult r = ResolveBattle(rng, 100, 100, 0.8, 0.8, BattleRules{},
                                       [&](bool defender_hit, bool attacker_hit) {
                                         ++rounds;
                                         EXPECT_TRUE(defender_hit);
                                         EXPECT_FALSE(attacker_hit);
                                       });
  EXPECT_EQ(rounds, kHitsToBreak100);
  EXPECT_TRUE(r.AttackerWon);
  EXPECT_DOUBLE_EQ(r.AttackerLoss, 0);
  EXPECT_DOUBLE_EQ(r.DefenderLoss, 0.2);
  EXPECT_EQ(rng.RealsLeft(), 0u);
  EXPECT_EQ(rng.IntsLeft(), 0u);
}

TEST(ResolveBattle, TheAttackerBreaksAfterLosingAFifthAndLoses) {
  ScriptedRandom rng;
  OnlyAttackerHit(rng, kHitsToBreak100);
  LossDraws(rng, 0, 0, 0, 0);
  const BattleResult r = ResolveBattle(rng, 100, 100, 0.8, 0.8, BattleRules{});
  EXPECT_FALSE(r.AttackerWon);  // 80 is not above its break level
  EXPECT_DOUBLE_EQ(r.AttackerLoss, 0.2);
  EXPECT_DOUBLE_EQ(r.DefenderLoss, 0);
  EXPECT_EQ(rng.RealsLeft(), 0u);
}

TEST(ResolveBattle, AFailedTestStillHitsOneTimeInTwenty) {
  ScriptedRandom rng;
  for (int i = 0; i < kHitsToBreak100; ++i) {
    rng.PushReal(0.99);  // the defender's test fails,
    rng.PushReal(0.04);  // but the lucky draw hits
    rng.PushReal(0.99);
    rng.PushReal(0.05);  // 0.05 is no longer lucky
  }
  LossDraws(rng, 0, 0, 0, 0);
  const BattleResult r = ResolveBattle(rng, 100, 100, 0.8, 0.8, BattleRules{});
  EXPECT_TRUE(r.AttackerWon);
  EXPECT_DOUBLE_EQ(r.DefenderLoss, 0.2);
  EXPECT_EQ(rng.RealsLeft(), 0u);
}

// Each side's loss: 1 - (end / start + r2 - r1), r = Random(3) / 100, held
// within 0 .. 1; a side that came with nothing loses everything.
TEST(ResolveBattle, TheLossSharesBlurByTwoPointsEitherWayWithinZeroAndOne) {
  struct Case {
    int32_t attack, defence;
    int a1, a2, d1, d2;
    double attacker_loss, defender_loss;
  };
  const Case cases[] = {
      {100, 100, 2, 0, 2, 0, 0.02, 0.22},
      {100, 100, 0, 2, 0, 2, 0.0, 0.18},  // the unhurt attacker cannot lose less than nothing
      {100, 100, 1, 1, 1, 2, 0.0, 0.19},
      {0, 100, 0, 2, 2, 0, 1.0, 0.02},    // nothing sent: the defender loses the draw alone
      {100, 0, 1, 0, 0, 0, 0.01, 1.0},    // no defence: the attacker loses the draw alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.attack << " vs " << c.defence << " draws " << c.a1 << c.a2
                                    << c.d1 << c.d2);
    ScriptedRandom rng;
    if (c.attack > 0 && c.defence > 0) OnlyDefenderHit(rng, kHitsToBreak100);
    LossDraws(rng, c.a1, c.a2, c.d1, c.d2);
    const BattleResult r = ResolveBattle(rng, c.attack, c.defence, 0.8, 0.8, BattleRules{});
    EXPECT_NEAR(r.AttackerLoss, c.attacker_loss, 1e-12);
    EXPECT_NEAR(r.DefenderLoss, c.defender_loss, 1e-12);
    EXPECT_EQ(r.AttackerWon, c.attack > 0);
    EXPECT_EQ(rng.IntsLeft(), 0u);
  }
}

TEST(ResolveBattle, NothingAgainstNothingStopsAtOnceAndIsLost) {
  ScriptedRandom rng;
  const BattleResult r = ResolveBattle(rng, 0, 0, 0.8, 0.8, BattleRules{});
  EXPECT_FALSE(r.AttackerWon);
  EXPECT_DOUBLE_EQ(r.AttackerLoss, 1);
  EXPECT_DOUBLE_EQ(r.DefenderLoss, 1);
  EXPECT_EQ(rng.Ranges(), (std::deque<int32_t>{3, 3, 3, 3}));
}

// A generator that counts how often it was seeded afresh.
class CountingRandom final : public RandomSource {
 public:
  explicit CountingRandom(ScriptedRandom& inner) : inner_(inner) {}
  int32_t Random(int32_t n) override { return inner_.Random(n); }
  double RandomReal() override { return inner_.RandomReal(); }
  void Reseed(uint32_t) override { ++reseeds; }
  int reseeds = 0;

 private:
  ScriptedRandom& inner_;
};

TEST(QuietBattle, NeverSeedsAfreshAndHasNoLuckyHits) {
  ScriptedRandom script;
  OnlyDefenderHit(script, kHitsToBreak100, /*lucky_draws=*/false);
  LossDraws(script, 0, 0, 0, 0);
  CountingRandom rng(script);
  const BattleResult r = FightBattleQuietly(rng, 100, 100, 0.8, 0.8);
  EXPECT_TRUE(r.AttackerWon);
  EXPECT_DOUBLE_EQ(r.DefenderLoss, 0.2);
  EXPECT_EQ(script.RealsLeft(), 0u);  // no draw was spent on a lucky hit
  EXPECT_EQ(rng.reseeds, 0);
}

TEST(QuietBattle, AnAttackerEndingAtItsBreakLevelWinsThere) {
  // The same exchanges in both forms: the attacker falls to exactly 80.
  ScriptedRandom quiet;
  OnlyAttackerHit(quiet, kHitsToBreak100, /*lucky_draws=*/false);
  LossDraws(quiet, 0, 0, 0, 0);
  EXPECT_TRUE(FightBattleQuietly(quiet, 100, 100, 0.8, 0.8).AttackerWon);

  ScriptedRandom watched;
  OnlyAttackerHit(watched, kHitsToBreak100);
  LossDraws(watched, 0, 0, 0, 0);
  EXPECT_FALSE(ResolveBattle(watched, 100, 100, 0.8, 0.8, BattleRules{}).AttackerWon);
}

TEST(FightBattle, SeedsAfreshAndShowsADotForEveryHit) {
  TurnTestGame t;
  ScriptedRandom& rng = t.rng;
  rng.PushReal(0.0);   // round 1: both hit
  rng.PushReal(0.0);
  OnlyDefenderHit(rng, 9);
  LossDraws(rng, 0, 0, 0, 0);
  const BattleResult r = FightBattle(t.g, 100, 100, 0.8, 0.8);
  EXPECT_TRUE(r.AttackerWon);
  EXPECT_EQ(t.Screen(), "\nAnd the battle begins" + std::string(11, '.') + "\n");
}

TEST(FightBattle, TheSpinnerTurnsUnderSpecialEffects) {
  for (bool ansi : {false, true}) {
    TurnTestGame t(ansi);
    t.g.door_settings.SpecialEffects = true;
    OnlyDefenderHit(t.rng, 5);
    OnlyAttackerHit(t.rng, kHitsToBreak100);
    LossDraws(t.rng, 0, 0, 0, 0);
    FightBattle(t.g, 100, 1000, 0.8, 0.8);
    const std::string screen = t.Screen();
    if (!ansi) {
      const char* frames[] = {"/\b", "\xC4\b", "\\\b", "\xB3\b"};
      std::string dots;
      for (int i = 0; i < 15; ++i) dots += std::string(frames[i % 4]) + ".";
      EXPECT_EQ(screen, "\nAnd the battle begins" + dots + "\n");
      continue;
    }
    // Each frame in its colour (red, light red, yellow, white), the
    // defender's dots blue and the attacker's red.
    for (const char* seen : {"[31m/\b", "[1;31m\xC4\b", "[1;33m\\\b", "[1;37m\xB3\b",
                             "\b\x1b[34m.", "[31m.\x1b[1;31m"})
      EXPECT_NE(screen.find(seen), std::string::npos) << seen;
  }
}

}  // namespace
}  // namespace cts
