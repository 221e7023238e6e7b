// The planetary step of the daily maintenance.
#include <gtest/gtest.h>

#include <cmath>

#include "game/session/maintenance.h"
#include "tests/planetary/planet_fixture.h"
#include "tests/support/screen_text.h"

namespace cts::test {
namespace {

// Each test sets up a board with JoinPlanet, runs the daily maintenance on it and reads back what
// it left in the queue. Queued drops the bodies but keeps the order, so one comparison checks
// type, destination and sequence.
class MaintenanceStepTest : public PlanetTest {
 protected:
  // Type and destination of every queued entry.
  std::vector<std::pair<std::string, int>> Queued() {
    std::vector<std::pair<std::string, int>> out;
    for (const PacketEntry& e : Queue()) out.emplace_back(e.Type, e.Destination);
    return out;
  }
};

TEST_F(MaintenanceStepTest, RequestsReconsAndOnEveryTenthDayKingdomOneBroadcasts) {
  JoinPlanet(1);
  // The next multiple of ten plus half a day: a Today of 46387.3 becomes 46380 + 10.5 = 46390.5.
  g().Today = std::trunc(g().Today / 10) * 10 + 10.5;  // a tenth day, at noon
  RunDailyMaintenance(g());
  using Q = std::vector<std::pair<std::string, int>>;
  Q expected;
  // Order counts in this comparison: all recon requests come before the broadcasts, and kingdom 1
  // sends itself neither.
  for (int k : {2, 3, 9, 12}) expected.emplace_back("RECON_REQUEST", k);
  for (int k : {2, 3, 9, 12}) expected.emplace_back("CONFIG_UPDATE", k);
  EXPECT_EQ(Queued(), expected);

  // Without this the first run's eight entries would still be counted below.
  fs::remove(File("CTS.LOC"));
  g().Today += 1;
  RunDailyMaintenance(g());
  EXPECT_EQ(Queued().size(), 4u) << "recons only";
}

TEST_F(MaintenanceStepTest, NothingWithoutPlanetaryPlay) {
  JoinPlanet(2);
  g().rec.Data.PlanetaryPlay = 0;  // as GAMEDATA.CT may have it
  RunDailyMaintenance(g());
  EXPECT_FALSE(fs::exists(File("CTS.LOC")));
}

TEST_F(MaintenanceStepTest, NoPlanetFileEndsTheVisitWithItsMessage) {
  JoinPlanet(2);
  fs::remove(File("PLANET.CTS"));
  EXPECT_PROGRAM_EXIT(RunDailyMaintenance(g()), 0);
  EXPECT_NE(ScreenText(console_).find("ERROR:  PLANET.CTS missing."), std::string::npos) << ScreenText(console_);
}

}  // namespace
}  // namespace cts::test
