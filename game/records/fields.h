// One description of a record's layout serves encoding, decoding and the
// size check. A record type R describes its fields, in file order, once:
//
//   template <class F, class R>
//     requires SameRecord<R, TreatyRecord>
//   constexpr void DescribeFields(F& f, R& r) {
//     f.I32(r.FromId);
//     f.ShortString(r.Name, 30);
//     f.Array(r.Counts, &F::I32);   // or f.Bytes(r.Reserved) for byte arrays
//   }
//
// and gets DecodeRecord / EncodeRecord / RecordSize from it. R is the record
// when decoding and the const record when encoding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/records/codec.h"

namespace cts {

template <class R, class Record>
concept SameRecord = std::is_same_v<std::remove_const_t<R>, Record>;

// Reads fields from a buffer; a short buffer leaves the reader failed.
class FieldReader {
 public:
  explicit FieldReader(ByteReader& r) : r_(r) {}
  void U8(uint8_t& v) { v = r_.U8(); }
  void I16(int16_t& v) { v = r_.I16(); }
  void U16(uint16_t& v) { v = r_.U16(); }
  void I32(int32_t& v) { v = r_.I32(); }
  void U32(uint32_t& v) { v = r_.U32(); }
  void Real6(double& v) { v = r_.Real6(); }
  void ShortString(std::string& v, size_t field_size) { v = r_.ShortString(field_size); }
  void DateTime(DateTime7& v) { v = r_.DateTime(); }
  template <size_t N>
  void Bytes(std::array<uint8_t, N>& v) {
    r_.Bytes(v);
  }
  template <class T, size_t N, class M>
  void Array(std::array<T, N>& v, M method) {
    for (auto& x : v) (this->*method)(x);
  }
  template <size_t N>
  void ShortStrings(std::array<std::string, N>& v, size_t field_size) {
    for (auto& x : v) ShortString(x, field_size);
  }

 private:
  ByteReader& r_;
};

// Appends fields to a buffer.
class FieldWriter {
 public:
  explicit FieldWriter(ByteWriter& w) : w_(w) {}
  void U8(const uint8_t& v) { w_.U8(v); }
  void I16(const int16_t& v) { w_.I16(v); }
  void U16(const uint16_t& v) { w_.U16(v); }
  void I32(const int32_t& v) { w_.I32(v); }
  void U32(const uint32_t& v) { w_.U32(v); }
  void Real6(const double& v) { w_.Real6(v); }
  void ShortString(const std::string& v, size_t field_size) { w_.ShortString(v, field_size); }
  void DateTime(const DateTime7& v) { w_.DateTime(v); }
  template <size_t N>
  void Bytes(const std::array<uint8_t, N>& v) {
    w_.Bytes(v);
  }
  template <class T, size_t N, class M>
  void Array(const std::array<T, N>& v, M method) {
    for (const auto& x : v) (this->*method)(x);
  }
  template <size_t N>
  void ShortStrings(const std::array<std::string, N>& v, size_t field_size) {
    for (const auto& x : v) ShortString(x, field_size);
  }

 private:
  ByteWriter& w_;
};

// Counts the bytes a description takes; usable at compile time.
class FieldSize {
 public:
  constexpr void U8(const uint8_t&) { n_ += 1; }
  constexpr void I16(const int16_t&) { n_ += 2; }
  constexpr void U16(const uint16_t&) { n_ += 2; }
  constexpr void I32(const int32_t&) { n_ += 4; }
  constexpr void U32(const uint32_t&) { n_ += 4; }
  constexpr void Real6(const double&) { n_ += kReal6Size; }
  constexpr void ShortString(const std::string&, size_t field_size) { n_ += field_size + 1; }
  constexpr void DateTime(const DateTime7&) { n_ += kDateTime7Size; }
  template <size_t N>
  constexpr void Bytes(const std::array<uint8_t, N>&) {
    n_ += N;
  }
  template <class T, size_t N, class M>
  constexpr void Array(const std::array<T, N>& v, M method) {
    for (const auto& x : v) (this->*method)(x);
  }
  template <size_t N>
  constexpr void ShortStrings(const std::array<std::string, N>&, size_t field_size) {
    n_ += N * (field_size + 1);
  }
  constexpr size_t Size() const { return n_; }

 private:
  size_t n_ = 0;
};

// The size of R's described layout, computed at compile time.
template <class R>
constexpr size_t RecordSize() {
  FieldSize f;
  R r{};
  DescribeFields(f, r);
  return f.Size();
}

// The compile-time check of a layout's size, beside its DescribeFields:
//   CTS_CHECK_RECORD_SIZE(EmpireRecord, kEmpireRecordSize);
// Clang before 15 cannot make a std::string in a constant expression with
// the standard library here, so its builds (the fuzz programs) leave the
// check to the builds with other compilers.
#if defined(__clang__) && __clang_major__ < 15
#define CTS_CHECK_RECORD_SIZE(R, size) static_assert(sizeof(R) > 0 && (size) > 0)
#else
#define CTS_CHECK_RECORD_SIZE(R, size) static_assert(::cts::RecordSize<R>() == (size))
#endif

template <class R>
void EncodeRecord(const R& r, ByteWriter& w) {
  FieldWriter f(w);
  DescribeFields(f, r);
}

template <class R>
std::vector<uint8_t> EncodeRecord(const R& r) {
  ByteWriter w;
  EncodeRecord(r, w);
  return w.Take();
}

// Decodes one record from the reader's position; the reader fails (and the
// record holds zeros past the end) when the bytes run out.
template <class R>
R DecodeRecord(ByteReader& r) {
  R out{};
  FieldReader f(r);
  DescribeFields(f, out);
  return out;
}

// False when fewer bytes than the record's size are given.
template <class R>
bool DecodeRecord(std::span<const uint8_t> bytes, R& out) {
  ByteReader r(bytes);
  R v = DecodeRecord<R>(r);
  if (!r.Ok()) return false;
  out = std::move(v);
  return true;
}

// Every whole record of a file image of size-byte records, in file order (a
// torn end is left out).
template <class R>
std::vector<R> DecodeRecords(std::span<const uint8_t> bytes, size_t size) {
  std::vector<R> out;
  for (size_t pos = 0; pos + size <= bytes.size(); pos += size) {
    R r;
    if (DecodeRecord(bytes.subspan(pos, size), r)) out.push_back(std::move(r));
  }
  return out;
}

// The records one after the other, as a file holds them.
template <class R>
std::vector<uint8_t> EncodeRecords(std::span<const R> records) {
  ByteWriter w;
  w.Reserve(records.size() * RecordSize<R>());
  for (const R& r : records) EncodeRecord(r, w);
  return w.Take();
}
template <class R>
std::vector<uint8_t> EncodeRecords(const std::vector<R>& records) {
  return EncodeRecords(std::span<const R>(records));
}

}  // namespace cts
