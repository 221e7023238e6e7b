// A board of the planet (kingdom 2) whose player in slot A acts against
// kingdom 3, of which a recon is held, and the packet handlers run on it.
#pragma once

#include <string>
#include <vector>

#include "game/files/game_files.h"
#include "game/planetary/attack_parties.h"
#include "game/planetary/planetary_menu.h"
#include "game/planetary/terrorist_ops.h"
#include "game/records/game_clock.h"
#include "game/records/record_files.h"
#include "tests/planetary/planet_fixture.h"

namespace cts::test {

class OpsTest : public PlanetTest {
 protected:
  void SetUp() override {
    JoinPlanet(2);
    EmpireRecord& me = Found('A', "ANN", "Northmark");
    me.Coins = 1000000;
    g().CurrentLetter = 'A';
    PlanetRecord gamma = ReconOf(3, "Ironhold", 500);
    gamma.Ids[1] = -1;  // slot B never founded
    gamma.SetEmpireName(2, "Sandvale");
    gamma.Ids[2] = 23;
    ASSERT_TRUE(WritePlanet(g(), gamma));
    SaveGameFiles(g());
  }

  PlanetView View() {
    PlanetView v;
    EXPECT_TRUE(ReadAllPlanets(g(), v.Planets));
    return v;
  }

  // One packet body handed to its handler at this board, as the PLANETARY
  // run does.
  InboundEffects Handle(PacketHandler h, const std::vector<uint8_t>& body) {
    std::vector<PlanetRecord> planets;
    EXPECT_TRUE(ReadAllPlanets(g(), planets));
    std::vector<AttackPartyRecord> sent;
    EXPECT_TRUE(ReadSentParties(g(), sent));
    std::vector<TerroristOpBody> ops;
    EXPECT_TRUE(ReadSentOps(g(), ops));
    InboundEffects fx;
    PacketContext ctx{g().rec, random_, g().planet.Settings.OwnKingdom, ReadClock(g().GetClock()), fx,
                      &g().planet.Kingdoms, &planets, g().Today, 0, &sent, &ops};
    h(ctx, body);
    if (fx.SentPartiesChanged) {
      WriteBytes(File("SENTATCK.CT"), EncodeParties(sent));
    }
    if (fx.SentOpsChanged) WriteBytes(File("SENTOPS.CT"), EncodeSentOps(ops));
    return fx;
  }

  // A party this board sent, waiting for its result.
  void SentOut(const AttackPartyRecord& p) {
    std::vector<AttackPartyRecord> sent;
    EXPECT_TRUE(ReadSentParties(g(), sent));
    sent.push_back(p);
    WriteBytes(File("SENTATCK.CT"), EncodeParties(sent));
  }

  // Our empire A as EMPIRES.CT holds it.
  EmpireRecord OnDisk() {
    EmpireTable saved;
    EXPECT_TRUE(ReadEmpiresFile(File("EMPIRES.CT"), saved).ok());
    return saved[0];
  }

  static void SetRegions(EmpireRecord& e, int32_t coastal) {
    e.CoastalRegions = coastal;
    e.RiverRegions = e.AgriculturalRegions = e.DesertRegions = e.IndustrialRegions = e.UrbanRegions =
        e.MountainRegions = e.UnassignedRegions = e.WastelandRegions = 0;
  }
  // No soldiers, missile bases or tanks, and the regions all coastal.
  static void Defenceless(EmpireRecord& e, int32_t regions) {
    e.Soldiers = e.MissileBases = e.Tanks = 0;
    SetRegions(e, regions);
  }

  template <class R>
  static R Decoded(const std::vector<uint8_t>& body) {
    R r;
    EXPECT_TRUE(DecodeRecord(std::span<const uint8_t>(body), r));
    return r;
  }
};

}  // namespace cts::test
