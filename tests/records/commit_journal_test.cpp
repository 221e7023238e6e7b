// The journal's direct ends: a large end of a file goes into the file once,
// the journal holding where it goes and its hash; a recovery finishes the
// commit when the end is whole and otherwise cuts the file back, and a
// recovery killed on the way is finished by the next one.
#include "game/records/commit_journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file.h"
#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"

namespace cts {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

std::vector<uint8_t> Records(size_t n, uint8_t first) {
  std::vector<uint8_t> out(n * 4);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(first + i / 4 * 7 + i % 4);
  return out;
}

// A commit of a large end of R.CT and a new image of A.CT.
FileCommit LargeEndCommit(const std::vector<uint8_t>& end) {
  FileCommit c;
  c.Append("R.CT", 4, end);
  c.Put("A.CT", {'n', 'e', 'w'});
  return c;
}

TEST(CommitJournal, ALargeEndIsNotCopiedIntoTheJournalAndReachesItsFileOnce) {
  test::ScratchDir dir("cts_direct");
  const auto old = Records(3, 1), end = Records(kDirectTailBytes / 4 + 1, 50);
  WriteBytes(dir / "R.CT", old);
  WriteBytes(dir / "A.CT", std::vector<uint8_t>{'o', 'l', 'd'});
  ASSERT_TRUE(CarryOutCommit(dir.Path(), LargeEndCommit(end)).ok());
  std::vector<uint8_t> want = old;
  want.insert(want.end(), end.begin(), end.end());
  EXPECT_EQ(ReadBytes(dir / "R.CT"), want);
  EXPECT_EQ(ReadBytes(dir / "A.CT"), (std::vector<uint8_t>{'n', 'e', 'w'}));
  EXPECT_FALSE(fs::exists(dir / std::string(kCommitJournalFile)));

  // Killed after its journal: the journal is a few bytes, and names the end.
  FaultPlan faults;
  faults.Arrange(FileOp::Write, 2, kCrashHere);
  WriteBytes(dir / "R.CT", old);
  EXPECT_THROW((void)CarryOutCommit(dir.Path(), LargeEndCommit(end), &faults), SimulatedCrash);
  const auto journal = DecodeCommitJournal(ReadBytes(dir / std::string(kCommitJournalFile)));
  ASSERT_TRUE(journal.has_value());
  EXPECT_LT(ReadBytes(dir / std::string(kCommitJournalFile)).size(), size_t{256});
  ASSERT_EQ(journal->DirectTails.size(), 1u);
  EXPECT_EQ(journal->DirectTails[0].OldSize, old.size());
  EXPECT_EQ(journal->DirectTails[0].NewSize, want.size());
  EXPECT_EQ(journal->DirectTails[0].Hash, TailHash(end));
  EXPECT_TRUE(journal->Tails.empty());
}

// What the file holds when its writer died, and what the recovery makes of it.
TEST(CommitJournal, ARecoveryFinishesAWholeEndAndCutsBackAnyOther) {
  const auto old = Records(5, 9), end = Records(kDirectTailBytes / 4 + 10, 70);
  std::vector<uint8_t> whole = old;
  whole.insert(whole.end(), end.begin(), end.end());
  std::vector<uint8_t> half = old;
  half.insert(half.end(), end.begin(), end.begin() + static_cast<long>(end.size() / 2));
  std::vector<uint8_t> changed = whole;
  changed.back() ^= 1;
  struct Case {
    const char* what;
    std::vector<uint8_t> found;
    bool finished;
  };
  for (const Case& c : {Case{"nothing written", old, false}, Case{"half written", half, false},
                        Case{"a byte wrong", changed, false}, Case{"whole", whole, true}}) {
    // With and without a kill at the recovery's sync, followed by another recovery.
    for (bool killed : {false, true}) {
      test::ScratchDir dir("cts_direct");
      WriteBytes(dir / "R.CT", old);
      WriteBytes(dir / "A.CT", std::vector<uint8_t>{'o', 'l', 'd'});
      FaultPlan faults;
      faults.Arrange(FileOp::Write, 2, kCrashHere);
      EXPECT_THROW((void)CarryOutCommit(dir.Path(), LargeEndCommit(end), &faults), SimulatedCrash);
      WriteBytes(dir / "R.CT", c.found);
      if (killed) {
        faults.Arrange(FileOp::Sync, 1, kCrashHere);
        EXPECT_THROW((void)FinishInterruptedCommit(dir.Path(), &faults), SimulatedCrash) << c.what;
      }
      ASSERT_TRUE(FinishInterruptedCommit(dir.Path()).ok()) << c.what;
      EXPECT_FALSE(fs::exists(dir / std::string(kCommitJournalFile))) << c.what;
      EXPECT_EQ(ReadBytes(dir / "R.CT"), c.finished ? whole : old) << c.what << " " << killed;
      EXPECT_EQ(test::ReadText(dir / "A.CT"), c.finished ? "new" : "old") << c.what << " " << killed;
    }
  }
}

TEST(CommitJournal, AFileTheEndMadeIsGoneWhenTheEndIsCutBack) {
  test::ScratchDir dir("cts_direct");
  const auto end = Records(kDirectTailBytes / 4, 3);
  FaultPlan faults;
  faults.Arrange(FileOp::Sync, 2, ENOSPC);  // the end's sync
  EXPECT_FALSE(CarryOutCommit(dir.Path(), LargeEndCommit(end), &faults).ok());
  WriteBytes(dir / "R.CT", Records(7, 3));  // only part of it reached the disk
  ASSERT_TRUE(FinishInterruptedCommit(dir.Path()).ok());
  EXPECT_FALSE(fs::exists(dir / "R.CT"));
  EXPECT_FALSE(fs::exists(dir / "A.CT"));
}

// A small end, or one after a torn record, is copied into the journal as
// before; so is what a journal of the second form says, which is finished.
TEST(CommitJournal, SmallEndsTornFilesAndTheSecondFormKeepTheirCopy) {
  test::ScratchDir dir("cts_direct");
  const auto end = Records(kDirectTailBytes / 4, 3);
  std::vector<uint8_t> torn = Records(2, 1);
  torn.push_back(0);
  WriteBytes(dir / "R.CT", torn);
  FaultPlan faults;
  faults.Arrange(FileOp::Write, 2, kCrashHere);
  FileCommit c;
  c.Append("R.CT", 4, end);
  c.Append("S.CT", 4, Records(2, 5));
  EXPECT_THROW((void)CarryOutCommit(dir.Path(), c, &faults), SimulatedCrash);
  const auto bytes = ReadBytes(dir / std::string(kCommitJournalFile));
  const auto journal = DecodeCommitJournal(bytes);
  ASSERT_TRUE(journal.has_value());
  EXPECT_TRUE(journal->DirectTails.empty());
  ASSERT_EQ(journal->Tails.size(), 2u);
  EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 14), "CTSCOMMIT2");
  ASSERT_TRUE(FinishInterruptedCommit(dir.Path()).ok());
  std::vector<uint8_t> want = Records(2, 1);
  want.insert(want.end(), end.begin(), end.end());
  EXPECT_EQ(ReadBytes(dir / "R.CT"), want);
  EXPECT_EQ(ReadBytes(dir / "S.CT"), Records(2, 5));
}

TEST(CommitJournal, TheThirdFormReadsBackAndRefusesWhatItNeverWrites) {
  CommitJournal j;
  j.WriterPid = 42;
  j.Writes.push_back({"A.CT", {1, 2}});
  j.DirectTails.push_back({"R.CT", 8, 80, 1234, true});
  j.DirectTails.push_back({"N.CT", 0, 9, 99, false});
  const auto bytes = EncodeCommitJournal(j);
  const auto back = DecodeCommitJournal(bytes);
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->DirectTails.size(), 2u);
  EXPECT_EQ(back->DirectTails[0].Name, "R.CT");
  EXPECT_EQ(back->DirectTails[0].OldSize, 8u);
  EXPECT_EQ(back->DirectTails[0].NewSize, 80u);
  EXPECT_EQ(back->DirectTails[0].Hash, 1234u);
  EXPECT_TRUE(back->DirectTails[0].Existed);
  EXPECT_FALSE(back->DirectTails[1].Existed);
  // An end that shrinks the file, or a file made with an old length.
  for (auto bad : {CommitJournal::DirectTail{"R.CT", 80, 8, 1, true}, CommitJournal::DirectTail{"R.CT", 8, 9, 1, false}}) {
    CommitJournal k = j;
    k.DirectTails = {bad};
    EXPECT_FALSE(DecodeCommitJournal(EncodeCommitJournal(k)).has_value());
  }
  EXPECT_NE(TailHash(std::vector<uint8_t>(64, 0)), TailHash(std::vector<uint8_t>(65, 0)));
  std::vector<uint8_t> a(100, 7), b = a;
  b[37] = 8;
  EXPECT_NE(TailHash(a), TailHash(b));
  // The hash a journal of an earlier build holds still checks: the same
  // value for every length class (no whole lane, lanes and a rest).
  for (const auto& [n, want] : std::vector<std::pair<size_t, uint64_t>>{
           {0, 0x34CFC71D09E4E709ull}, {37, 0x1224D9F6871332C3ull}, {1000, 0x190D11A810FC4ACCull}}) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    EXPECT_EQ(TailHash(bytes), want) << n << " bytes";
  }
}

}  // namespace
}  // namespace cts
