/*
 * Encodes a sample record and decodes it back through one list of its fields, so both directions
 * must agree on order and width. A second test feeds in hand-made bytes with an oversized length
 * byte, then with the last byte missing.
 */
#include "game/records/fields.h"

#include <gtest/gtest.h>

namespace cts {
namespace {

struct SampleRecord {
  int32_t Id = 0;
  std::string Name;
  std::array<int16_t, 3> Counts{};
  double Stamp = 0;
  std::array<uint8_t, 2> Spare{};
};

template <class F, class R>
  requires SameRecord<R, SampleRecord>
constexpr void DescribeFields(F& f, R& r) {
  f.I32(r.Id);
  f.ShortString(r.Name, 5);
  f.Array(r.Counts, &F::I16);
  f.Real6(r.Stamp);
  f.Bytes(r.Spare);
}

// The name takes 6 bytes, a length byte and 5 characters, which makes 24 in all.
CTS_CHECK_RECORD_SIZE(SampleRecord, 4 + 6 + 6 + 6 + 2);

TEST(FieldsTest, OneDescriptionEncodesAndDecodesTheSameBytes) {
  SampleRecord s;
  s.Id = -2;
  s.Name = "Toolongname";  // cut to the field
  s.Counts = {1, -1, 300};
  s.Stamp = 730000;
  s.Spare = {7, 9};
  const auto bytes = EncodeRecord(s);
  ASSERT_EQ(bytes.size(), RecordSize<SampleRecord>());
  EXPECT_EQ(RecordSize<SampleRecord>(), 4u + 6 + 6 + 6 + 2);
  // -2 is stored low byte first, as FE FF FF FF.
  EXPECT_EQ(bytes[0], 0xFE);
  EXPECT_EQ(bytes[4], 5);
  EXPECT_EQ(bytes[5], 'T');
  SampleRecord back;
  ASSERT_TRUE(DecodeRecord(std::span<const uint8_t>(bytes), back));
  EXPECT_EQ(back.Name, "Toolo");
  EXPECT_EQ(back.Counts[2], 300);
  EXPECT_EQ(back.Stamp, 730000);
  // Also covers Id and Spare, which have no check of their own after decoding.
  EXPECT_EQ(EncodeRecord(back), bytes);
}

TEST(FieldsTest, AShortBufferIsRefusedAndALongLengthByteClamped) {
  std::vector<uint8_t> bytes(RecordSize<SampleRecord>(), 0);
  bytes[4] = 200;  // length byte beyond the 5-byte field
  SampleRecord out;
  ASSERT_TRUE(DecodeRecord(std::span<const uint8_t>(bytes), out));
  EXPECT_EQ(out.Name.size(), 5u);
  // At 23 bytes the decoder must refuse before it touches Id.
  bytes.pop_back();
  SampleRecord untouched;
  untouched.Id = 42;
  EXPECT_FALSE(DecodeRecord(std::span<const uint8_t>(bytes), untouched));
  EXPECT_EQ(untouched.Id, 42);
}

}  // namespace
}  // namespace cts
