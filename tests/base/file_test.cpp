#include "base/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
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
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadWholeFile(dir / c.name, out), c.status) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << c.name;
    EXPECT_EQ(out, c.bytes) << c.name;
    const Result<std::string> text = ReadFileText(dir / c.name);
    EXPECT_EQ(text.code(), c.error) << c.name;
    if (!text) {
      EXPECT_NE(text.reason().find(c.name), std::string::npos) << text.reason();
    }
  }
}

TEST(ReadWholeFile, StopsAtTheLimit) {
  ScratchDir dir("cts_file");
  Put(dir / "BIG", std::string(10000, 'x'));
  std::string out;
  ASSERT_EQ(ReadWholeFile(dir / "BIG", out, 9000), ReadStatus::Ok);
  EXPECT_EQ(out.size(), 9000u);
}

TEST(ReadWholeFile, AFileLongerThanItsStatedLengthIsReadToItsEnd) {
  // The kernel's files state a length of 0 and hold more.
  std::string out;
  ASSERT_EQ(ReadWholeFile("/proc/self/status", out), ReadStatus::Ok);
  EXPECT_EQ(out.rfind("Name:", 0), 0u) << out.substr(0, 40);
  EXPECT_NE(out.find("\nPid:"), std::string::npos);
  EXPECT_EQ(out.back(), '\n');
  std::string cut;
  ASSERT_EQ(ReadWholeFile("/proc/self/status", cut, 10), ReadStatus::Ok);
  EXPECT_EQ(cut, out.substr(0, 10));
}

TEST(ReadWholeFile, AFileThatGrowsWhileReadGivesOnlyItsBytes) {
  ScratchDir dir("cts_file");
  const std::filesystem::path path = dir / "MOVING";
  constexpr size_t kBase = 256 * 1024;
  Put(path, std::string(kBase, 'a'));
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) return;
    // Grows by whole pages to eight times its length while it is read.
    // (Cut back at the same time, the kernel itself may give a reader
    // zeros for a page cut under it: a read is not serialised with a
    // truncation. So it only grows here.)
    const std::string page(4096, 'a');
    for (off_t size = static_cast<off_t>(kBase); !stop.load() && size < static_cast<off_t>(8 * kBase); size += 4096)
      (void)!::pwrite(fd, page.data(), page.size(), size);
    ::close(fd);
  });
  size_t longer = 0;
  for (int i = 0; i < 100; ++i) {
    std::vector<uint8_t> out;
    ASSERT_EQ(ReadWholeFile(path, out), ReadStatus::Ok);
    // Never a byte the file did not hold (a buffer sized from the stated
    // length and not cut back would end in zeros).
    ASSERT_GE(out.size(), kBase);
    ASSERT_LE(out.size(), 8 * kBase);
    ASSERT_EQ(std::count(out.begin(), out.end(), uint8_t{'a'}), static_cast<std::ptrdiff_t>(out.size()))
        << "read " << out.size() << " bytes";
    longer += out.size() > kBase;
  }
  stop = true;
  writer.join();
  // Whatever the timing, the whole file after the writer stopped.
  const auto whole = std::filesystem::file_size(path);
  std::vector<uint8_t> last;
  ASSERT_EQ(ReadWholeFile(path, last), ReadStatus::Ok);
  EXPECT_EQ(last, std::vector<uint8_t>(whole, 'a'));
  RecordProperty("longer", static_cast<int>(longer));
}

TEST(ReplaceFile, PutsTheNewBytesInPlaceOrLeavesTheOldFile) {
  ScratchDir dir("cts_file");
  Put(dir / "DATA.CT", "old");
  ASSERT_TRUE(ReplaceFile(dir / "DATA.CT", std::string_view("new")).ok());
  EXPECT_EQ(Get(dir / "DATA.CT"), "new");
  EXPECT_FALSE(std::filesystem::exists(ScratchPath(dir / "DATA.CT")));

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

  const Result<std::vector<uint8_t>> all = file.ReadAll();
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(*all, Bytes("aaaBBBddd"));
}

TEST(RecordFile, CompactKeepsTheChosenRecordsInOrder) {
  ScratchDir dir("cts_file");
  Put(dir / "REC.CT", "aaabbbcccdd");
  const RecordFile file(dir / "REC.CT", 3);
  ASSERT_TRUE(file.Compact([](std::span<const uint8_t> r) { return r[0] != 'b'; }).ok());
  EXPECT_EQ(Get(dir / "REC.CT"), "aaaccc");  // the torn tail goes too
  EXPECT_FALSE(std::filesystem::exists(ScratchPath(dir / "REC.CT")));

  const RecordFile none(dir / "NONE.CT", 3);
  EXPECT_TRUE(none.Compact([](std::span<const uint8_t>) { return true; }).ok());
  EXPECT_FALSE(std::filesystem::exists(dir / "NONE.CT"));
}

TEST(RecordFile, CompactLeavesAFileThatKeepsEveryRecordUnwritten) {
  ScratchDir dir("cts_file");
  const auto keep_all = [](std::span<const uint8_t>) { return true; };
  Put(dir / "REC.CT", "aaabbb");
  FaultPlan faults;
  const RecordFile file(dir / "REC.CT", 3, &faults);
  faults.Arrange(FileOp::Write, 1, ENOSPC);  // a write would fail
  EXPECT_TRUE(file.Compact(keep_all).ok());
  EXPECT_EQ(faults.Done(FileOp::Write), 0);
  faults.Clear();
  EXPECT_EQ(Get(dir / "REC.CT"), "aaabbb");

  Put(dir / "REC.CT", "aaabbbc");  // a torn end is still taken off
  ASSERT_TRUE(file.Compact(keep_all).ok());
  EXPECT_EQ(Get(dir / "REC.CT"), "aaabbb");
}

// Every failure names the file and the real cause, and carries the system's
// error number up to whoever tells the sysop.
TEST(FileFailures, NameTheFileAndTheCause) {
  ScratchDir dir("cts_file");
  Put(dir / "DATA.CT", "old");
  struct Case {
    int system_error;
    int code;
    const char* cause;
  };
  const Case cases[] = {
      {ENOSPC, kErrDiskWrite, "the disk is full"},
      {EIO, kErrDiskWrite, "the disk failed to write"},
      {EACCES, kErrAccessDenied, "there is no permission to write it"},
  };
  FaultPlan faults;
  for (const FileOp op : {FileOp::Write, FileOp::Sync, FileOp::Rename}) {
    for (const Case& c : cases) {
      faults.Arrange(op, 1, c.system_error);
      const Status st = ReplaceFile(dir / "DATA.CT", std::string_view("new"), &faults);
      faults.Clear();
      EXPECT_EQ(st.code, c.code) << c.cause;
      EXPECT_EQ(st.system_error, c.system_error) << c.cause;
      EXPECT_EQ(st.reason.rfind(c.cause, 0), 0u) << st.reason;  // the cause alone: the caller names the file
      EXPECT_EQ(Get(dir / "DATA.CT"), "old") << st.reason;
      EXPECT_FALSE(std::filesystem::exists(ScratchPath(dir / "DATA.CT"))) << st.reason;
    }
  }
  // The other operations name the file themselves.
  faults.Arrange(FileOp::Write, 1, EIO);
  const Status appended = AppendToFile(dir / "DATA.CT", std::string_view("more"), &faults);
  faults.Clear();
  EXPECT_EQ(appended.system_error, EIO);
  EXPECT_NE(appended.reason.find("DATA.CT: the disk failed to write"), std::string::npos) << appended.reason;
  EXPECT_EQ(Get(dir / "DATA.CT"), "old");
  const Result<std::vector<uint8_t>> missing = ReadFileBytes(dir / "GONE.CT");
  EXPECT_TRUE(IsNotThere(missing.status()));
  EXPECT_NE(missing.reason().find("GONE.CT: the file is not there"), std::string::npos) << missing.reason();
  const Result<std::vector<uint8_t>> no_dir = ReadFileBytes(dir / "NODIR" / "X.CT");
  EXPECT_NE(no_dir.reason().find("X.CT: the file is not there"), std::string::npos) << no_dir.reason();
}

// A plan fails and counts only the calls it is handed: a call with none
// (the program's own runs) or with another plan is untouched, and a crash
// planned on one plan stops only its own call.
TEST(FaultPlan, FailsOnlyTheCallsHandedIt) {
  ScratchDir dir("cts_file");
  FaultPlan planned;
  FaultPlan other;
  planned.Arrange(FileOp::Write, 1, ENOSPC);
  EXPECT_TRUE(ReplaceFile(dir / "A.CT", std::string_view("a")).ok());
  EXPECT_TRUE(ReplaceFile(dir / "B.CT", std::string_view("b"), &other).ok());
  EXPECT_EQ(planned.Done(FileOp::Write), 0);
  EXPECT_EQ(other.Done(FileOp::Write), 1);
  EXPECT_EQ(other.Done(FileOp::Sync), 1);
  EXPECT_EQ(other.Done(FileOp::Rename), 1);
  const Status failed = ReplaceFile(dir / "A.CT", std::string_view("new"), &planned);
  EXPECT_EQ(failed.system_error, ENOSPC);
  EXPECT_EQ(Get(dir / "A.CT"), "a");

  planned.Arrange(FileOp::Sync, 1, kCrashHere);
  const RecordFile records(dir / "REC.CT", 1, &planned);
  EXPECT_TRUE(records.Append(std::vector<uint8_t>{'x'}).ok());  // an append does not sync
  EXPECT_TRUE(WriteFileTail(dir / "TAIL.CT", 0, std::vector<uint8_t>{'t'}).ok());
  EXPECT_THROW((void)WriteFileTail(dir / "TAIL.CT", 0, std::vector<uint8_t>{'u'}, &planned), SimulatedCrash);
  EXPECT_EQ(Get(dir / "TAIL.CT"), "u");  // killed before the sync, after the write
  EXPECT_EQ(planned.Done(FileOp::Write), 2);
  planned.Clear();
  EXPECT_EQ(planned.Done(FileOp::Write), 0);
  EXPECT_TRUE(ReplaceFile(dir / "A.CT", std::string_view("new"), &planned).ok());
  EXPECT_EQ(Get(dir / "A.CT"), "new");
}

// A tail larger than the pieces it is written in lands whole after what the
// file held, each byte where it belongs.
TEST(WriteFileTail, ALargeTailLandsWholeAfterTheOldBytes) {
  ScratchDir dir("cts_file");
  ASSERT_TRUE(ReplaceFile(dir / "BIG.CT", std::string_view("head")).ok());
  std::vector<uint8_t> tail((size_t{8} << 20) * 2 + 12345);
  for (size_t i = 0; i < tail.size(); ++i) tail[i] = static_cast<uint8_t>(i * 131 + i / 4099);
  ASSERT_TRUE(WriteFileTail(dir / "BIG.CT", 4, tail).ok());
  const Result<std::vector<uint8_t>> back = ReadFileBytes(dir / "BIG.CT");
  ASSERT_TRUE(back.ok());
  ASSERT_EQ(back->size(), 4 + tail.size());
  EXPECT_EQ(std::string(back->begin(), back->begin() + 4), "head");
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), back->begin() + 4));
}

// Two processes never share a scratch name: each carries its process id.
TEST(ScratchPath, IsThisProcesssOwn) {
  const std::filesystem::path p = "/games/EMPIRES.CT";
  EXPECT_EQ(ScratchPath(p, 123), "/games/EMPIRES.CT.$123");
  EXPECT_NE(ScratchPath(p, 123), ScratchPath(p, 124));
  EXPECT_EQ(ScratchPath(p), ScratchPath(p, static_cast<long>(::getpid())));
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

namespace cts {
namespace {

// A scratch name tells whose it is; no other name does.
TEST(ScratchName, TellsItsWriterAndNothingElseDoes) {
  EXPECT_EQ(ScratchWriterOf(ScratchPath("/g/EMPIRES.CT", 4242)), 4242);
  EXPECT_EQ(ScratchWriterOf(ScratchPath("/g/3.msg")), static_cast<long>(::getpid()));
  for (const char* other : {"/g/EMPIRES.CT", "/g/EMPIRES.$$$", "/g/3.msg.$12a", "/g/3.msg.$", "/g/X.$123456789012"})
    EXPECT_EQ(ScratchWriterOf(other), 0) << other;
}

}  // namespace
}  // namespace cts
