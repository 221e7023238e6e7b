// What another board may send: a packet file only for this kingdom, from a
// kingdom of the node list; each entry only about the sender itself; the
// settings and the node list only from kingdom 1; an attack party's result
// only for a party this board sent, and once. Every refusal is a line in
// ERRORS.LOG, and the run goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "game/planetary/planet_messages.h"
#include "game/planetary/planetary_jobs.h"
#include "tests/planetary/ops_fixture.h"

namespace cts::test {
namespace {

// Feeds hand-built packets to the inbound run and checks what is left behind: the error log, the
// quarantine folder, the planet and empire records and the outbound folder. Deliver puts bytes
// where the mail would, RunJob runs the whole job, and the checks then read the files it wrote.
// The first two tests mix good and bad material, so that a refusal is seen not to stop what
// follows it. The attack party tests start from the sending side, because a result is judged
// against the list of sent parties that sending leaves behind.
class PeerTest : public OpsTest {
 protected:
  std::string Log() { return ReadFileBytes(File("ERRORS.LOG")); }
  size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

  // Kingdom 3's message to our empire A, said to be for the kingdom `to`.
  std::string Message(int to) {
    PlanetMessageBody b = FromIronhold({'A'});
    b.DestinationKingdom = static_cast<int16_t>(to);
    // The entry header says kingdom 2 whatever `to` is; only the body changes. Message(5)
    // therefore gets past a check of the header and has to be caught by its body.
    return Entry("MESSAGE", 2, EncodeRecord(b));
  }
};

TEST_F(PeerTest, AFileNotForThisKingdomOrNotFromTheNodeListIsRefusedWhole) {
  struct Case {
    const char* what;
    std::string name, bytes;
    const char* reason;
  };
  // The extension is two digits of kingdom and one of weekday: .124 is kingdom 12 on day 4, .024
  // is kingdom 2 on the same day. In the first case the recon inside is addressed to kingdom 2, so
  // the file name alone must get it refused.
  const Case cases[] = {
      {"for kingdom 12", "007CTS$$.124", ReconEntry(3, "Taken", 1), "it is not addressed to this kingdom (2)"},
      {"from an unlisted kingdom", "007CTS$$.024", ReconEntry(40, "Taken", 1),
       "it comes from kingdom 40, which is not in CTNODES.DAT"},
      {"from this kingdom", "007CTS$$.024", ReconEntry(2, "Taken", 1), "it says it comes from this kingdom"},
      {"without the sender's recon", "007CTS$$.024", Message(2),
       "it does not begin with the recon of the kingdom that sent it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "mail" / "CTSBAD");
    fs::remove(File("ERRORS.LOG"));
    fs::remove(File("MESSAGES.CTF"));
    fs::remove(File("CTSTAKEN.LOG"));  // the good file is taken anew each time
    // Empties the planet records again, so that Ninefold or Taken found below can only come from
    // this case.
    ASSERT_TRUE(ResetPlanets(g()));
    Deliver(c.name, c.bytes);
    Deliver("007CTS$$.020", ReconEntry(9, "Ninefold", 9));  // a good one after it
    // An hour older than the good file, the bad one is first in line by age. Without this the good
    // recon might be taken before the refusal and would prove nothing about the run going on.
    fs::last_write_time(Inbound() / c.name, fs::file_time_type::clock::now() - std::chrono::hours(1));
    ASSERT_TRUE(RunJob(RunPlanetaryJob));
    EXPECT_EQ(ReadFileBytes(Quarantined(c.name)), c.bytes) << "moved whole";
    const std::string log = Log();
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    // These are the three kingdoms the recons named Taken speak for: this one, a listed one and
    // the unlisted one. The message case has no recon, and the missing MESSAGES.CTF covers it.
    for (int k : {2, 3, 40}) EXPECT_NE(Planet(k).EmpireName(0), "Taken") << k;
    EXPECT_FALSE(fs::exists(File("MESSAGES.CTF")));
    EXPECT_EQ(Planet(9).EmpireName(0), "Ninefold") << "the run goes on";
  }
}

TEST_F(PeerTest, AnEntryThatIsNotTheSendersOwnIsRefusedAndTheRestIsTaken) {
  ReconRequestBody request;
  request.Requester = 3;
  request.Requested = 2;
  TerroristOpBody op;
  op.SenderLetter = 'A';
  op.TargetLetter = 'A';
  // The target is a real empire with its right id, which leaves the origin kingdom as the one
  // thing wrong with the operation.
  op.TargetId = g().rec.Empire('A').EmpireId;
  op.SenderKingdom = 9;  // not who sent the file
  op.TargetKingdom = 2;
  op.Kind = 3;  // demoralize
  // Large enough that an operation carried out by mistake should show in the morale compared
  // below.
  op.Agents = 2000000000;
  ConfigUpdateBody settings;
  settings.StartDate = DateTime7{2027, 1, 4, 1, 0, 0, 0};
  settings.TurnsPerDay = 7;
  settings.DaysBetweenTurns = 1;
  // The sender's own recon has to come first or the whole file would be refused. Five bad entries
  // follow, with a good message at the very end to show that reading goes on past them. The recon
  // request is the reverse of Message(5): its body asks kingdom 2, but its header is addressed to
  // 12.
  Deliver("007CTS$$.024", ReconEntry(3, "Ironhold", 500) + ReconEntry(9, "Forged Nine", 1) +
                              Entry("CONFIG_UPDATE", 2, EncodeRecord(settings)) +
                              Entry("TERRORIST_OP", 2, EncodeRecord(op)) + Message(5) +
                              Entry("RECON_REQUEST", 12, EncodeRecord(request)) + Message(2));
  // Kingdom 1's settings, but none that CTS RESET would give.
  settings.TurnsPerDay = 0;
  // The earlier file was encoded while TurnsPerDay was still 7, so changing the shared variable to
  // 0 affects this file alone.
  Deliver("007CTS$$.023", ReconEntry(1, "Alpha", 1) + Entry("CONFIG_UPDATE", 2, EncodeRecord(settings)));
  fs::last_write_time(Inbound() / "007CTS$$.023", fs::file_time_type::clock::now() - std::chrono::hours(1));
  const int16_t morale = g().rec.Empire('A').Morale;

  ASSERT_TRUE(RunJob(RunPlanetaryJob));
  const std::string log = Log();
  for (const char* reason : {"CONFIG_UPDATE from kingdom 1 refused: its settings are outside what CTS RESET accepts",
                             "RECON_UPDATE from kingdom 3 refused: it is a recon of kingdom 9",
                             "CONFIG_UPDATE from kingdom 3 refused: only kingdom 1 sends the planet's settings",
                             "TERRORIST_OP from kingdom 3 refused: it names kingdom 9 as its origin",
                             "MESSAGE from kingdom 3 refused: it is meant for kingdom 5",
                             "RECON_REQUEST from kingdom 3 refused: it is addressed to kingdom 12"})
    EXPECT_NE(log.find(reason), std::string::npos) << reason << "\n" << log;
  // One refusal from kingdom 1's file and five from kingdom 3's. An extra line would mean that a
  // good entry was refused too.
  EXPECT_EQ(Lines(log), 6u) << log;
  EXPECT_EQ(Planet(9).HaveRecon, 0);
  EXPECT_EQ(Planet(3).EmpireName(0), "Ironhold");
  LoadGameFiles(g());
  // Neither the 7 from kingdom 3 nor the 0 from kingdom 1 got in.
  EXPECT_EQ(g().rec.Data.TurnsPerDay, 5);
  EXPECT_EQ(g().rec.Empire('A').Morale, morale);
  EXPECT_EQ(ReadFileBytes(File("MESSAGES.CTF")).size(), kPlanetMessageSize) << "the one good message";
  EXPECT_FALSE(fs::exists(Inbound() / "007CTS$$.024"));
  EXPECT_FALSE(fs::exists(Inbound() / "007CTS$$.023"));
  EXPECT_TRUE(FilesOf(dir_ / "OUTBOUND").empty()) << "nothing answered";
}

TEST_F(PeerTest, AnAttackPartyComesHomeOnlyIfItWasSentAndOnlyOnce) {
  EmpireRecord& me = g().CurrentEmpire();
  me.Soldiers = 100;
  me.Commanders = 2;
  // Kingdom 3, its empire A, all 100 soldiers, Enter at the next two prompts, then yes. The empire
  // is left with 0 soldiers, which is where the steps below start.
  keys_.Remote("3\r" "A" "100\r" "\r" "\r" "Y");
  ASSERT_TRUE(SendSingleStrike(g(), View()));
  std::vector<AttackPartyRecord> out;
  ASSERT_TRUE(ReadSentParties(g(), out));
  ASSERT_EQ(out.size(), 1u) << "the strike waits for its result";
  // Kingdom 3 could not find the target: everyone comes home.
  AttackResultsBody result;
  // Taken from the queue as it was really sent, so the result matches the waiting party exactly.
  result.Party = Decoded<AttackPartyRecord>(Queue().at(0).Body);
  result.Outcome = 3;
  const std::string back = ReconEntry(3, "Ironhold", 500) + Entry("ATTACK_RESULTS", 2, EncodeRecord(result));
  // The same result in another file (a file the same as one taken is put aside whole).
  const std::string again = ReconEntry(3, "Ironhold", 501) + Entry("ATTACK_RESULTS", 2, EncodeRecord(result));
  AttackResultsBody inflated = result;
  inflated.Party.Entries[0].Soldiers = 5000;
  const std::string forged = ReconEntry(3, "Ironhold", 500) + Entry("ATTACK_RESULTS", 2, EncodeRecord(inflated));
  // The job's outcome is read from disk, so the strike's loss of 100 soldiers must be saved before
  // the first step.
  SaveGameFiles(g());

  struct Step {
    const char* what;
    const std::string& bytes;
    int32_t soldiers;
    bool refused;
  };
  // The order matters, as each step starts from what the last one left. The forged result claims
  // 5000 soldiers against 100 sent; its refusal must leave the party waiting, or the true result
  // after it would be refused as well. Soldiers go 0, 100, 100.
  const Step steps[] = {
      {"more came back than were sent", forged, 0, true},
      {"the result", back, 100, false},
      {"the same result again", again, 100, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    fs::remove(File("ERRORS.LOG"));
    Deliver("007CTS$$.024", s.bytes);
    ASSERT_TRUE(RunJob(RunPlanetaryJob));
    EXPECT_FALSE(fs::exists(Inbound() / "007CTS$$.024"));
    EXPECT_EQ(OnDisk().Soldiers, s.soldiers);
    EXPECT_EQ(Log().find("ATTACK_RESULTS from kingdom 3 refused: it answers no attack party this board sent") !=
                  std::string::npos,
              s.refused)
        << Log();
  }
  // `out` still holds the party from the first read, so this also relies on ReadSentParties
  // replacing the contents rather than adding to them.
  ASSERT_TRUE(ReadSentParties(g(), out));
  EXPECT_TRUE(out.empty());
}

TEST_F(PeerTest, AGroupStrikeThatLeavesWaitsForItsResult) {
  // Cut to the whole day, the departure already lies behind the 10:00 of the scripted clock, so
  // the strike is due.
  const AttackPartyRecord p = GroupStrikeOnKingdom3(kEntirePlanet, 0, std::trunc(g().Today), 10);
  WriteParties({p});
  ASSERT_TRUE(LaunchDueParties(g()));
  std::vector<AttackPartyRecord> out;
  ASSERT_TRUE(ReadSentParties(g(), out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(EncodeRecord(out[0]), EncodeRecord(p));
}

TEST_F(PeerTest, KingdomOneTakesNoNodeListFromAnotherBoard) {
  JoinPlanet(1);
  // Read after JoinPlanet, which writes the node list anew.
  const std::string ours = ReadFileBytes(File("CTNODES.DAT"));
  const std::string theirs = NodeListText({{1, "Usurper", "99/77"}, {2, "Beta Realm", "99/2"}});
  Deliver("CTNODES.DAT", theirs);
  // Called directly instead of through RunJob, so that the report and its problems can be
  // examined.
  PlanetaryReport report = ProcessInbound(g());
  ASSERT_EQ(report.Problems.size(), 1u);
  EXPECT_NE(report.Problems[0].find("kingdom 1 keeps the node list and takes none from another board"),
            std::string::npos)
      << report.Problems[0];
  EXPECT_EQ(ReadFileBytes(File("CTNODES.DAT")), ours);
  EXPECT_EQ(ReadFileBytes(Quarantined("CTNODES.DAT")), theirs);
}

}  // namespace
}  // namespace cts::test
