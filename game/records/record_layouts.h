// The layouts of the three record files' records, each described once (in
// file order, with the byte offset of each field) for encoding, decoding and
// the size check.
#pragma once

#include "game/records/fields.h"
#include "game/records/records.h"

namespace cts {

// --- EmpireRecord (1489 bytes) ---
template <class F, class R>
  requires SameRecord<R, EmpireRecord>
constexpr void DescribeFields(F& f, R& r) {
  // A ShortString of 30 takes 31 bytes, its length byte included, which puts the next field at 31.
  f.ShortString(r.PlayerName, 30);  // 0
  f.ShortString(r.EmpireName, 30);  // 31
  f.I32(r.EmpireId);  // 62
  f.I16(r.TaxRate);  // 66
  f.I32(r.Population);  // 68
  f.I32(r.Coins);
  f.I32(r.Bank);
  f.I32(r.Food);
  f.I32(r.Soldiers);  // 84
  f.I32(r.Commanders);
  f.I32(r.Jets);
  f.I32(r.MissileBases);
  f.I32(r.Tanks);
  f.I32(r.Carriers);
  f.I32(r.Morale);  // 108
  f.I32(r.PopularSupport);
  f.I32(r.CoastalRegions);  // 116
  f.I32(r.RiverRegions);
  f.I32(r.AgriculturalRegions);
  f.I32(r.DesertRegions);
  f.I32(r.IndustrialRegions);
  f.I32(r.UrbanRegions);
  f.I32(r.MountainRegions);  // 140
  // Stored among the region counts, though TotalRegions leaves it out.
  f.I32(r.UnassignedRegions);  // 144
  f.I32(r.WastelandRegions);  // 148
  f.Bytes(r.CovertTriedThisTurn);  // 152
  // Six prices of 4 bytes: 161 + 24 = 185.
  f.Array(r.UnitPrice, &F::I32);  // 161
  f.Bytes(r.Reserved185);  // 185
  f.Array(r.Reserved191, &F::I32);  // 191
  // Carried along unchanged, since dropping these four bytes would shift every field after them.
  f.Bytes(r.Gap291);  // 291
  // The order differs from UnitPrice: index 1 is Jets here but Commanders there.
  f.Array(r.IndustryShare, &F::I16);  // 295
  f.Array(r.Relation, &F::I16);  // 305
  f.Bytes(r.BribedAgent);  // 355
  // A Real6 takes 6 bytes on disk against 8 for the double in memory: 380 + 25 * 6 = 530.
  f.Array(r.BribeTime, &F::Real6);  // 380
  f.Array(r.MarketStock, &F::I32);  // 530
  f.Array(r.MarketPrice, &F::I32);  // 566
  f.Bytes(r.Reserved602);  // 602
  f.Array(r.Reserved627, &F::I16);  // 627
  f.Bytes(r.RegionHelpSeen);  // 637
  f.Bytes(r.TreatyHelpSeen);  // 644
  f.I32(r.Headquarters);  // 653
  f.I32(r.Agents);  // 657
  f.I32(r.Year);  // 661
  f.I16(r.TurnsLeft);  // 665
  f.I32(r.Score);  // 667
  f.Real6(r.LastPlayDay);  // 671
  f.I32(r.TerrorOpsToday);  // 677
  f.I32(r.SingleStrikesToday);  // 681
  f.I32(r.GroupStrikesToday);  // 685
  f.Bytes(r.Reserved689);  // 689
}
// The last field ends at 689 + 800 = 1489. Swapping two fields of equal width keeps this total, so
// their order has to be checked against the offsets.
CTS_CHECK_RECORD_SIZE(EmpireRecord, kEmpireRecordSize);

// --- GameData (813 bytes) ---
template <class F, class R>
  requires SameRecord<R, GameData>
constexpr void DescribeFields(F& f, R& r) {
  // Seven 16-bit words, 14 bytes.
  f.DateTime(r.StartDate);  // 0
  f.I32(r.MarketFood);  // 14
  f.I32(r.MarketLand);  // 18
  f.I32(r.RoyalTreasury);  // 22
  f.I32(r.NextEmpireId);  // 26
  f.Real6(r.LastMaintenanceDay);  // 30
  f.Array(r.Reserved36, &F::I32);  // 36
  f.Array(r.Reserved136, &F::I32);  // 136
  f.Array(r.Reserved240, &F::I16);  // 240
  f.I32(r.NodeListTime);  // 292
  // A single byte with no padding after it, so the fields that follow start at odd offsets.
  f.U8(r.PlanetaryPlay);  // 296
  f.I16(r.TurnsPerDay);  // 297
  f.I16(r.ProtectionTurns);  // 299
  f.I32(r.LandAtStart);  // 301
  f.I16(r.LandPerDay);  // 305
  f.I16(r.BankInterest);  // 307
  f.I16(r.PlanetaryTax);  // 309
  f.I16(r.DaysBetweenTurns);  // 311
  f.Bytes(r.Reserved313);  // 313
}
// 313 + 500 = 813.
CTS_CHECK_RECORD_SIZE(GameData, kGameDataSize);

// --- PirateTeam (91 bytes) ---
template <class F, class R>
  requires SameRecord<R, PirateTeam>
constexpr void DescribeFields(F& f, R& r) {
  f.ShortString(r.TeamName, 30);  // 0
  f.U8(r.TeamColour);  // 31
  f.I32(r.Reserved32);  // 32
  // One byte for each of the 25 empire letters: 36 + 25 = 61.
  f.Bytes(r.ReservedByLetter);  // 36
  f.I32(r.Soldiers);  // 61
  f.I32(r.Tanks);  // 65
  f.I32(r.Jets);  // 69
  f.I32(r.MissileBases);  // 73
  // Only 16 bits wide, unlike the counts around it, so Agents follows at 79.
  f.I16(r.Regions);  // 77
  f.I32(r.Agents);  // 79
  f.I32(r.Reserved83);  // 83
  f.I32(r.Coins);  // 87
}
// Coins ends the record at 87 + 4 = 91.
CTS_CHECK_RECORD_SIZE(PirateTeam, kPirateTeamSize);

}  // namespace cts
