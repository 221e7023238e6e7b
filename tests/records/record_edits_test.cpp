#include "game/records/record_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"

namespace cts {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

using test::ReadText;
using test::WriteText;

TEST(RecordFileEdits, ReplacementsByContentsThenAppendsInOrder) {
  test::ScratchDir dir("cts_edits");
  WriteText(dir / "A.CT", "aaabbbaaaxx");  // a torn record at the end
  RecordFileEdits edits;
  edits.Append("A.CT", 3, Bytes("new"));
  edits.ReplaceFirst("A.CT", "A.PAK", 3, Bytes("aaa"), Bytes("AAA"));
  edits.ReplaceFirst("A.CT", "A.PAK", 3, Bytes("aaa"), Bytes("AAa"));  // the second "aaa"
  edits.ReplaceFirst("A.CT", "A.PAK", 3, Bytes("zzz"), Bytes("ZZZ"));  // matches nothing
  edits.Append("B.CT", 2, Bytes("b1"));
  edits.Append("A.CT", 3, Bytes("end"));
  ASSERT_TRUE(CarryOutRecordEdits(dir.Path(), edits.List).ok());
  EXPECT_EQ(ReadText(dir / "A.CT"), "AAAbbbAAanewend");
  EXPECT_EQ(ReadText(dir / "B.CT"), "b1");
  EXPECT_FALSE(std::filesystem::exists(dir / "A.PAK"));
}

TEST(RecordFileEdits, EqualRecordsTakeTheirReplacementsInTheOrderQueuedPerFile) {
  test::ScratchDir dir("cts_edits");
  WriteText(dir / "A.CT", "xxxyyyxxxxxxyyy");
  WriteText(dir / "C.CT", "xxxxxx");
  RecordFileEdits edits;
  edits.ReplaceFirst("A.CT", "A.PAK", 3, Bytes("xxx"), Bytes("x1x"));
  edits.ReplaceFirst("C.CT", "C.PAK", 3, Bytes("xxx"), Bytes("c1c"));
  edits.ReplaceFirst("A.CT", "A.PAK", 3, Bytes("yyy"), Bytes("y1y"));
  edits.ReplaceFirst("A.CT", "A.PAK", 3, Bytes("xxx"), Bytes("x2x"));
  edits.ReplaceFirst("A.CT", "A.PAK", 3, Bytes("xx"), Bytes("??"));  // not a whole record
  edits.ReplaceFirst("A.CT", "A.PAK", 3, Bytes("xxx"), Bytes("x3x"));
  edits.ReplaceFirst("A.CT", "A.PAK", 3, Bytes("xxx"), Bytes("x4x"));  // one more than there are
  ASSERT_TRUE(CarryOutRecordEdits(dir.Path(), edits.List).ok());
  EXPECT_EQ(ReadText(dir / "A.CT"), "x1xy1yx2xx3xyyy");
  EXPECT_EQ(ReadText(dir / "C.CT"), "c1cxxx");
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
