#include "game/records/codec.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace cts {

namespace {
constexpr double kMantissaScale = 549755813888.0;  // 2^39
constexpr uint64_t kMantissaMask = (uint64_t{1} << 39) - 1;
}  // namespace

double DecodeReal6(std::span<const uint8_t, kReal6Size> b) {
  if (b[0] == 0) return 0.0;
  uint64_t m = 0;
  for (int i = 5; i >= 1; --i) m = (m << 8) | b[static_cast<size_t>(i)];
  const bool negative = (m >> 39) & 1;
  m &= kMantissaMask;
  const double v = std::ldexp(1.0 + static_cast<double>(m) / kMantissaScale, int{b[0]} - 129);
  return negative ? -v : v;
}

std::array<uint8_t, kReal6Size> EncodeReal6(double value) {
  std::array<uint8_t, kReal6Size> out{};
  bool negative = false;
  uint64_t m = 0;
  int exponent = 0;  // biased
  if (std::isnan(value)) {
    exponent = 255;
    m = kMantissaMask;
  } else if (value != 0.0) {
    negative = value < 0;
    const double a = std::fabs(value);
    if (std::isinf(a)) {
      exponent = 255;
      m = kMantissaMask;
    } else {
      int e = 0;
      const double frac = std::frexp(a, &e);  // a = frac * 2^e, frac in [0.5, 1)
      exponent = e + 128;                     // a = (2 frac) * 2^(exponent - 129)
      const double f = 2.0 * frac - 1.0;     // 0 <= f < 1
      m = static_cast<uint64_t>(std::llround(f * kMantissaScale));
      if (m > kMantissaMask) {  // rounded up to 2.0
        m = 0;
        ++exponent;
      }
      if (exponent > 255) {
        exponent = 255;
        m = kMantissaMask;
      } else if (exponent < 1) {
        return out;  // too small: 0
      }
    }
  } else {
    return out;
  }
  out[0] = static_cast<uint8_t>(exponent);
  if (negative) m |= uint64_t{1} << 39;
  for (size_t i = 1; i <= 5; ++i) {
    out[i] = static_cast<uint8_t>(m & 0xFF);
    m >>= 8;
  }
  return out;
}

double RoundToReal6(double value) {
  const auto bytes = EncodeReal6(value);
  return DecodeReal6(bytes);
}

// --- ByteReader ---

std::span<const uint8_t> ByteReader::Take(size_t n) {
  if (!ok_ || data_.size() - pos_ < n) {
    ok_ = false;
    return {};
  }
  auto s = data_.subspan(pos_, n);
  pos_ += n;
  return s;
}

uint8_t ByteReader::U8() {
  auto s = Take(1);
  return s.empty() ? 0 : s[0];
}

uint16_t ByteReader::U16() {
  auto s = Take(2);
  if (s.empty()) return 0;
  return static_cast<uint16_t>(s[0] | (s[1] << 8));
}

int16_t ByteReader::I16() { return static_cast<int16_t>(U16()); }

uint32_t ByteReader::U32() {
  auto s = Take(4);
  if (s.empty()) return 0;
  return uint32_t{s[0]} | (uint32_t{s[1]} << 8) | (uint32_t{s[2]} << 16) | (uint32_t{s[3]} << 24);
}

int32_t ByteReader::I32() { return static_cast<int32_t>(U32()); }

double ByteReader::Real6() {
  auto s = Take(kReal6Size);
  if (s.empty()) return 0.0;
  return DecodeReal6(s.first<kReal6Size>());
}

std::string ByteReader::ShortString(size_t field_size) {
  auto s = Take(field_size + 1);
  if (s.empty()) return {};
  const size_t len = std::min<size_t>(s[0], field_size);
  return std::string(reinterpret_cast<const char*>(s.data() + 1), len);
}

DateTime7 ByteReader::DateTime() {
  DateTime7 dt;
  dt.Year = I16();
  dt.Month = I16();
  dt.Day = I16();
  dt.DayOfWeek = I16();
  dt.Hour = I16();
  dt.Minute = I16();
  dt.Second = I16();
  return dt;
}

void ByteReader::Bytes(std::span<uint8_t> out) {
  auto s = Take(out.size());
  if (s.empty()) {
    std::fill(out.begin(), out.end(), 0);
    return;
  }
  std::copy(s.begin(), s.end(), out.begin());
}

void ByteReader::Skip(size_t n) { Take(n); }

// --- ByteWriter ---

void ByteWriter::U16(uint16_t v) {
  out_.push_back(static_cast<uint8_t>(v & 0xFF));
  out_.push_back(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

void ByteWriter::Real6(double v) {
  const auto b = EncodeReal6(v);
  Bytes(b);
}

void ByteWriter::ShortString(std::string_view text, size_t field_size) {
  assert(field_size <= 255);
  const size_t len = std::min(text.size(), field_size);
  out_.push_back(static_cast<uint8_t>(len));
  out_.insert(out_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(len));
  Zeros(field_size - len);
}

void ByteWriter::DateTime(const DateTime7& dt) {
  I16(dt.Year);
  I16(dt.Month);
  I16(dt.Day);
  I16(dt.DayOfWeek);
  I16(dt.Hour);
  I16(dt.Minute);
  I16(dt.Second);
}

// --- EmpireRecord (1489 bytes) ---

void EncodeEmpireRecord(const EmpireRecord& e, ByteWriter& w) {
  [[maybe_unused]] const size_t start = w.Size();
  w.ShortString(e.PlayerName, 30);  // 0
  w.ShortString(e.EmpireName, 30);  // 31
  w.I32(e.EmpireId);                // 62
  w.I16(e.TaxRate);                 // 66
  w.I32(e.Population);              // 68
  w.I32(e.Coins);
  w.I32(e.Bank);
  w.I32(e.Food);
  w.I32(e.Soldiers);  // 84
  w.I32(e.Commanders);
  w.I32(e.Jets);
  w.I32(e.MissileBases);
  w.I32(e.Tanks);
  w.I32(e.Carriers);
  w.I32(e.Morale);  // 108
  w.I32(e.PopularSupport);
  w.I32(e.CoastalRegions);  // 116
  w.I32(e.RiverRegions);
  w.I32(e.AgriculturalRegions);
  w.I32(e.DesertRegions);
  w.I32(e.IndustrialRegions);
  w.I32(e.UrbanRegions);
  w.I32(e.MountainRegions);    // 140
  w.I32(e.UnassignedRegions);  // 144
  w.I32(e.WastelandRegions);   // 148
  w.U8s(e.CovertTriedThisTurn);  // 152
  w.I32s(e.UnitPrice);           // 161
  w.U8s(e.Reserved185);          // 185
  w.I32s(e.Reserved191);         // 191
  w.U8s(e.Gap291);               // 291
  w.I16s(e.IndustryShare);       // 295
  w.I16s(e.Relation);            // 305
  w.U8s(e.BribedAgent);          // 355
  w.Real6s(e.BribeTime);         // 380
  w.I32s(e.MarketStock);         // 530
  w.I32s(e.MarketPrice);         // 566
  w.U8s(e.Reserved602);          // 602
  w.I16s(e.Reserved627);         // 627
  w.U8s(e.RegionHelpSeen);       // 637
  w.U8s(e.TreatyHelpSeen);       // 644
  w.I32(e.Headquarters);         // 653
  w.I32(e.Agents);               // 657
  w.I32(e.Year);                 // 661
  w.I16(e.TurnsLeft);            // 665
  w.I32(e.Score);                // 667
  w.Real6(e.LastPlayDay);        // 671
  w.I32(e.TerrorOpsToday);       // 677
  w.I32(e.SingleStrikesToday);   // 681
  w.I32(e.GroupStrikesToday);    // 685
  w.U8s(e.Reserved689);          // 689
  assert(w.Size() - start == kEmpireRecordSize);
}

EmpireRecord DecodeEmpireRecord(ByteReader& r) {
  EmpireRecord e;
  e.PlayerName = r.ShortString(30);
  e.EmpireName = r.ShortString(30);
  e.EmpireId = r.I32();
  e.TaxRate = r.I16();
  e.Population = r.I32();
  e.Coins = r.I32();
  e.Bank = r.I32();
  e.Food = r.I32();
  e.Soldiers = r.I32();
  e.Commanders = r.I32();
  e.Jets = r.I32();
  e.MissileBases = r.I32();
  e.Tanks = r.I32();
  e.Carriers = r.I32();
  e.Morale = r.I32();
  e.PopularSupport = r.I32();
  e.CoastalRegions = r.I32();
  e.RiverRegions = r.I32();
  e.AgriculturalRegions = r.I32();
  e.DesertRegions = r.I32();
  e.IndustrialRegions = r.I32();
  e.UrbanRegions = r.I32();
  e.MountainRegions = r.I32();
  e.UnassignedRegions = r.I32();
  e.WastelandRegions = r.I32();
  r.U8s(e.CovertTriedThisTurn);
  r.I32s(e.UnitPrice);
  r.U8s(e.Reserved185);
  r.I32s(e.Reserved191);
  r.U8s(e.Gap291);
  r.I16s(e.IndustryShare);
  r.I16s(e.Relation);
  r.U8s(e.BribedAgent);
  r.Real6s(e.BribeTime);
  r.I32s(e.MarketStock);
  r.I32s(e.MarketPrice);
  r.U8s(e.Reserved602);
  r.I16s(e.Reserved627);
  r.U8s(e.RegionHelpSeen);
  r.U8s(e.TreatyHelpSeen);
  e.Headquarters = r.I32();
  e.Agents = r.I32();
  e.Year = r.I32();
  e.TurnsLeft = r.I16();
  e.Score = r.I32();
  e.LastPlayDay = r.Real6();
  e.TerrorOpsToday = r.I32();
  e.SingleStrikesToday = r.I32();
  e.GroupStrikesToday = r.I32();
  r.U8s(e.Reserved689);
  return e;
}

// --- GameData (813 bytes) ---

void EncodeGameData(const GameData& d, ByteWriter& w) {
  [[maybe_unused]] const size_t start = w.Size();
  w.DateTime(d.StartDate);         // 0
  w.I32(d.MarketFood);             // 14
  w.I32(d.MarketLand);             // 18
  w.I32(d.RoyalTreasury);          // 22
  w.I32(d.NextEmpireId);           // 26
  w.Real6(d.LastMaintenanceDay);   // 30
  w.I32s(d.Reserved36);            // 36
  w.I32s(d.Reserved136);           // 136
  w.I16s(d.Reserved240);           // 240
  w.I32(d.NodeListTime);           // 292
  w.U8(d.PlanetaryPlay);           // 296
  w.I16(d.TurnsPerDay);            // 297
  w.I16(d.ProtectionTurns);        // 299
  w.I32(d.LandAtStart);            // 301
  w.I16(d.LandPerDay);             // 305
  w.I16(d.BankInterest);           // 307
  w.I16(d.PlanetaryTax);           // 309
  w.I16(d.DaysBetweenTurns);       // 311
  w.U8s(d.Reserved313);            // 313
  assert(w.Size() - start == kGameDataSize);
}

GameData DecodeGameData(ByteReader& r) {
  GameData d;
  d.StartDate = r.DateTime();
  d.MarketFood = r.I32();
  d.MarketLand = r.I32();
  d.RoyalTreasury = r.I32();
  d.NextEmpireId = r.I32();
  d.LastMaintenanceDay = r.Real6();
  r.I32s(d.Reserved36);
  r.I32s(d.Reserved136);
  r.I16s(d.Reserved240);
  d.NodeListTime = r.I32();
  d.PlanetaryPlay = r.U8();
  d.TurnsPerDay = r.I16();
  d.ProtectionTurns = r.I16();
  d.LandAtStart = r.I32();
  d.LandPerDay = r.I16();
  d.BankInterest = r.I16();
  d.PlanetaryTax = r.I16();
  d.DaysBetweenTurns = r.I16();
  r.U8s(d.Reserved313);
  return d;
}

// --- PirateTeam (91 bytes) ---

void EncodePirateTeam(const PirateTeam& p, ByteWriter& w) {
  [[maybe_unused]] const size_t start = w.Size();
  w.ShortString(p.TeamName, 30);  // 0
  w.U8(p.TeamColour);             // 31
  w.I32(p.Reserved32);            // 32
  w.U8s(p.ReservedByLetter);      // 36
  w.I32(p.Soldiers);              // 61
  w.I32(p.Tanks);                 // 65
  w.I32(p.Jets);                  // 69
  w.I32(p.MissileBases);          // 73
  w.I16(p.Regions);               // 77
  w.I32(p.Agents);                // 79
  w.I32(p.Reserved83);            // 83
  w.I32(p.Coins);                 // 87
  assert(w.Size() - start == kPirateTeamSize);
}

PirateTeam DecodePirateTeam(ByteReader& r) {
  PirateTeam p;
  p.TeamName = r.ShortString(30);
  p.TeamColour = r.U8();
  p.Reserved32 = r.I32();
  r.U8s(p.ReservedByLetter);
  p.Soldiers = r.I32();
  p.Tanks = r.I32();
  p.Jets = r.I32();
  p.MissileBases = r.I32();
  p.Regions = r.I16();
  p.Agents = r.I32();
  p.Reserved83 = r.I32();
  p.Coins = r.I32();
  return p;
}

// --- whole files ---

std::vector<uint8_t> EncodeEmpireTable(const EmpireTable& t) {
  ByteWriter w;
  for (const auto& e : t) EncodeEmpireRecord(e, w);
  return w.Take();
}

bool DecodeEmpireTable(std::span<const uint8_t> bytes, EmpireTable& out) {
  if (bytes.size() < kEmpiresFileSize) return false;
  ByteReader r(bytes.first(kEmpiresFileSize));
  EmpireTable t;
  for (auto& e : t) e = DecodeEmpireRecord(r);
  if (!r.Ok()) return false;
  out = std::move(t);
  return true;
}

std::vector<uint8_t> EncodeGameDataFile(const GameData& d) {
  ByteWriter w;
  EncodeGameData(d, w);
  return w.Take();
}

bool DecodeGameDataFile(std::span<const uint8_t> bytes, GameData& out) {
  if (bytes.size() < kGameDataSize) return false;
  ByteReader r(bytes.first(kGameDataSize));
  GameData d = DecodeGameData(r);
  if (!r.Ok()) return false;
  out = d;
  return true;
}

std::vector<uint8_t> EncodePirateTable(const PirateTable& t) {
  ByteWriter w;
  for (const auto& p : t) EncodePirateTeam(p, w);
  return w.Take();
}

bool DecodePirateTable(std::span<const uint8_t> bytes, PirateTable& out) {
  if (bytes.size() < kPiratesFileSize) return false;
  ByteReader r(bytes.first(kPiratesFileSize));
  PirateTable t;
  for (auto& p : t) p = DecodePirateTeam(r);
  if (!r.Ok()) return false;
  out = std::move(t);
  return true;
}

}  // namespace cts
