// CTS STATUS: the sysop's one screen about the mail.
#include <gtest/gtest.h>
#include <unistd.h>

#include "game/files/node_lock.h"
#include "game/planetary/planetary_jobs.h"
#include "game/session/status.h"
#include "tests/planetary/planet_fixture.h"

namespace cts::test {
namespace {

// Joins the lines that StatusLines returns into one string and compares the text. The test first
// pins the entire screen of a board without mail, then delivers files, queues packets, runs the
// planetary job and looks for the rows that changed. Order matters: packets queued before the job
// show up as sent, those queued after it stay queued.
class StatusTest : public PlanetTest {
 protected:
  void SetUp() override { JoinPlanet(2); }
  std::string Screen() {
    std::string s;
    for (const std::string& l : StatusLines(g())) {
      // EXPECT rather than ASSERT, because the bare return in ASSERT does not compile in a
      // function that returns a string.
      EXPECT_LE(l.size(), 79u) << l;
      s += l + "\n";
    }
    return s;
  }
};

TEST_F(StatusTest, OneScreenAnswersTheFirstQuestionsAboutTheMail) {
  EXPECT_EQ(Screen(),
            "CTS STATUS 2026-12-31 10:00:00  kingdom 2 Beta Realm, game 007, by netmail\n"
            "Held by    nobody (no INUSE.FLG)\n"
            "Queued     nothing (no CTS.LOC)\n"
            "Sent last  nothing yet (CTSSENT.LOG)\n"
            "Taken last nothing yet (CTSTAKEN.LOG)\n"
            "Recons     k1 never  k3 never  k9 never  k12 never\n"
            "CTSBAD     0 files\n"
            "ERRORS.LOG none\n");

  // A day of traffic: a file taken, one put aside, two handed over, one
  // more queued, a recon of kingdom 3 from two days ago.
  PlanetRecord three = ReconOf(3, "Ironhold", 1);
  three.Taken = DateTime7{2026, 12, 29, 2, 8, 0, 0};
  Deliver("007CTS$$.024", Entry("RECON_UPDATE", 2, EncodeRecord(three)));
  // The extension carries the receiving kingdom: .124 is for kingdom 12, as in the spool row
  // below, so board 2 puts this file in CTSBAD, while .024 is its own.
  Deliver("007CTS$$.124", ReconEntry(3, "Not for us", 1));
  ASSERT_TRUE(QueuePacket(g(), std::vector<uint8_t>(9, 0), "RECON_REQUEST", 3));
  ASSERT_TRUE(QueuePacket(g(), std::vector<uint8_t>(4, 0), "TEST_NOTE", 12));
  ASSERT_TRUE(RunJob(RunPlanetaryJob));
  ASSERT_TRUE(QueuePacket(g(), std::vector<uint8_t>(1735, 0), "MESSAGE", 9));
  // The same type to the same kingdom twice, so the row folds both into "2 MESSAGE".
  ASSERT_TRUE(QueuePacket(g(), std::vector<uint8_t>(1735, 0), "MESSAGE", 9));
  // The Held by row shows this name, so it is set before the lock is claimed.
  g().door_settings.UserName = "JOHN DOE";
  ClaimNodeLock(g());
  const std::string s = Screen();
  EXPECT_NE(s.find("Held by    JOHN DOE, for 0 min (INUSE.FLG)\n"), std::string::npos) << s;
  EXPECT_NE(s.find("           process " + std::to_string(getpid()) + " of this machine, running\n"), std::string::npos)
      << s;
  EXPECT_NE(s.find("Queued     k9: 2 MESSAGE\n"), std::string::npos) << s;
  EXPECT_NE(s.find("Sent       2026-12-31 10:00:00 to k3 OUTBOUND/SPOOL/1/007CTS$$.034 waits\n"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find(" to k12 OUTBOUND/SPOOL/2/007CTS$$.124 waits\n"), std::string::npos) << s;
  EXPECT_NE(s.find("Taken      2026-12-31 10:00:00 007CTS$$.024 (1372 bytes)\n"), std::string::npos) << s;
  EXPECT_NE(s.find("Recons     k1 never  k3 2d  k9 never  k12 never\n"), std::string::npos) << s;
  EXPECT_NE(s.find("CTSBAD     1 file, last:  007CTS$$.124\n"), std::string::npos) << s;
  EXPECT_NE(s.find("ERRORS.LOG last 1 of 1 lines:\n  Packet file "), std::string::npos) << s;
  g().exits.RunAll();
}

}  // namespace
}  // namespace cts::test
