// Little-endian codecs over byte buffers for the game's record files and
// packets. A ByteReader never reads past its buffer: a read that would is an
// error, the error sticks, and every later read gives 0 or an empty value, so
// a caller decodes a whole record and checks Ok() once at the end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/records/records.h"

namespace cts {

constexpr size_t kReal6Size = 6;
constexpr size_t kDateTime7Size = 14;

// The 6-byte real: byte 0 is the exponent biased by 129 (0 means the value
// 0), bytes 1..5 the 39-bit mantissa, least significant byte first, with an
// implied leading 1; the top bit of byte 5 is the sign.
double DecodeReal6(std::span<const uint8_t, kReal6Size> bytes);
// Rounds to the nearest value the form can hold. Values too small for it
// become 0; values too large (or not a number) become the largest it holds.
std::array<uint8_t, kReal6Size> EncodeReal6(double value);
// The value as it would come back from a file: EncodeReal6, then DecodeReal6.
double RoundToReal6(double value);

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

  uint8_t U8();
  int16_t I16();
  uint16_t U16();
  int32_t I32();
  uint32_t U32();
  double Real6();
  // One length byte and field_size bytes of text; a length byte above the
  // field size is clamped to it.
  std::string ShortString(size_t field_size);
  DateTime7 DateTime();
  void Bytes(std::span<uint8_t> out);
  void Skip(size_t n);

  template <size_t N>
  void U8s(std::array<uint8_t, N>& out) {
    Bytes(out);
  }
  template <size_t N>
  void I16s(std::array<int16_t, N>& out) {
    for (auto& v : out) v = I16();
  }
  template <size_t N>
  void I32s(std::array<int32_t, N>& out) {
    for (auto& v : out) v = I32();
  }
  template <size_t N>
  void Real6s(std::array<double, N>& out) {
    for (auto& v : out) v = Real6();
  }

  bool Ok() const { return ok_; }
  size_t Position() const { return pos_; }
  size_t Remaining() const { return ok_ ? data_.size() - pos_ : 0; }

 private:
  // The next n bytes, or an empty span (and the error set) when there are fewer.
  std::span<const uint8_t> Take(size_t n);

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool ok_ = true;
};

class ByteWriter {
 public:
  void U8(uint8_t v) { out_.push_back(v); }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U16(uint16_t v);
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U32(uint32_t v);
  void Real6(double v);
  // Text longer than the field is cut to it; the unused bytes are written as 0.
  void ShortString(std::string_view text, size_t field_size);
  void DateTime(const DateTime7& dt);
  void Bytes(std::span<const uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
  void Zeros(size_t n) { out_.insert(out_.end(), n, 0); }
  void Reserve(size_t n) { out_.reserve(n); }

  template <size_t N>
  void U8s(const std::array<uint8_t, N>& v) {
    Bytes(v);
  }
  template <size_t N>
  void I16s(const std::array<int16_t, N>& v) {
    for (auto x : v) I16(x);
  }
  template <size_t N>
  void I32s(const std::array<int32_t, N>& v) {
    for (auto x : v) I32(x);
  }
  template <size_t N>
  void Real6s(const std::array<double, N>& v) {
    for (auto x : v) Real6(x);
  }

  size_t Size() const { return out_.size(); }
  const std::vector<uint8_t>& Data() const { return out_; }
  std::vector<uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
};

// --- the three record files ---
void EncodeEmpireRecord(const EmpireRecord& e, ByteWriter& w);
EmpireRecord DecodeEmpireRecord(ByteReader& r);
void EncodeGameData(const GameData& d, ByteWriter& w);
GameData DecodeGameData(ByteReader& r);
void EncodePirateTeam(const PirateTeam& p, ByteWriter& w);
PirateTeam DecodePirateTeam(ByteReader& r);

// Whole files. A Decode... gives false when the buffer is shorter than the
// file's record (a longer buffer is read from its start).
std::vector<uint8_t> EncodeEmpireTable(const EmpireTable& t);
bool DecodeEmpireTable(std::span<const uint8_t> bytes, EmpireTable& out);
std::vector<uint8_t> EncodeGameDataFile(const GameData& d);
bool DecodeGameDataFile(std::span<const uint8_t> bytes, GameData& out);
std::vector<uint8_t> EncodePirateTable(const PirateTable& t);
bool DecodePirateTable(std::span<const uint8_t> bytes, PirateTable& out);

}  // namespace cts
