// Treaties: the records of TREATY.CT, the treaty menu, the answers at the
// addressee's next visit, the relations list and the maintenance's upkeep.
#include <gtest/gtest.h>

#include "base/file.h"

#include "game/files/game_files.h"
#include "game/session/maintenance.h"
#include "game/screens/status.h"
#include "tests/diplomacy/diplo_fixture.h"
#include "tests/support/divider.h"

namespace cts::diplo_test {
namespace {

using econ_test::Count;
using Treaty = DiploTest;

using test::Divider;

const std::string kTargetPrompt = "Choose a Target [A-Y,?=List RETURN to Abort] ";

// The menu text in full, since the tests compare everything sent. RunTreatyMenu sends it again
// after each choice, so n choices before the closing 0 give n + 1 copies.
std::string TreatyMenu() {
  return "\r\n*Treaty Menu*\r\n" + Divider(30) +
         "(1) Peace Treaty\r\n(2) Trade Agreement\r\n(3) Defense Agreement\r\n"
         "(4) Protective Alliance\r\n(5) Soldier Alliance\r\n(6) Tank Defense Plan\r\n"
         "(7) Full Defense Alliance\r\n(8) Break Pact Formally\r\n(9) View Treaties\r\n"
         "(0) Done\r\n" +
         Divider(30) + "Your choice? ";
}

TEST(TreatyRecords, FourteenBytesInFileOrderAndAnEmptyRecord) {
  const TreatyRecord r{0x01020304, 5, 'A', 'B', kTreatyFormalBreak};
  // Numbers go low byte first: 0x01020304 becomes 4, 3, 2, 1. The two ids take eight bytes, the
  // letters one each, and the code for a formal break, 8, leads the last four.
  EXPECT_EQ(EncodeRecord(r), (std::vector<uint8_t>{4, 3, 2, 1, 5, 0, 0, 0, 'A', 'B', 8, 0, 0, 0}));
  TreatyRecord empty = r;
  EmptyTreaty(empty);
  // An emptied record is not all zero bytes: both letters become spaces (32). It still takes 14
  // bytes, so the records behind it keep their places.
  EXPECT_EQ(EncodeRecord(empty), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 32, 32, 0, 0, 0, 0}));
  // A torn record at the end of the file is no record.
  std::vector<uint8_t> file = EncodeTreatyFile({r, empty});
  // Two records are 28 bytes; with 5 more the file has 33, which is two whole records and a rest
  // too short for a third.
  file.resize(file.size() + 5, 0xFF);
  EXPECT_EQ(DecodeTreatyFile(file), (std::vector<TreatyRecord>{r, empty}));
}

TEST_F(Treaty, AProposalShowsItsHelpOnceAndIsFiledWithoutChangingTheRelations) {
  // A help section runs from its ^ heading to the ^END line. Neither marker may reach the caller,
  // so just "Peace" is expected below.
  WriteBytes("CTTREATY.HLP", {'^', 'P', 'E', 'A', 'C', 'E', 'T', 'R', 'E', 'A', 'T', 'Y', '\r',
                              '\n', 'P', 'e', 'a', 'c', 'e', '\r', '\n', '^', 'E', 'N', 'D', '\r', '\n'});
  // Twice 1 for the peace treaty and B for the target, then 0 to leave.
  keys.Push("1B1B0");
  RunTreatyMenu(g);
  const std::string proposal = "Peace Treaty\r\n";
  // The line "Peace" comes after the first choice and not after the second, because the first
  // showing sets TreatyHelpSeen[0].
  EXPECT_EQ(Sent(), TreatyMenu() + proposal + "Peace\r\n" + kTargetPrompt + "Bravo\r\n" +
                        "Peace Treaty proposed to Bravo\r\n" + TreatyMenu() + proposal +
                        kTargetPrompt + "Bravo\r\n" + "Peace Treaty proposed to Bravo\r\n" +
                        TreatyMenu() + "Done\r\n");
  EXPECT_EQ(Me().TreatyHelpSeen[0], 1);
  const TreatyRecord filed = Proposal(1, 'A', 2, 'B', RelationPeaceTreaty);
  // The same proposal made twice is filed twice; duplicates are not merged. The relations stay at
  // none until the addressee answers.
  EXPECT_EQ(Treaties(), (std::vector<TreatyRecord>{filed, filed}));
  EXPECT_EQ(Rel('A', 'B'), RelationNone);
  EXPECT_EQ(Rel('B', 'A'), RelationNone);
}

TEST_F(Treaty, AnAnswerSetsBothCodesAndReportsToTheSenderWithTheSave) {
  struct Case {
    char Key;
    int16_t Relation;
    // The literals are split after \x0B where "Bravo" follows: B is a hex digit and would
    // otherwise be read as part of the escape.
    const char* Report;
  };
  // Both cases start from a peace treaty. Yes must replace it with the trade agreement, and No
  // must leave it as it was, not reset it to none.
  for (const Case& c :
       {Case{'Y', RelationTradeAgreement,
             "\x0B" "Bravo\x07 accepted your \x0BTrade Agreement\x07 proposal."},
        Case{'N', RelationPeaceTreaty,
             "\x0B" "Bravo\x07 rejected your \x0BTrade Agreement\x07 proposal."}}) {
    // The list of reports is compared whole, so the report of the first case must be gone before
    // the second runs.
    std::filesystem::remove(File("REPORTS.CT"));
    SetRel('A', 'B', RelationPeaceTreaty);
    WriteTreaties({Proposal(1, 'A', 2, 'B', RelationTradeAgreement)});
    g.CurrentLetter = 'B';
    keys.Push(std::string(1, c.Key));
    HandleTreatyMail(g);
    EXPECT_EQ(Sent(), std::string("Avalon proposes a Trade Agreement.  Accept? (Y/n) ") +
                          (c.Key == 'Y' ? "Yes" : "No") + "\r\n");
    EXPECT_EQ(Rel('A', 'B'), c.Relation);
    EXPECT_EQ(Rel('B', 'A'), c.Relation);
    // The answer is on disk at once, with the relations it keeps and its report.
    EXPECT_TRUE(g.Pending.Empty());
    // The answered record is emptied in its place, not cut out, so the file still holds one
    // record.
    EXPECT_EQ(Treaties(), (std::vector<TreatyRecord>{TreatyRecord{}}));
    EXPECT_EQ(Reports(), (std::vector<std::pair<int32_t, std::string>>{{1, c.Report}}));
    EmpireTable saved;
    // The relation is read back from the file, not from the game in memory, to show that it was
    // saved along with the treaty and the report.
    ASSERT_TRUE(DecodeEmpireTable(ReadBytes("EMPIRES.CT"), saved));
    EXPECT_EQ(saved[LetterSlot('A')].Relation[LetterSlot('B')], c.Relation);
    // Another save must not write the answer again: a report still waiting would now stand in the
    // file twice.
    SaveGameFiles(g);
    EXPECT_EQ(Treaties(), (std::vector<TreatyRecord>{TreatyRecord{}}));
    EXPECT_EQ(Reports(), (std::vector<std::pair<int32_t, std::string>>{{1, c.Report}}));
  }
}

TEST_F(Treaty, ATradeAgreementOverAPeaceTreatyEndsItsProtection) {
  SetRel('A', 'B', RelationPeaceTreaty);
  g.CurrentLetter = 'B';
  // A is refused as a target because of the peace treaty; Return then ends the choice.
  keys.Push("A\r");
  ChooseTarget(g, true, 'N');
  EXPECT_EQ(Count(Sent(), "You have a Peace Treaty with that\r\n"), 1);

  WriteTreaties({Proposal(1, 'A', 2, 'B', RelationTradeAgreement)});
  keys.Push("Y");
  HandleTreatyMail(g);
  keys.Push("AN\r");  // Avalon as a target: a double-cross now, refused
  EXPECT_EQ(ChooseTarget(g, true, 'N'), '\r');
  const std::string out = Sent();
  // Sent gives what came since its last call, so the refusal from the first choice is not counted
  // here.
  EXPECT_EQ(Count(out, "Peace Treaty with that"), 0);
  EXPECT_EQ(Count(out, "Are you sure you wish to\r\ndouble-cross your ally?"), 1);
  EXPECT_EQ(Rel('B', 'A'), RelationTradeAgreement);
}

TEST_F(Treaty, BreakingWhereThereIsNoTreatyIsRefusedBeforeAnythingIsFiled) {
  keys.Push("8B0");
  RunTreatyMenu(g);
  const std::string out = Sent();
  EXPECT_NE(out.find("Break Pact Formally\r\n" + kTargetPrompt +
                     "Bravo\r\nBut you don't have a treaty with that empire!\r\n"),
            std::string::npos)
      << out;
  // The relation is checked before filing, so not even an empty treaty file is made.
  EXPECT_FALSE(Exists("TREATY.CT"));
}

TEST_F(Treaty, TheBreakTakesEffectAtTheOtherOwnersNextVisit) {
  SetRel('A', 'B', RelationDefenseAgreement);
  keys.Push("8B0");
  RunTreatyMenu(g);
  EXPECT_NE(Sent().find("Message sent to Bravo\r\n"), std::string::npos);
  // A break travels as a treaty record with its own code. Both relations stand until Bravo has
  // read it.
  EXPECT_EQ(Treaties(), (std::vector<TreatyRecord>{Proposal(1, 'A', 2, 'B', kTreatyFormalBreak)}));
  EXPECT_EQ(Rel('A', 'B'), RelationDefenseAgreement);
  EXPECT_EQ(Rel('B', 'A'), RelationDefenseAgreement);

  g.CurrentLetter = 'B';
  // No key is pushed here: a break is announced, not put as a question.
  HandleTreatyMail(g);
  EXPECT_EQ(Sent(), "Avalon formally broke all relations with you.\r\n");
  EXPECT_EQ(Rel('A', 'B'), RelationNone);
  EXPECT_EQ(Rel('B', 'A'), RelationNone);
  SaveGameFiles(g);
  EXPECT_EQ(Reports(), (std::vector<std::pair<int32_t, std::string>>{
                           {1, "Your treaty with \x0B" "Bravo\x07 has been broken."}}));
}

TEST_F(Treaty, AProposalIsPutOnceThoughPlayGameComesAgainBeforeTheSave) {
  WriteTreaties({Proposal(3, 'C', 1, 'A', RelationSoldierAlliance),
                 Proposal(2, 'B', 3, 'C', RelationPeaceTreaty)});  // not ours
  // One key for two calls: the second call must find nothing left to ask.
  keys.Push("Y");
  HandleTreatyMail(g);
  HandleTreatyMail(g);
  EXPECT_EQ(Count(Sent(), "Accept?"), 1);
  EXPECT_EQ(Rel('C', 'A'), RelationSoldierAlliance);
  SaveGameFiles(g);
  // The record between Bravo and Cairn keeps its content and its place, as Avalon is not its
  // addressee.
  EXPECT_EQ(Treaties(), (std::vector<TreatyRecord>{TreatyRecord{},
                                                   Proposal(2, 'B', 3, 'C', RelationPeaceTreaty)}));
}

TEST_F(Treaty, AProposalToAnEmpireRemovedBeforeItsOwnerReturnsIsNeverAnsweredAndDropped) {
  const TreatyRecord to_bravo = Proposal(1, 'A', 2, 'B', RelationTradeAgreement);
  const TreatyRecord to_cairn = Proposal(1, 'A', 3, 'C', RelationPeaceTreaty);
  const TreatyRecord from_bravo = Proposal(2, 'B', 3, 'C', RelationFullDefenseAlliance);
  WriteTreaties({to_bravo, from_bravo, to_cairn});
  SetRel('A', 'B', RelationTradeAgreement);
  SetRel('C', 'B', RelationSoldierAlliance);
  E('B').LastPlayDay = g.Today - 30;  // stayed away: the maintenance removes Bravo
  RemoveInactiveEmpires(g);
  SaveGameFiles(g);  // the maintenance's commit
  EXPECT_EQ(E('B').EmpireId, -1);
  EXPECT_EQ(Rel('A', 'B'), RelationNone);
  EXPECT_EQ(Rel('C', 'B'), RelationNone);
  // Bravo's own proposal is voided; the one to Bravo can never be answered.
  EXPECT_EQ(Treaties(), (std::vector<TreatyRecord>{to_bravo, TreatyRecord{}, to_cairn}));

  // The new empire has the letter B but id 9, while the old proposal names id 2. The letter alone
  // must not be enough to deliver it.
  NewEmpire('B', 9, "Bolt").Year = 0;  // a new empire in the freed slot
  g.CurrentLetter = 'B';
  HandleTreatyMail(g);
  EXPECT_EQ(Sent(), "");
  SaveGameFiles(g);
  EXPECT_EQ(Treaties(), (std::vector<TreatyRecord>{to_bravo, TreatyRecord{}, to_cairn}));

  // Compacting drops the emptied record and the one whose addressee, id 2, no longer exists. The
  // proposal to Cairn stays, since both its empires are still there.
  CompactTreaties(g);
  SaveGameFiles(g);
  EXPECT_EQ(Treaties(), (std::vector<TreatyRecord>{to_cairn}));
  // The scratch copy of the treaty file must not be left behind after the save.
  EXPECT_FALSE(std::filesystem::exists(ScratchPath(File("TREATY.CT"))));
}

TEST_F(Treaty, TheRelationsOfAnotherEmpireListEveryOtherFoundedEmpire) {
  SetRel('B', 'A', RelationProtectiveAlliance);
  SetRel('B', 'C', RelationPeaceTreaty);
  NewEmpire('E', 5, "Eyrie");
  E('D').EmpireId = -1;  // never founded
  // Bravo's relations are listed, so Bravo has no row of its own. Eyrie appears although its
  // relation is none, while Dunmore's slot, with id -1, is passed over.
  ShowRelations(g, 'B');
  const auto row = [](char letter, std::string name, const std::string& relation) {
    name.resize(40, ' ');
    return std::string("[") + letter + "]  " + name + relation + "\r\n";
  };
  EXPECT_EQ(Sent(), "\r\n-*Relations*-\r\n\r\n"
                    "Id   Empire Name                          Relations\r\n" +
                        Divider(75) + row('A', "Avalon", "Protective Alliance") +
                        row('C', "Cairn", "Peace Treaty") + row('E', "Eyrie", "None") + Divider(75));
}

TEST_F(Treaty, TheTargetChoiceListsTheOwnRelations) {
  SetRel('A', 'C', RelationTankDefensePlan);
  // The question mark shows the list and returns to the prompt; Return then leaves it.
  keys.Push("?\r");
  ChooseTarget(g, false, 'R');
  const std::string out = Sent();
  EXPECT_NE(out.find("-*Relations*-"), std::string::npos);
  EXPECT_NE(out.find("[C]  Cairn"), std::string::npos);
  EXPECT_NE(out.find("Tank Defense Plan\r\n"), std::string::npos);
  EXPECT_EQ(out.find("[A]"), std::string::npos);
}

}  // namespace
}  // namespace cts::diplo_test
