// The value formats and the three record layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "base/text.h"
#include "game/files/game_files.h"
#include "game/records/codec.h"
#include "game/records/records.h"

namespace cts {
namespace {

using Bytes6 = std::array<uint8_t, 6>;

// Byte 0 is the exponent, with 129 standing for 2^0. The sign is the top bit of byte 5, above the
// 39 mantissa bits, whose leading 1 is not stored. So 3.0 = 1.5 * 2^1 has exponent 0x82 and only
// the top mantissa bit, 0x40, set.
TEST(Real6, KnownEncodings) {
  EXPECT_EQ(EncodeReal6(1.0), (Bytes6{0x81, 0, 0, 0, 0, 0}));
  EXPECT_EQ(EncodeReal6(0.0), (Bytes6{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(EncodeReal6(-1.0), (Bytes6{0x81, 0, 0, 0, 0, 0x80}));
  EXPECT_EQ(EncodeReal6(2.0), (Bytes6{0x82, 0, 0, 0, 0, 0}));
  EXPECT_EQ(EncodeReal6(0.5), (Bytes6{0x80, 0, 0, 0, 0, 0}));
  EXPECT_EQ(EncodeReal6(3.0), (Bytes6{0x82, 0, 0, 0, 0, 0x40}));
  // 792 = 1.546875 * 2^9: exponent 138, mantissa 0.546875 * 2^39 = 0x4600000000.
  EXPECT_EQ(EncodeReal6(792.0), (Bytes6{0x8A, 0, 0, 0, 0, 0x46}));
}

// The decoder has to look at byte 0 before anything else: the junk here has the sign bit set as
// well, and the result must still equal 0.
TEST(Real6, ExponentZeroIsZeroWhateverTheMantissa) {
  const Bytes6 junk{0, 0xFF, 0x12, 0x34, 0x56, 0xFF};
  EXPECT_EQ(DecodeReal6(junk), 0.0);
}

TEST(Real6, DayNumbersWithFractionsRoundTrip) {
  for (double v : {1.0, 792.0, 792.5, 1625.0 + 13.0 / 24 + 7.0 / 1440 + 59.0 / 86400, -364.25,
                   12345.678, 0.001}) {
    const double stored = RoundToReal6(v);
    // Rounding to 39 mantissa bits moves a value by at most 2^-40 of itself, about 9.1e-13, so the
    // bound of 1e-11 leaves room but is still too tight for a lost mantissa byte.
    EXPECT_NEAR(stored, v, std::fabs(v) * 1e-11) << v;
    // What comes back from a file encodes to the same bytes again.
    EXPECT_EQ(EncodeReal6(stored), EncodeReal6(v)) << v;
    EXPECT_EQ(RoundToReal6(stored), stored) << v;
  }
}

// Just above 1 the mantissa steps by 2^-39, so 3 * 2^-41 is three quarters of a step: rounding
// goes up to the next value, where cutting off would give 1.
TEST(Real6, RoundsToTheNearestMantissa) {
  // 1 + 3 * 2^-41 is nearer to 1 + 2^-39 than to 1.
  EXPECT_EQ(RoundToReal6(1.0 + std::ldexp(3.0, -41)), 1.0 + std::ldexp(1.0, -39));
  // A value just below 2 rounds up to 2 with a carry into the exponent.
  EXPECT_EQ(EncodeReal6(std::nextafter(2.0, 0.0)), (Bytes6{0x82, 0, 0, 0, 0, 0}));
}

// The number is round((year - 1990) * 365.25), plus the days before the month, plus the day, plus
// the time as a fraction; a leap year adds 1 from March on. Halves round away from zero: 1992
// gives 730.5 and so 731, where rounding to even would give 730.
TEST(DayNumber, Examples) {
  struct Case {
    int16_t year, month, day, hour, minute, second;
    double expected;
  };
  const Case cases[] = {
      {1990, 1, 1, 0, 0, 0, 1.0},
      {1992, 3, 1, 0, 0, 0, 792.0},      // 731 + 59 + leap 1 + 1
      {1992, 2, 29, 0, 0, 0, 791.0},     // no leap day before March
      {1991, 3, 1, 0, 0, 0, 425.0},      // round(365.25) = 365; 365 + 59 + 1
      {1990, 1, 1, 12, 0, 0, 1.5},
      {1990, 1, 1, 6, 30, 0, 1.0 + 6.0 / 24 + 30.0 / 1440},
      {1989, 12, 31, 0, 0, 0, 0.0},      // round(-365.25) = -365; -365 + 334 + 31
      {2000, 3, 1, 0, 0, 0, 3714.0},     // round(3652.5) = 3653; + 59 + leap 1 + 1
  };
  for (const auto& c : cases) {
    DateTime7 dt;
    dt.Year = c.year;
    dt.Month = c.month;
    dt.Day = c.day;
    dt.Hour = c.hour;
    dt.Minute = c.minute;
    dt.Second = c.second;
    EXPECT_NEAR(DayNumber(dt), c.expected, 1e-9) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(DayNumber(dt), RoundToReal6(DayNumber(dt)));
  }
}

// A month outside 1 to 12 adds no days for the months before it, which leaves the day alone: 5.
// Both directions are tried, since -3 would index before the table just as 13 would index past it.
TEST(DayNumber, DamagedMonthDoesNotIndexOutsideTheTable) {
  DateTime7 dt;
  dt.Year = 1990;
  dt.Month = 13;
  dt.Day = 5;
  EXPECT_EQ(DayNumber(dt), 5.0);
  dt.Month = -3;
  EXPECT_EQ(DayNumber(dt), 5.0);
}

TEST(ShortString, LengthByteAboveTheFieldIsClamped) {
  std::vector<uint8_t> buf(31, 'x');
  // The stored length of 200 is more than the field holds, so 30 characters are taken. A bad
  // length byte does not count as a read error, and Ok stays true.
  buf[0] = 200;
  ByteReader r(buf);
  EXPECT_EQ(r.ShortString(30), std::string(30, 'x'));
  EXPECT_TRUE(r.Ok());
}

// A field takes one length byte plus its full width whatever the text, here 31 and 11 bytes. The
// second one starts at 31 with its length 3, has its text at 32 to 34 and zeros from 35 on, so no
// leftover bytes reach the file.
TEST(ShortString, WriteCutsAndZeroFills) {
  ByteWriter w;
  w.ShortString(std::string(40, 'a'), 30);
  w.ShortString("abc", 10);
  const auto& b = w.Data();
  ASSERT_EQ(b.size(), 31u + 11u);
  EXPECT_EQ(b[0], 30);
  EXPECT_EQ(b[30], 'a');
  EXPECT_EQ(b[31], 3);
  EXPECT_EQ(std::string(b.begin() + 32, b.begin() + 35), "abc");
  for (size_t i = 35; i < b.size(); ++i) EXPECT_EQ(b[i], 0) << i;
}

// A decoder can read a whole record and ask Ok once at the end, because after a failed read the
// later ones give 0 or an empty string too. I32 needs four bytes and finds one. U8 would fit, yet
// it must not take that byte, or later fields would be filled from the wrong place.
TEST(ByteReader, ReadingPastTheEndIsAStickyError) {
  const std::vector<uint8_t> buf{1, 2, 3};
  ByteReader r(buf);
  EXPECT_EQ(r.I16(), 0x0201);
  EXPECT_EQ(r.I32(), 0);  // only one byte left
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.U8(), 0);  // stays failed, even though a byte is left
  EXPECT_EQ(r.ShortString(5), "");
}

// Little-endian readers over a finished buffer, for the offset checks.
int32_t I32At(const std::vector<uint8_t>& b, size_t off) {
  return static_cast<int32_t>(uint32_t{b[off]} | uint32_t{b[off + 1]} << 8 |
                              uint32_t{b[off + 2]} << 16 | uint32_t{b[off + 3]} << 24);
}
int16_t I16At(const std::vector<uint8_t>& b, size_t off) {
  return static_cast<int16_t>(b[off] | b[off + 1] << 8);
}
double Real6At(const std::vector<uint8_t>& b, size_t off) {
  std::array<uint8_t, 6> r{};
  std::memcpy(r.data(), b.data() + off, 6);
  return DecodeReal6(r);
}
std::string StrAt(const std::vector<uint8_t>& b, size_t off) {
  return std::string(b.begin() + static_cast<long>(off) + 1,
                     b.begin() + static_cast<long>(off) + 1 + b[off]);
}

// One expected field of an encoded record: its kind, byte offset and value.
struct FieldAt {
  enum Kind { U8, I16, I32, Real6 } kind;
  size_t offset;
  // A double holds any 32-bit integer exactly, so one column serves all four kinds and EXPECT_EQ
  // can compare it. The Real6 values in the tables end in .25, .5 or .75, which that format also
  // stores exactly.
  double value;
};

// Checks every field of the table against the encoded bytes.
void ExpectFields(const std::vector<uint8_t>& b, std::initializer_list<FieldAt> table) {
  for (const FieldAt& f : table) {
    double got = 0;
    switch (f.kind) {
      case FieldAt::U8: got = b[f.offset]; break;
      case FieldAt::I16: got = I16At(b, f.offset); break;
      case FieldAt::I32: got = I32At(b, f.offset); break;
      case FieldAt::Real6: got = Real6At(b, f.offset); break;
    }
    EXPECT_EQ(got, f.value) << "at offset " << f.offset;
  }
}

// The fields get recognizable values, so that one swapped, shifted or of the wrong width shows as
// a wrong number at a known offset. The longer arrays have just their first and last elements set,
// which pins where they start and end.
EmpireRecord DistinctEmpire() {
  EmpireRecord e;
  e.PlayerName = "JOHN DOE";
  e.EmpireName = "Ashland";
  e.EmpireId = 0x01020304;
  e.TaxRate = 17;
  int32_t v = 1000;
  // The pointers follow the order in the file: the field at position i gets 1000 + i and is
  // expected at 68 + 4 * i, from Population at 68 to WastelandRegions at 148. Reordering this list
  // breaks the offset test.
  for (int32_t* f : {&e.Population, &e.Coins, &e.Bank, &e.Food, &e.Soldiers, &e.Commanders, &e.Jets,
                     &e.MissileBases, &e.Tanks, &e.Carriers, &e.Morale, &e.PopularSupport,
                     &e.CoastalRegions, &e.RiverRegions, &e.AgriculturalRegions, &e.DesertRegions,
                     &e.IndustrialRegions, &e.UrbanRegions, &e.MountainRegions,
                     &e.UnassignedRegions, &e.WastelandRegions})
    *f = v++;
  e.CovertTriedThisTurn[0] = 1;
  e.CovertTriedThisTurn[8] = 9;
  e.UnitPrice = {11, 12, 13, 14, 15, 16};
  e.Reserved185 = {21, 22, 23, 24, 25, 26};
  e.Reserved191[0] = -7;
  e.Reserved191[24] = -8;
  e.Gap291 = {0xDE, 0xAD, 0xBE, 0xEF};
  e.IndustryShare = {31, 32, 33, 34, 35};
  e.Relation[0] = 41;
  e.Relation[24] = 42;
  e.BribedAgent[0] = 1;
  e.BribedAgent[24] = 2;
  e.BribeTime[0] = 1600.25;
  e.BribeTime[24] = 1700.75;
  e.MarketStock[0] = 51;
  e.MarketStock[8] = 52;
  e.MarketPrice[0] = 61;
  e.MarketPrice[8] = 62;
  e.Reserved602[0] = 71;
  e.Reserved602[24] = 72;
  e.Reserved627 = {81, 82, 83, 84, 85};
  e.RegionHelpSeen[0] = 1;
  e.RegionHelpSeen[6] = 7;
  e.TreatyHelpSeen[0] = 1;
  e.TreatyHelpSeen[8] = 9;
  e.Headquarters = 90;
  e.Agents = 91;
  e.Year = -19;
  e.TurnsLeft = 4;
  e.Score = 213213;
  e.LastPlayDay = 1625.5;
  e.TerrorOpsToday = 101;
  e.SingleStrikesToday = 102;
  e.GroupStrikesToday = 103;
  e.Reserved689[0] = 0x11;
  e.Reserved689[799] = 0x99;
  return e;
}

TEST(EmpireRecordCodec, SizeAndFieldOffsets) {
  ByteWriter w;
  EncodeEmpireRecord(DistinctEmpire(), w);
  const auto& b = w.Data();
  // The fields up to offset 689 and 800 reserved bytes make 1489. This is an assertion because the
  // reads below use fixed offsets unchecked and would run past a shorter buffer.
  ASSERT_EQ(b.size(), 1489u);
  EXPECT_EQ(StrAt(b, 0), "JOHN DOE");
  EXPECT_EQ(StrAt(b, 31), "Ashland");
  ExpectFields(b, {
      {FieldAt::I32, 62, 0x01020304},
      {FieldAt::I16, 66, 17},
  });
  for (int i = 0; i < 21; ++i) EXPECT_EQ(I32At(b, 68 + 4 * static_cast<size_t>(i)), 1000 + i) << i;
  // The first and last elements together give an array's stride: BribeTime runs from 380 to 524,
  // which is 24 steps of 6 bytes.
  ExpectFields(b, {
      {FieldAt::U8, 152, 1},
      {FieldAt::U8, 160, 9},
      {FieldAt::I32, 161, 11},
      {FieldAt::I32, 181, 16},
      {FieldAt::U8, 185, 21},
      {FieldAt::U8, 190, 26},
      {FieldAt::I32, 191, -7},
      {FieldAt::I32, 287, -8},
      {FieldAt::U8, 291, 0xDE},
      {FieldAt::U8, 294, 0xEF},
      {FieldAt::I16, 295, 31},
      {FieldAt::I16, 303, 35},
      {FieldAt::I16, 305, 41},
      {FieldAt::I16, 353, 42},
      {FieldAt::U8, 355, 1},
      {FieldAt::U8, 379, 2},
      {FieldAt::Real6, 380, 1600.25},
      {FieldAt::Real6, 524, 1700.75},
      {FieldAt::I32, 530, 51},
      {FieldAt::I32, 562, 52},
      {FieldAt::I32, 566, 61},
      {FieldAt::I32, 598, 62},
      {FieldAt::U8, 602, 71},
      {FieldAt::U8, 626, 72},
      {FieldAt::I16, 627, 81},
      {FieldAt::I16, 635, 85},
      {FieldAt::U8, 637, 1},
      {FieldAt::U8, 643, 7},
      {FieldAt::U8, 644, 1},
      {FieldAt::U8, 652, 9},
      {FieldAt::I32, 653, 90},
      {FieldAt::I32, 657, 91},
      {FieldAt::I32, 661, -19},
      {FieldAt::I16, 665, 4},
      {FieldAt::I32, 667, 213213},
      {FieldAt::Real6, 671, 1625.5},
      {FieldAt::I32, 677, 101},
      {FieldAt::I32, 681, 102},
      {FieldAt::I32, 685, 103},
      {FieldAt::U8, 689, 0x11},
      {FieldAt::U8, 1488, 0x99},
  });
}

TEST(EmpireRecordCodec, DecodeGivesBackEveryByte) {
  ByteWriter w;
  EncodeEmpireRecord(DistinctEmpire(), w);
  std::vector<uint8_t> original = w.Take();
  ByteReader r(original);
  const EmpireRecord back = DecodeEmpireRecord(r);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(back.Gap291, (std::array<uint8_t, 4>{0xDE, 0xAD, 0xBE, 0xEF}));
  ByteWriter again;
  EncodeEmpireRecord(back, again);
  // Comparing bytes covers the reserved fields too without listing them, and catches whatever the
  // decoder drops or alters.
  EXPECT_EQ(again.Data(), original);
}

TEST(EmpireTableCodec, FileIs37225BytesAndShortFilesAreRefused) {
  EmpireTable t;
  // This is the last of 25 slots, so the name must appear at 24 * 1489 = 35736, and the table ends
  // at 25 * 1489 = 37225.
  t[24] = DistinctEmpire();
  const auto bytes = EncodeEmpireTable(t);
  ASSERT_EQ(bytes.size(), 37225u);
  EXPECT_EQ(StrAt(bytes, 24 * 1489), "JOHN DOE");
  EmpireTable back;
  ASSERT_TRUE(DecodeEmpireTable(bytes, back));
  EXPECT_EQ(back[24].Score, 213213);
  std::vector<uint8_t> shorter(bytes.begin(), bytes.end() - 1);
  EXPECT_FALSE(DecodeEmpireTable(shorter, back));
}

TEST(GameDataCodec, SizeAndFieldOffsets) {
  GameData d;
  // Seven 16-bit values fill offsets 0 to 13, so MarketFood starts at 14.
  d.StartDate = {1994, 6, 15, 3, 1, 2, 3};
  d.MarketFood = 1000001;
  d.MarketLand = 1002;
  d.RoyalTreasury = 1003;
  d.NextEmpireId = 1004;
  d.LastMaintenanceDay = 1625.75;
  d.Reserved36[0] = 5;
  d.Reserved36[24] = 6;
  // Index 25 is the last one: this array has 26 elements where Reserved36 has 25, and 136 + 26 * 4
  // = 240 is where the next field begins.
  d.Reserved136[0] = 7;
  d.Reserved136[25] = 8;
  d.Reserved240[0] = 9;
  d.Reserved240[25] = 10;
  d.NodeListTime = 0x7F00FF11;
  d.PlanetaryPlay = 1;
  d.TurnsPerDay = 5;
  d.ProtectionTurns = 20;
  d.LandAtStart = 10000;
  d.LandPerDay = 200;
  d.BankInterest = 10;
  d.PlanetaryTax = 50;
  d.DaysBetweenTurns = 2;
  d.Reserved313[0] = 0x31;
  d.Reserved313[499] = 0x32;
  const auto b = EncodeGameDataFile(d);
  ASSERT_EQ(b.size(), 813u);
  ExpectFields(b, {
      {FieldAt::I16, 0, 1994},
      {FieldAt::I16, 2, 6},
      {FieldAt::I16, 4, 15},
      {FieldAt::I16, 6, 3},
      {FieldAt::I16, 12, 3},
      {FieldAt::I32, 14, 1000001},
      {FieldAt::I32, 18, 1002},
      {FieldAt::I32, 22, 1003},
      {FieldAt::I32, 26, 1004},
      {FieldAt::Real6, 30, 1625.75},
      {FieldAt::I32, 36, 5},
      {FieldAt::I32, 132, 6},
      {FieldAt::I32, 136, 7},
      {FieldAt::I32, 236, 8},
      {FieldAt::I16, 240, 9},
      {FieldAt::I16, 290, 10},
      {FieldAt::I32, 292, 0x7F00FF11},
      {FieldAt::U8, 296, 1},
      {FieldAt::I16, 297, 5},
      {FieldAt::I16, 299, 20},
      {FieldAt::I32, 301, 10000},
      {FieldAt::I16, 305, 200},
      {FieldAt::I16, 307, 10},
      {FieldAt::I16, 309, 50},
      {FieldAt::I16, 311, 2},
      {FieldAt::U8, 313, 0x31},
      {FieldAt::U8, 812, 0x32},
  });
  GameData back;
  ASSERT_TRUE(DecodeGameDataFile(b, back));
  EXPECT_EQ(EncodeGameDataFile(back), b);
}

TEST(PirateTableCodec, SizeAndFieldOffsets) {
  PirateTable t;
  // Team 8 is the last of nine, 9 * 91 = 819 bytes in all, so its offsets also prove that the
  // teams before it take their full size.
  PirateTeam& p = t[8];
  p.TeamName = "Viper Gangs";
  p.TeamColour = 14;
  p.Reserved32 = -1;
  p.ReservedByLetter[0] = 3;
  p.ReservedByLetter[24] = 4;
  p.Soldiers = 999;
  p.Tanks = 998;
  p.Jets = 1999;
  p.MissileBases = 2999;
  p.Regions = 74;
  p.Agents = 5;
  p.Reserved83 = 549;
  p.Coins = 1065535;
  const auto all = EncodePirateTable(t);
  ASSERT_EQ(all.size(), 819u);
  const std::vector<uint8_t> b(all.begin() + 8 * 91, all.end());
  ASSERT_EQ(b.size(), 91u);
  EXPECT_EQ(StrAt(b, 0), "Viper Gangs");
  ExpectFields(b, {
      {FieldAt::U8, 31, 14},
      {FieldAt::I32, 32, -1},
      {FieldAt::U8, 36, 3},
      {FieldAt::U8, 60, 4},
      {FieldAt::I32, 61, 999},
      {FieldAt::I32, 65, 998},
      {FieldAt::I32, 69, 1999},
      {FieldAt::I32, 73, 2999},
      {FieldAt::I16, 77, 74},
      {FieldAt::I32, 79, 5},
      {FieldAt::I32, 83, 549},
      {FieldAt::I32, 87, 1065535},
  });
  PirateTable back;
  ASSERT_TRUE(DecodePirateTable(all, back));
  EXPECT_EQ(EncodePirateTable(back), all);
}

TEST(NewEmpire, ValuesTotalRegionsAndNetWorth) {
  GameData d;
  d.ProtectionTurns = 20;
  d.TurnsPerDay = 5;
  EmpireRecord e = DistinctEmpire();  // a used slot: InitEmpireRecord must overwrite it
  // The settings and the day shape the new record: Year starts at minus ProtectionTurns, TurnsLeft
  // at TurnsPerDay, and LastPlayDay one day before the day passed in, 1625.5 - 1 = 1624.5.
  InitEmpireRecord(e, d, 1625.5);
  EXPECT_EQ(e.PlayerName, "");
  EXPECT_EQ(e.EmpireName, "");
  EXPECT_EQ(e.EmpireId, -1);
  EXPECT_EQ(e.Population, 100);
  EXPECT_EQ(e.Food, 30000);
  EXPECT_EQ(e.Soldiers, 50);
  EXPECT_EQ(e.Commanders, 2);
  EXPECT_EQ(e.MountainRegions, 2);
  EXPECT_EQ(e.CoastalRegions, 0);
  EXPECT_EQ(e.WastelandRegions, 0);
  EXPECT_EQ(e.UnassignedRegions, 0);
  EXPECT_EQ(e.Coins, 0);
  EXPECT_EQ(e.TaxRate, 15);
  EXPECT_EQ(e.Morale, 100);
  EXPECT_EQ(e.PopularSupport, 100);
  EXPECT_EQ(e.Year, -20);
  EXPECT_EQ(e.TurnsLeft, 5);
  EXPECT_EQ(e.Score, 0);
  EXPECT_EQ(e.LastPlayDay, 1624.5);
  EXPECT_EQ(e.UnitPrice, (std::array<int32_t, 6>{1000, 15000, 1400, 2000, 6000, 18000}));
  EXPECT_EQ(e.Reserved185, (std::array<uint8_t, 6>{1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(e.IndustryShare, (std::array<int16_t, 5>{20, 20, 20, 20, 20}));
  EXPECT_EQ(e.Relation[24], 0);
  EXPECT_EQ(e.BribeTime[0], 0.0);
  EXPECT_EQ(e.Headquarters, 0);
  EXPECT_EQ(e.Agents, 0);
  EXPECT_EQ(e.Reserved689[799], 0);
  // Left as the slot held them.
  EXPECT_EQ(e.TerrorOpsToday, 101);
  EXPECT_EQ(e.SingleStrikesToday, 102);
  EXPECT_EQ(e.GroupStrikesToday, 103);
  EXPECT_EQ(e.Gap291, (std::array<uint8_t, 4>{0xDE, 0xAD, 0xBE, 0xEF}));

  EXPECT_EQ(TotalRegions(e), 2);
  // 50 soldiers at 2, 2 commanders at 3 and 2 regions at 50 give 100 + 6 + 100.
  EXPECT_EQ(NetWorth(e), 206);
}

// The eight kinds that count add up to 36. The 1000 unassigned regions would stand out in both the
// total and the net worth if they were let in.
TEST(Derived, TotalRegionsCountsWastelandButNotUnassigned) {
  EmpireRecord e;
  e.CoastalRegions = 1;
  e.RiverRegions = 2;
  e.AgriculturalRegions = 3;
  e.DesertRegions = 4;
  e.IndustrialRegions = 5;
  e.UrbanRegions = 6;
  e.MountainRegions = 7;
  e.WastelandRegions = 8;
  e.UnassignedRegions = 1000;
  EXPECT_EQ(TotalRegions(e), 36);
  e.Soldiers = 1;
  e.Commanders = 1;
  e.Jets = 1;
  e.MissileBases = 1;
  e.Tanks = 1;
  e.Carriers = 1;
  e.Agents = 1;
  e.Headquarters = 1;
  EXPECT_EQ(NetWorth(e), 2 + 3 + 3 + 4 + 6 + 4 + 3 + 10 + 50 * 36);
}

// PadRight does not cut a text that is already too long, and LeftText and RightText return a short
// text whole.
TEST(TextHelpers, Table) {
  EXPECT_EQ(PadRight("ab", 5, '.'), "ab...");
  EXPECT_EQ(PadRight("abcdef", 3, '.'), "abcdef");
  EXPECT_EQ(IntToText(-42), "-42");
  EXPECT_EQ(TextToIntOrZero("123"), 123);
  EXPECT_EQ(TextToIntOrZero("  -7"), -7);
  // Leading blanks and a minus sign are accepted, but digits must follow to the end, so 12x gives
  // 0 and not 12.
  EXPECT_EQ(TextToIntOrZero("12x"), 0);
  EXPECT_EQ(TextToIntOrZero(""), 0);
  EXPECT_EQ(TextToIntOrZero("-"), 0);
  EXPECT_EQ(TextToIntOrZero("2147483647"), 2147483647);
  EXPECT_EQ(TextToIntOrZero("-2147483648"), INT32_MIN);
  // One more than the largest int32_t gives 0, neither clamped nor wrapped, so a caller cannot
  // tell a real zero from unusable text.
  EXPECT_EQ(TextToIntOrZero("2147483648"), 0);
  EXPECT_EQ(TextToIntOrZero("99999999999999999999"), 0);
  EXPECT_EQ(UpperText("Mixed case 1!"), "MIXED CASE 1!");
  EXPECT_EQ(LeftText("abcdef", 3), "abc");
  EXPECT_EQ(LeftText("ab", 3), "ab");
  EXPECT_EQ(RightText("abcdef", 2), "ef");
  EXPECT_EQ(RightText("ab", 5), "ab");
  EXPECT_EQ(RightText("ab", 0), "");
}

}  // namespace
}  // namespace cts
