#include "game/records/record_edits.h"

#include "game/records/commit_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"

namespace cts {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

using test::ReadText;
using test::WriteText;

// The images a commit of the edits gives the files they change, by file name.
std::map<std::string, std::string> Images(const std::filesystem::path& dir, const RecordFileEdits& edits) {
  FileCommit commit;
  commit.Edits = edits;
  std::map<std::string, std::string> images;
  for (const auto& f : edits.Files()) {
    const auto image = CommitView(dir, commit, f.file);
    EXPECT_TRUE(image.ok()) << image.reason();
    if (!image.ok() || !*image) continue;
    const std::string now((*image)->begin(), (*image)->end());
    // Only the files the edits change.
    if (!std::filesystem::exists(dir / f.file) ? !now.empty() : ReadText(dir / f.file) != now) images[f.file] = now;
  }
  return images;
}

TEST(RecordFileEdits, ReplacementsByContentsThenAppendsInOrder) {
  test::ScratchDir dir("cts_edits");
  WriteText(dir / "A.CT", "aaabbbaaaxx");  // a torn record at the end
  WriteText(dir / "D.CT", "ddd");
  RecordFileEdits edits;
  edits.Append("A.CT", 3, Bytes("new"));
  edits.ReplaceFirst("A.CT", 3, Bytes("aaa"), Bytes("AAA"));
  edits.ReplaceFirst("A.CT", 3, Bytes("aaa"), Bytes("Aa"));  // the second "aaa"; the rest stays
  edits.ReplaceFirst("A.CT", 3, Bytes("zzz"), Bytes("ZZZ"));  // matches nothing
  edits.Append("B.CT", 2, Bytes("b1"));                       // not there yet
  edits.Append("A.CT", 3, Bytes("end"));
  edits.ReplaceFirst("D.CT", 3, Bytes("zzz"), Bytes("ZZZ"));  // changes nothing: not written
  edits.ReplaceFirst("NONE.CT", 3, Bytes("aaa"), Bytes("AAA"));  // not there: nothing to replace
  const std::map<std::string, std::string> expected = {{"A.CT", "AAAbbbAaanewend"}, {"B.CT", "b1"}};
  EXPECT_EQ(Images(dir.Path(), edits), expected);
  EXPECT_EQ(ReadText(dir / "A.CT"), "aaabbbaaaxx");  // nothing written
}

TEST(RecordFileEdits, EqualRecordsTakeTheirReplacementsInTheOrderQueuedPerFile) {
  test::ScratchDir dir("cts_edits");
  WriteText(dir / "A.CT", "xxxyyyxxxxxxyyy");
  WriteText(dir / "C.CT", "xxxxxx");
  RecordFileEdits edits;
  edits.ReplaceFirst("A.CT", 3, Bytes("xxx"), Bytes("x1x"));
  edits.ReplaceFirst("C.CT", 3, Bytes("xxx"), Bytes("c1c"));
  edits.ReplaceFirst("A.CT", 3, Bytes("yyy"), Bytes("y1y"));
  edits.ReplaceFirst("A.CT", 3, Bytes("xxx"), Bytes("x2x"));
  edits.ReplaceFirst("A.CT", 3, Bytes("xx"), Bytes("??"));  // not a whole record
  edits.ReplaceFirst("A.CT", 3, Bytes("xxx"), Bytes("x3x"));
  edits.ReplaceFirst("A.CT", 3, Bytes("xxx"), Bytes("x4x"));  // one more than there are
  const std::map<std::string, std::string> expected = {{"A.CT", "x1xy1yx2xx3xyyy"}, {"C.CT", "c1cxxx"}};
  EXPECT_EQ(Images(dir.Path(), edits), expected);
  ASSERT_NE(edits.Of("A.CT"), nullptr);
  EXPECT_EQ(edits.Of("A.CT")->Replacements(), 5u);  // the one that matches nothing is not kept
  EXPECT_EQ(edits.Of("B.CT"), nullptr);
}

TEST(RecordFileEdits, ManyReplacementsOutOfFileOrderEachFindTheirRecord) {
  // Records 0..n-1 with a few equal ones, replaced in reverse order: every
  // replacement goes through the table, none by luck of order.
  test::ScratchDir dir("cts_edits");
  constexpr int n = 5000;
  std::string file;
  for (int i = 0; i < n; ++i) file += std::to_string(10000 + i % 4000);
  WriteText(dir / "M.CT", file);
  RecordFileEdits edits;
  std::string expected = file;
  for (int i = n; i-- > 0;) {
    const std::string was = std::to_string(10000 + i % 4000);
    const std::string now = std::to_string(50000 + i);
    edits.ReplaceFirst("M.CT", 5, Bytes(was), Bytes(now));
  }
  // The values below 1000 are there twice (records i and i + 4000): the
  // first replacement queued for one (from i + 4000) takes record i.
  for (int i = 0; i < n; ++i) {
    const int taker = i < 1000 ? i + 4000 : i >= 4000 ? i - 4000 : i;
    expected.replace(static_cast<size_t>(i) * 5, 5, std::to_string(50000 + taker));
  }
  EXPECT_EQ(Images(dir.Path(), edits)["M.CT"], expected);
}

// The rule written out plainly: each replacement, in the order queued, takes
// the first record with its bytes that no earlier one took.
std::string ByTheRule(std::string file, size_t size, const std::vector<std::pair<std::string, std::string>>& queue) {
  std::vector<bool> taken(file.size() / size, false);
  for (const auto& [match, by] : queue) {
    for (size_t r = 0; r < taken.size(); ++r) {
      if (taken[r] || file.compare(r * size, size, match) != 0) continue;
      taken[r] = true;
      file.replace(r * size, size, by);
      break;
    }
  }
  return file;
}

TEST(RecordFileEdits, QueuedInFileOrderOrNotEveryReplacementFollowsTheRule) {
  // Few different records, so that equal ones and records the file order
  // passes over with the bytes of a later replacement are common; half the
  // queues keep file order (the usual case), the others are shuffled.
  test::ScratchDir dir("cts_edits");
  std::mt19937 random(20261231);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 400; ++round) {
    std::string file;
    const int records = 1 + pick(12);
    for (int r = 0; r < records; ++r) file += std::string(2, static_cast<char>('a' + pick(3)));
    std::vector<std::pair<std::string, std::string>> queue;
    for (int r = 0; r < records; ++r) {
      if (pick(3) == 0) continue;
      // Mostly the record itself (as a writer walking the file queues it), now and then another.
      const std::string match = pick(4) == 0 ? std::string(2, static_cast<char>('a' + pick(3))) : file.substr(r * 2, 2);
      queue.push_back({match, std::string{static_cast<char>('A' + round % 26), static_cast<char>('0' + r % 10)}});
    }
    if (round % 2 == 1) std::shuffle(queue.begin(), queue.end(), random);
    WriteText(dir / "R.CT", file);
    RecordFileEdits edits;
    for (const auto& [match, by] : queue) edits.ReplaceFirst("R.CT", 2, Bytes(match), Bytes(by));
    const std::string expected = ByTheRule(file, 2, queue);
    auto images = Images(dir.Path(), edits);
    EXPECT_EQ(images.count("R.CT") ? images["R.CT"] : file, expected) << "file " << file << ", round " << round;
  }
}

TEST(RecordFileEdits, AWalkInFileOrderThatPassedOverALaterReplacementsRecordIsNotTrusted) {
  test::ScratchDir dir("cts_edits");
  WriteText(dir / "A.CT", "aaabbbaaa");
  RecordFileEdits edits;
  edits.ReplaceFirst("A.CT", 3, Bytes("bbb"), Bytes("BBB"));
  edits.ReplaceFirst("A.CT", 3, Bytes("aaa"), Bytes("AAA"));  // the first "aaa", passed over by the walk
  EXPECT_EQ(Images(dir.Path(), edits)["A.CT"], "AAABBBaaa");
}

TEST(RecordFileEdits, AFileThatCannotBeReadStopsWithAReason) {
  test::ScratchDir dir("cts_edits");
  std::filesystem::create_directory(dir / "X.CT");
  RecordFileEdits edits;
  edits.Append("X.CT", 3, Bytes("xxx"));
  FileCommit commit;
  commit.Edits = edits;
  const Status st = CarryOutCommit(dir.Path(), commit);
  EXPECT_FALSE(st.ok());
  EXPECT_NE(st.code, 0);
  EXPECT_NE(st.reason.find("X.CT"), std::string::npos) << st.reason;
}

}  // namespace
}  // namespace cts
