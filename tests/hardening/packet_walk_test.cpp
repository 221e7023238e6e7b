// Every write, sync, rename and link of a PLANETARY run is made to fail in
// turn, with a full disk and with a failing one. The run launches a group
// strike, handles a packet file from another kingdom (a recon, an invasion,
// a message and a recon request) and kingdom 9's recon in one commit
// (PLANET.CTS, the records, REPORTS.CT, CTNEWS.TOD, MESSAGES.CTF, the queue
// and the removal of both files change together through COMMIT.JNL)
// and splits the queue into packet files announced by netmail. After each
// failure every file is whole (as before the run, or as the run leaves it,
// or the journal that completes it), the run ends with a run-time error and
// its reason, and a second run leaves exactly what one run without a
// failure leaves: nothing lost, nothing done twice.
#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "base/file.h"
#include "tests/hardening/file_walk.h"
#include "game/planetary/planet_messages.h"
#include "game/planetary/planetary_jobs.h"
#include "game/records/commit_journal.h"
#include "tests/planetary/ops_fixture.h"

namespace cts::test {
namespace {

// A file as a finished step of the run leaves it.
bool WholeStep(const std::string& name, const std::vector<uint8_t>& bytes) {
  if (name == "CTS.LOC" || name.rfind("OUTBOUND/", 0) == 0) return !ScanPackets(bytes).Damaged;
  if (name == "SENDATCK.CT") return bytes.size() % kAttackPartyRecordSize == 0;
  // A netmail message under its scratch name, whole, which the next run renames to its n.msg.
  if (name.rfind("mail/netmail/cts", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp")
    return bytes.size() == kNetmailHeaderSize + 2;
  return false;
}

// The file holds what it held up to where the journal appends to it, and a
// beginning of what it appends.
bool PartOfTail(const CommitJournal& journal, const std::string& name, const std::vector<uint8_t>& bytes,
                const std::vector<uint8_t>& held) {
  for (const CommitJournal::Tail& t : journal.Tails) {
    if (t.Name != name || bytes.size() < t.Offset || bytes.size() - t.Offset > t.Bytes.size()) continue;
    const auto at = bytes.begin() + static_cast<ptrdiff_t>(t.Offset);
    // What it held: as before the run, or as an earlier step of it left it.
    const bool as_held = (held.size() >= t.Offset && std::equal(bytes.begin(), at, held.begin())) ||
                         WholeStep(name, std::vector<uint8_t>(bytes.begin(), at));
    if (as_held && std::equal(at, bytes.end(), t.Bytes.begin())) return true;
  }
  return false;
}

class PacketWalkTest : public OpsTest {
 protected:

  void SetUp() override {
    OpsTest::SetUp();
    Defenceless(g().rec.Empire('A'), 47);
    SaveGameFiles(g());

    // Kingdom 3's packet file: its recon, an invasion of A, a message to A
    // and kingdom 3's request for our recon (answered through the queue);
    // kingdom 9's, with its recon, is taken in the same commit.
    PlanetMessageBody message = FromIronhold({'A'}, "Surrender, Northmark.");
    ReconRequestBody request;
    request.Requester = 3;
    request.Requested = 2;
    Deliver("007CTS$$.021", ReconEntry(3, "Ironhold", 500) + Entry("ATTACK", 2, EncodeRecord(StrikeFromKingdom3(1000))) +
                                Entry("MESSAGE", 2, EncodeRecord(message)) +
                                Entry("RECON_REQUEST", 2, EncodeRecord(request)));
    Deliver("007CTS$$.024", ReconEntry(9, "Deltan", 300));

    // A's group strike on kingdom 3, due today, and a message A queued.
    WriteParties({GroupStrikeOnKingdom3('C', 23, g().Today - 1, 10)});
    message.SenderKingdom = 2;
    message.DestinationKingdom = 3;
    message.Message.Recipients[0] = 17;
    ASSERT_TRUE(QueuePacket(g(), EncodeRecord(message), "MESSAGE", 3));
  }

  // Every file below the game directory, by its path there.
  DirImage Image() const {
    DirImage image;
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
      if (entry.is_regular_file())
        image[fs::relative(entry.path(), dir_).string()] = ReadBytes(entry.path());
    return image;
  }
  static std::vector<uint8_t> ReadBytes(const fs::path& p) {
    const std::string s = ReadFileBytes(p);
    return {s.begin(), s.end()};
  }
  void Restore(const DirImage& image) {
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    for (const auto& [name, bytes] : image) {
      fs::create_directories((dir_ / name).parent_path());
      WriteFileBytes(dir_ / name, std::string(bytes.begin(), bytes.end()));
    }
    // The folders the run works in, empty ones too.
    fs::create_directories(Inbound());
    fs::create_directories(Netmail());
  }

  // The run as the program makes it: the exit code and the sysop's line.
  struct Outcome {
    int Code = 0;
    std::string Line;
  };
  Outcome Run() {
    // Every run at the same moment (the netmail way may wait for its second).
    clock_.Set(kStart);
    try {
      const PlanetaryStatus stop = RunJob(RunPlanetaryJob);
      return {!stop ? stop.ExitCode : 0, stop.Message};
    } catch (const ProgramExit& e) {
      return {e.code, e.fault};
    }
  }
};

TEST_F(PacketWalkTest, AFailureAnywhereKeepsTheFilesWholeAndTheRerunDoesThePacketOnce) {
  const DirImage before = Image();
  faults_.Clear();
  const Outcome clean = Run();
  ASSERT_EQ(clean.Code, 0) << clean.Line;
  int counts[4];
  for (FileOp op : kWalkedOps) counts[static_cast<int>(op)] = faults_.Done(op);
  DirImage after = Image();
  // What one run does: the invasion taken, the answers queued and sent.
  ASSERT_FALSE(after.count("mail/in/007CTS$$.021"));
  ASSERT_FALSE(after.count("mail/in/007CTS$$.024"));
  ASSERT_FALSE(after.count("CTS.LOC"));
  ASSERT_TRUE(after.count("MESSAGES.CTF"));
  ASSERT_NE(after["EMPIRES.CT"], before.at("EMPIRES.CT"));
  ASSERT_NE(after["PLANET.CTS"], before.at("PLANET.CTS"));
  const std::vector<PacketEntry> to_3 = FileEntries(Spooled(3));
  // The recon, the group strike, the message, the invasion's results and
  // the answer to the request.
  ASSERT_EQ(to_3.size(), 5u);
  ASSERT_EQ(FilesOf(Netmail()).size(), 1u);
  ASSERT_FALSE(after.count("ERRORS.LOG"));

  int walked = 0;
  for (FileOp op : kWalkedOps) {
    for (int nth = 1; nth <= counts[static_cast<int>(op)]; ++nth) {
      for (int error : {ENOSPC, EIO}) {
        const std::string where = std::string(OpName(op)) + " " + std::to_string(nth) +
                                  (error == ENOSPC ? " (disk full)" : " (i/o error)");
        Restore(before);
        faults_.Arrange(op, nth, error);
        const Outcome failed = Run();
        faults_.Clear();
        ++walked;
        EXPECT_NE(failed.Code, 0) << where << ": the run ended as if all was done";
        EXPECT_FALSE(failed.Line.empty()) << where << ": no reason given";

        const DirImage now = Image();
        std::optional<CommitJournal> journal;
        if (const auto j = now.find("COMMIT.JNL"); j != now.end()) journal = DecodeCommitJournal(j->second);
        for (const auto& [name, bytes] : now) {
          if (name == "COMMIT.JNL") {
            EXPECT_TRUE(DecodeCommitJournal(bytes)) << where << ": the journal is not whole";
            continue;
          }
          if (name == "ERRORS.LOG") continue;
          const auto old = before.find(name);
          const auto done = std::as_const(after).find(name);
          if ((old != before.end() && old->second == bytes) || (done != after.end() && done->second == bytes))
            continue;
          // Records the journal appends, written in place up to the failure:
          // the rerun writes them again from where they begin.
          if (journal && PartOfTail(*journal, name, bytes, old != before.end() ? old->second : std::vector<uint8_t>{}))
            continue;
          // A step of the run finished before the failure (the queue after
          // the launch, say): whole records or entries.
          EXPECT_TRUE(WholeStep(name, bytes)) << where << ": " << name << " is not whole";
        }

        // The rerun: the journal carried out, the run done once more.
        const Outcome rerun = Run();
        EXPECT_EQ(rerun.Code, 0) << where << ": " << rerun.Line;
        DirImage again = Image();
        again.erase("ERRORS.LOG");
        EXPECT_EQ(Differences(again, after), "") << where;
      }
    }
  }
  // The launch, the packet file's commit, the compactions, the packet file,
  // its netmail message and the save: dozens of points.
  EXPECT_GE(walked, 2 * 30);
}

}  // namespace
}  // namespace cts::test
