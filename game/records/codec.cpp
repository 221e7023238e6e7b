/*
 * Turns the game's records into little-endian bytes and back. ByteReader and ByteWriter handle the
 * single fields, the record functions pass whole structures through EncodeRecord and DecodeRecord,
 * and the file functions join records into complete files. Reads go through ByteReader::Take,
 * which holds the position and the lasting error flag. The file decoders fill a local value and
 * hand it over only after Ok(), so a failed decode leaves the caller's data as it was.
 */
#include "game/records/codec.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "game/records/record_layouts.h"

namespace cts {

namespace {
constexpr double kMantissaScale = 549755813888.0;  // 2^39
// Strips the sign bit when decoding, and serves as the largest fraction when a value is capped.
constexpr uint64_t kMantissaMask = (uint64_t{1} << 39) - 1;
}  // namespace

// The bytes 84 00 00 00 00 20 (hex) give an exponent of 132 - 129 = 3 and a fraction of 0.25, so
// 1.25 * 8 = 10.
double DecodeReal6(std::span<const uint8_t, kReal6Size> b) {
  // Byte 0 alone decides this; the mantissa and sign are ignored.
  if (b[0] == 0) return 0.0;
  uint64_t m = 0;
  for (int i = 5; i >= 1; --i) m = (m << 8) | b[static_cast<size_t>(i)];
  const bool negative = (m >> 39) & 1;
  // The sign has been read by now and must go, or it would count as part of the fraction.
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
      // For 10, frexp gives 0.625 and e = 4, so the exponent is 132, f is 0.25 and m is 2^37.
      const double f = 2.0 * frac - 1.0;     // 0 <= f < 1
      m = static_cast<uint64_t>(std::llround(f * kMantissaScale));
      if (m > kMantissaMask) {  // rounded up to 2.0
        m = 0;
        ++exponent;
      }
      // Tested after the rounding step, which can itself lift the exponent from 255 to 256.
      if (exponent > 255) {
        exponent = 255;
        m = kMantissaMask;
      } else if (exponent < 1) {
        return out;  // too small: 0
      }
    }
  } else {
    // Negative zero ends here too and loses its sign.
    return out;
  }
  out[0] = static_cast<uint8_t>(exponent);
  // Set last, so the mantissa tests above see only 39 bits and a capped negative value keeps its
  // sign.
  if (negative) m |= uint64_t{1} << 39;
  for (size_t i = 1; i <= 5; ++i) {
    out[i] = static_cast<uint8_t>(m & 0xFF);
    m >>= 8;
  }
  return out;
}

// A second pass changes nothing, because a decoded value is held exactly by a double.
double RoundToReal6(double value) {
  const auto bytes = EncodeReal6(value);
  return DecodeReal6(bytes);
}

// --- ByteReader ---

std::span<const uint8_t> ByteReader::Take(size_t n) {
  // Comparing with what is left, rather than adding n to pos_, cannot overflow for a huge n. pos_
  // never passes the end, so the subtraction cannot wrap.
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
  // Each byte is widened before its shift; as a plain int, a high byte of 128 or more would not
  // fit when shifted by 24.
  return uint32_t{s[0]} | (uint32_t{s[1]} << 8) | (uint32_t{s[2]} << 16) | (uint32_t{s[3]} << 24);
}

int32_t ByteReader::I32() { return static_cast<int32_t>(U32()); }

double ByteReader::Real6() {
  auto s = Take(kReal6Size);
  if (s.empty()) return 0.0;
  return DecodeReal6(s.first<kReal6Size>());
}

// The whole field is consumed whatever the length byte says, so the next field starts in the right
// place: a field of 10 takes 11 bytes even for a 3-letter text.
std::string ByteReader::ShortString(size_t field_size) {
  auto s = Take(field_size + 1);
  if (s.empty()) return {};
  const size_t len = std::min<size_t>(s[0], field_size);
  return std::string(reinterpret_cast<const char*>(s.data() + 1), len);
}

// The weekday sits between the day and the hour; ByteWriter::DateTime must keep the same order.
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
    // Cleared so that a failed read leaves no old contents in the caller's buffer.
    std::fill(out.begin(), out.end(), 0);
    return;
  }
  std::copy(s.begin(), s.end(), out.begin());
}

// Skipping past the end sets the error as a read does; the commit journal relies on this to reject
// a length that is too large.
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
  // The length is stored in a single byte.
  assert(field_size <= 255);
  const size_t len = std::min(text.size(), field_size);
  out_.push_back(static_cast<uint8_t>(len));
  out_.insert(out_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(len));
  // Padding keeps the field at field_size + 1 bytes for any text, as the reader expects.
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
  EncodeRecord(e, w);
}

EmpireRecord DecodeEmpireRecord(ByteReader& r) {
  return DecodeRecord<EmpireRecord>(r);
}

// --- GameData (813 bytes) ---

void EncodeGameData(const GameData& d, ByteWriter& w) {
  EncodeRecord(d, w);
}

GameData DecodeGameData(ByteReader& r) {
  return DecodeRecord<GameData>(r);
}

// --- PirateTeam (91 bytes) ---

void EncodePirateTeam(const PirateTeam& p, ByteWriter& w) {
  EncodeRecord(p, w);
}

PirateTeam DecodePirateTeam(ByteReader& r) {
  return DecodeRecord<PirateTeam>(r);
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
  // The length was checked above, so this fails only if the records read more than
  // kEmpiresFileSize.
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
