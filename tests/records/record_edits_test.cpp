#include "game/records/record_edits.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace cts {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

std::string Get(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

TEST(RecordFileEdits, ReplacementsByContentsThenAppendsInOrder) {
  test::ScratchDir dir("cts_edits");
  Put(dir / "A.CT", "aaabbbaaaxx");  // a torn record at the end
  RecordFileEdits edits;
  edits.Append("A.CT", 3, Bytes("new"));
  edits.ReplaceFirst("A.CT", "A.PAK", 3, Bytes("aaa"), Bytes("AAA"));
  edits.ReplaceFirst("A.CT", "A.PAK", 3, Bytes("aaa"), Bytes("AAa"));  // the second "aaa"
  edits.ReplaceFirst("A.CT", "A.PAK", 3, Bytes("zzz"), Bytes("ZZZ"));  // matches nothing
  edits.Append("B.CT", 2, Bytes("b1"));
  edits.Append("A.CT", 3, Bytes("end"));
  ASSERT_TRUE(CarryOutRecordEdits(dir.Path(), edits.List).ok());
  EXPECT_EQ(Get(dir / "A.CT"), "AAAbbbAAanewend");
  EXPECT_EQ(Get(dir / "B.CT"), "b1");
  EXPECT_FALSE(std::filesystem::exists(dir / "A.PAK"));
}

TEST(RecordFileEdits, AMissingFileTakesNoReplacementAndAFailureHasAReason) {
  test::ScratchDir dir("cts_edits");
  RecordFileEdits edits;
  edits.ReplaceFirst("NONE.CT", "NONE.PAK", 3, Bytes("aaa"), Bytes("AAA"));
  ASSERT_TRUE(CarryOutRecordEdits(dir.Path(), edits.List).ok());
  EXPECT_FALSE(std::filesystem::exists(dir / "NONE.CT"));

  edits.Append("NOWHERE/X.CT", 3, Bytes("xxx"));
  const Status st = CarryOutRecordEdits(dir.Path(), edits.List);
  EXPECT_EQ(st.code, kErrFileNotFound);
  EXPECT_NE(st.reason.find("X.CT"), std::string::npos) << st.reason;
}

}  // namespace
}  // namespace cts
