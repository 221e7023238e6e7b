#include "base/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace cts {
namespace {

using test::ScratchDir;

void Put(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string Get(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(ReadWholeFile, OnlyARegularFileIsRead) {
  ScratchDir dir("cts_file");
  Put(dir / "PLAIN", "abc");
  ASSERT_EQ(::mkfifo((dir / "PIPE").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "DIR");
  struct Case {
    const char* name;
    ReadStatus status;
    int error;
    std::string bytes;
  };
  const Case cases[] = {
      {"PLAIN", ReadStatus::Ok, 0, "abc"},
      {"NONE", ReadStatus::Missing, kErrFileNotFound, ""},
      {"PIPE", ReadStatus::Missing, kErrAccessDenied, ""},  // nobody writes: no wait
      {"DIR", ReadStatus::Missing, kErrAccessDenied, ""},
  };
  for (const Case& c : cases) {
    std::string out = "old";
    int error = 0;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadWholeFile(dir / c.name, out, &error), c.status) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(out, c.bytes) << c.name;
  }
}

TEST(ReadWholeFile, StopsAtTheLimit) {
  ScratchDir dir("cts_file");
  Put(dir / "BIG", std::string(10000, 'x'));
  std::string out;
  ASSERT_EQ(ReadWholeFile(dir / "BIG", out, nullptr, 9000), ReadStatus::Ok);
  EXPECT_EQ(out.size(), 9000u);
}

TEST(ReplaceFile, PutsTheNewBytesInPlaceOrLeavesTheOldFile) {
  ScratchDir dir("cts_file");
  Put(dir / "DATA.CT", "old");
  ASSERT_TRUE(ReplaceFile(dir / "DATA.CT", std::string_view("new")).ok());
  EXPECT_EQ(Get(dir / "DATA.CT"), "new");
  EXPECT_FALSE(std::filesystem::exists(dir / "DATA.$$$"));

  const Status st = ReplaceFile(dir / "NOWHERE" / "DATA.CT", std::string_view("x"));
  EXPECT_EQ(st.code, kErrFileNotFound);
  EXPECT_FALSE(st.reason.empty());
}

TEST(RecordFile, CountsReadsAndWritesWholeRecords) {
  ScratchDir dir("cts_file");
  const RecordFile file(dir / "REC.CT", 3);
  ASSERT_TRUE(file.Count().ok());
  EXPECT_EQ(*file.Count(), 0u);  // missing

  ASSERT_TRUE(file.Append(Bytes("aaa")).ok());
  ASSERT_TRUE(file.Append(Bytes("bbb")).ok());
  Put(dir / "REC.CT", Get(dir / "REC.CT") + "c");  // a record torn by a cut-short write
  EXPECT_EQ(*file.Count(), 2u);
  ASSERT_TRUE(file.Append(Bytes("ddd")).ok());  // overwrites the torn one
  EXPECT_EQ(Get(dir / "REC.CT"), "aaabbbddd");

  ASSERT_TRUE(file.WriteAt(1, Bytes("BBB")).ok());
  auto second = file.ReadAt(1);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second, Bytes("BBB"));
  EXPECT_EQ(file.ReadAt(3).code(), kErrDiskRead);  // beyond the last record

  std::vector<uint8_t> all;
  ASSERT_EQ(file.ReadAll(all), ReadStatus::Ok);
  EXPECT_EQ(all, Bytes("aaaBBBddd"));
}

TEST(RecordFile, CompactKeepsTheChosenRecordsInOrder) {
  ScratchDir dir("cts_file");
  Put(dir / "REC.CT", "aaabbbcccdd");
  const RecordFile file(dir / "REC.CT", 3);
  ASSERT_TRUE(file.Compact(dir / "REC.$$$", [](std::span<const uint8_t> r) { return r[0] != 'b'; })
                  .ok());
  EXPECT_EQ(Get(dir / "REC.CT"), "aaaccc");  // the torn tail goes too
  EXPECT_FALSE(std::filesystem::exists(dir / "REC.$$$"));

  const RecordFile none(dir / "NONE.CT", 3);
  EXPECT_TRUE(none.Compact(dir / "NONE.$$$", [](std::span<const uint8_t>) { return true; }).ok());
  EXPECT_FALSE(std::filesystem::exists(dir / "NONE.CT"));
}

TEST(RecordFile, CompactLeavesAFileThatKeepsEveryRecordUnwritten) {
  ScratchDir dir("cts_file");
  const auto keep_all = [](std::span<const uint8_t>) { return true; };
  Put(dir / "REC.CT", "aaabbb");
  const RecordFile file(dir / "REC.CT", 3);
  ArrangeFileFault(FileOp::Write, 1, ENOSPC);  // a write would fail
  EXPECT_TRUE(file.Compact(dir / "REC.$$$", keep_all).ok());
  EXPECT_EQ(FileOpsDone(FileOp::Write), 0);
  ClearFileFault();
  EXPECT_EQ(Get(dir / "REC.CT"), "aaabbb");

  Put(dir / "REC.CT", "aaabbbc");  // a torn end is still taken off
  ASSERT_TRUE(file.Compact(dir / "REC.$$$", keep_all).ok());
  EXPECT_EQ(Get(dir / "REC.CT"), "aaabbb");
}

TEST(RecordFile, ReportsWhyItFailed) {
  ScratchDir dir("cts_file");
  const RecordFile file(dir / "NOWHERE" / "REC.CT", 3);
  const Status st = file.Append(Bytes("aaa"));
  EXPECT_EQ(st.code, kErrFileNotFound);
  EXPECT_NE(st.reason.find("REC.CT"), std::string::npos) << st.reason;
}

}  // namespace
}  // namespace cts
