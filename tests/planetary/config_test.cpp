// The node list, this board's settings, PLANET.CTS and the netmail message.
#include <gtest/gtest.h>

#include "base/file.h"

#include "game/planetary/mail.h"
#include "game/planetary/planetary_jobs.h"
#include "game/session/program_entry.h"
#include "tests/planetary/planet_fixture.h"
#include "tests/support/scratch_dir.h"

namespace cts::test {
namespace {

// Settles which kingdom this board is, then tests what rests on that: the mail to other boards and
// the records kept of them. ParseNodeList fills the kingdom table first, DecideOwnKingdom looks up
// the board's name and address in it, and LoadPlanetaryConfig works from the two files on disk.
// The sending tests join the planet first and then compare the written bytes. PLANET.CTS has to be
// made by ResetPlanets before a record can be read or written. PlanData gives the settings in line
// order: free text, name, address, inbound directory, netmail directory, game number.
std::optional<std::string> PlanData(const std::string& name, const std::string& address,
                                    const std::string& inbound = "C:\\MAIL\\IN\\") {
  return "free text\r\n" + name + "\r\n" + address + "\r\n" + inbound + "\r\nC:\\MAIL\\NET\\\r\n7\r\n";
}

TEST(NodeListTest, TheHigherNumberOfTwoWithOneAddressIsThisBoard) {
  PlanetaryState s;
  // Kingdoms 4 and 11 both fit the name and address, and 11 is chosen; 7 fits neither.
  ASSERT_TRUE(ParseNodeList(NodeListText({{4, "Twin", "10/20"}, {11, "Twin", "10/20"}, {7, "Other", "10/21"}}),
                            s.Kingdoms));
  EXPECT_EQ(DecideOwnKingdom(PlanData("Twin", "10/20"), s).PlanetaryPlay, 1);
  EXPECT_EQ(s.Settings.OwnKingdom, 11);
}

TEST(NodeListTest, TheBoardsNameMustBeginWithTheListedName) {
  struct Case {
    const char* name;
    bool joins;
  };
  // Further words after the listed name are accepted, but a name shorter than the listed one is
  // not, and case counts. Without a match OwnKingdom stays 0, which is no kingdom's number.
  const Case cases[] = {
      {"Iron Crown", true},
      {"Iron Crown of the East", true},
      {"Iron", false},
      {"iron crown", false},
  };
  for (const Case& c : cases) {
    PlanetaryState s;
    ASSERT_TRUE(ParseNodeList(NodeListText({{3, "Iron Crown", "1/2"}}), s.Kingdoms));
    EXPECT_EQ(DecideOwnKingdom(PlanData(c.name, "1/2"), s).PlanetaryPlay, c.joins ? 1 : 0) << c.name;
    EXPECT_EQ(s.Settings.OwnKingdom, c.joins ? 3 : 0) << c.name;
  }
}

TEST(NodeListTest, OneTrailingSeparatorIsTakenOffTheDirectories) {
  PlanetaryState s;
  ASSERT_TRUE(ParseNodeList(NodeListText({{3, "K", "1/2"}}), s.Kingdoms));
  DecideOwnKingdom(PlanData("K", "1/2"), s);
  EXPECT_EQ(s.Settings.Inbound, "C:\\MAIL\\IN");
  EXPECT_EQ(s.Settings.Netmail, "C:\\MAIL\\NET");
  // The same state is used again, so the second call has to replace the directories of the first.
  // A slash is taken off just as a backslash is.
  DecideOwnKingdom(PlanData("K", "1/2", "/srv/ftn/in/"), s);
  EXPECT_EQ(s.Settings.Inbound, "/srv/ftn/in");
  EXPECT_EQ(s.Settings.GameNumber, 7);
}

TEST(NodeListTest, EntriesOutsideOneToFiftyAreReadOverAndTheRestKept) {
  KingdomTable t;
  // 0 and 51 lie just outside the table. Their entries do not fail the parse, but all their lines
  // must still be read, or the entry for 50 that follows would be taken from the wrong lines.
  ASSERT_TRUE(ParseNodeList(NodeListText({{0, "Zero", "1/1"}, {5, "Five", "1/5"}, {51, "Big", "1/51"},
                                          {50, "Last", "2/50"}}),
                            t));
  EXPECT_TRUE(t[5].Listed);
  EXPECT_EQ(t[5].Name, "Five");
  EXPECT_EQ(t[5].Net, 1);
  EXPECT_EQ(t[5].Node, 5);
  EXPECT_TRUE(t[50].Listed);
  EXPECT_EQ(FormatAddress(t[50]), "2/50");
  int listed = 0;
  for (int k = 1; k <= kKingdomCount; ++k) listed += t[k].Listed ? 1 : 0;
  EXPECT_EQ(listed, 2);
}

TEST(NodeListTest, FieldsAreCutToTheirWidthsAndABadAddressPartIsZero) {
  KingdomTable t;
  // "x" is no number, so the net becomes 0 while the node after the slash is still read as 12. The
  // 40, 30 and 3 characters are cut to 30, 20 and 2. Lines end in a bare line feed here and in a
  // carriage return and line feed below; both are read.
  ASSERT_TRUE(ParseNodeList("8\n" + std::string(40, 'N') + "\nx/12\n" + std::string(30, 'C') + "\nILL\n\n-\n", t));
  EXPECT_EQ(t[8].Name.size(), 30u);
  EXPECT_EQ(t[8].City.size(), 20u);
  EXPECT_EQ(t[8].Region, "IL");
  EXPECT_EQ(t[8].Net, 0);
  EXPECT_EQ(t[8].Node, 12);
  // lines missing at the end read as empty
  ASSERT_TRUE(ParseNodeList("9\r\nShort\r\n3/4\r\n", t));
  EXPECT_EQ(t[9].Name, "Short");
  EXPECT_EQ(t[9].Country, "");
}

TEST_F(PlanetTest, AMalformedNodeListStopsTheStartWithItsMessage) {
  // The first entry is good and matches PLANDATA.BBS, so it is the "two" in place of a number that
  // stops the load.
  WriteFileBytes(File("CTNODES.DAT"), NodeListText({{2, "Fine", "1/2"}}) + "two\r\nBad\r\n1/3\r\n");
  WriteFileBytes(File("PLANDATA.BBS"), *PlanData("Fine", "1/2"));
  PlanetaryStatus stop = LoadPlanetaryConfig(g());
  EXPECT_EQ(stop.ExitCode, 0);
  EXPECT_EQ(stop.Message, "INVALID NODELIST!  CTS will not function properly!");
  EXPECT_EQ(g().rec.Data.PlanetaryPlay, 0);
}

TEST(NodeListTest, AGameNumberThatIsNotANumberEndsWithItsRunTimeError) {
  // "1000" is a number and still ends like the word does, so a value that is too large counts as
  // bad too.
  for (const char* game : {"seven", "1000"}) {
    PlanetaryState s;
    ASSERT_TRUE(ParseNodeList(NodeListText({{3, "K", "1/2"}}), s.Kingdoms));
    PlanDataOutcome o = DecideOwnKingdom("x\r\nK\r\n1/2\r\nIN\r\nNET\r\n" + std::string(game) + "\r\n", s);
    EXPECT_EQ(o.Outcome.ExitCode, 106) << game;
    EXPECT_EQ(o.PlanetaryPlay, 0) << game;
  }
}

TEST_F(PlanetTest, WithoutTheTwoFilesThereIsNoPlanetaryPlay) {
  // A flag left at 1 by an earlier run has to be cleared once the files are gone. Missing files
  // give a good status, and the node list alone is not enough to turn play on.
  g().rec.Data.PlanetaryPlay = 1;
  EXPECT_TRUE(LoadPlanetaryConfig(g()));
  EXPECT_EQ(g().rec.Data.PlanetaryPlay, 0);
  EXPECT_FALSE(PlanetaryActive(g()));
  WriteFileBytes(File("CTNODES.DAT"), NodeListText({{2, "Fine", "1/2"}}));
  EXPECT_TRUE(LoadPlanetaryConfig(g()));
  EXPECT_FALSE(PlanetaryActive(g()));
  WriteFileBytes(File("PLANDATA.BBS"), *PlanData("Fine", "1/2"));
  EXPECT_TRUE(LoadPlanetaryConfig(g()));
  EXPECT_TRUE(PlanetaryActive(g()));
}

TEST(NetmailTest, TheNextMessageNumber) {
  struct Case {
    std::vector<std::string> files;
    int next;
  };
  // The result is one above the highest number found, or 2 when no numbered message is there.
  // Names count if they are a plain number with the extension in either case, and they compare by
  // value: 12 beats 3, giving 13.
  const Case cases[] = {
      {{}, 2},
      {{"1.MSG", "7.MSG"}, 8},
      {{"LASTREAD.MSG"}, 2},
      {{"3.msg", "12.MSG", "40.TXT", "x9.MSG"}, 13},
  };
  for (const Case& c : cases) {
    ScratchDir d("cts_msgno");
    for (const auto& f : c.files) WriteFileBytes(d / f, "x");
    EXPECT_EQ(NextMessageNumber(d.Path()), c.next) << testing::PrintToString(c.files);
  }
}

TEST_F(PlanetTest, TheNetmailMessageForAFixedClock) {
  JoinPlanet(2);
  clock_.Set({2026, 3, 5, 4, 9, 7, 3, 0});
  const fs::path file = dir_ / "OUTBOUND" / "007CTS$$.034";
  SendOutcome sent = SendFileByNetmail(g(), file, 3);
  ASSERT_TRUE(sent.Sent) << sent.Refusal;
  EXPECT_EQ(sent.Written, Netmail() / "2.msg");

  std::string expected;
  // Text fields have a fixed width and are filled up with zero bytes. resize would also cut a
  // longer text, so the test's path has to fit its 72 bytes.
  auto padded = [&](std::string_view text, size_t n) {
    std::string s(text);
    s.resize(n, '\0');
    expected += s;
  };
  // Words are stored low byte first: 403 is 0x0193 and is written as 93 01.
  auto word = [&](int v) {
    expected += static_cast<char>(v & 0xFF);
    expected += static_cast<char>(v >> 8);
  };
  padded("CTS System", 36);
  padded("CTS System", 36);
  padded(fs::absolute(file).string(), 72);
  padded("05 Mar 26  09:07:03", 20);
  word(0);    // times read
  word(3);    // destination node
  word(2);    // origin node
  word(0);    // cost
  word(99);   // origin net
  word(99);   // destination net
  padded("", 8);
  word(0);    // reply to
  // In the order named, the flags are 1 + 2 + 16 + 128 + 256 = 403.
  word(403);  // private, crash, file attached, kill after sending, local
  word(0);
  expected += "\r\n";
  EXPECT_EQ(ReadFileBytes(sent.Written), expected);
}

TEST_F(PlanetTest, APathTooLongForTheSubjectIsRefusedNotCut) {
  JoinPlanet(2);
  // The directory name alone has 80 characters, while the 72-byte subject holds 71 and a closing
  // zero. A cut path would point the mailer to a wrong file, so nothing is written at all.
  const fs::path file = dir_ / std::string(80, 'd') / "007CTS$$.034";
  SendOutcome sent = SendFileByNetmail(g(), file, 3);
  EXPECT_FALSE(sent.Sent);
  EXPECT_NE(sent.Refusal.find("longer than the 71 characters"), std::string::npos) << sent.Refusal;
  EXPECT_NE(sent.Refusal.find("line 7 of PLANDATA.BBS"), std::string::npos) << sent.Refusal;
  EXPECT_TRUE(FilesOf(Netmail()).empty());
}

TEST_F(PlanetTest, AFlowFileNamesEachFileOnceAndWaitsForTheMailersBusyFlag) {
  const fs::path out = dir_ / "mail" / "outbound";
  fs::create_directories(out);
  JoinPlanet(2, 7, out.string() + "/");
  const fs::path file = dir_ / "CTNODES.DAT";
  ASSERT_TRUE(AppendToFlowFile(g(), file, 12).Sent);
  ASSERT_TRUE(AppendToFlowFile(g(), file, 12).Sent);
  // The file name is the net and node in hexadecimal, four digits each: 99 is 0063 and 12 is 000c.
  // The second call finds the path already listed and adds no line.
  EXPECT_EQ(ReadFileBytes(out / "0063000c.clo"), fs::absolute(file).string() + "\n");

  WriteFileBytes(out / "00630003.bsy", "");  // the mailer is in a session with 99/3
  // The call waits a while on the test's clock for the flag to go, then gives up without making
  // the flow file, since the mailer may be using it.
  SendOutcome busy = AppendToFlowFile(g(), file, 3);
  EXPECT_FALSE(busy.Sent);
  EXPECT_NE(busy.Refusal.find("busy flag"), std::string::npos);
  EXPECT_FALSE(fs::exists(out / "00630003.clo"));
  EXPECT_GT(clock_.SleptMs(), 0);
  EXPECT_TRUE(fs::exists(out / "00630003.bsy")) << "the mailer's flag is left alone";
}

TEST_F(PlanetTest, TheMailerAloneIsGivenCopiesSoAReplacedFileIsNotLost) {
  const fs::path out = dir_ / "mail" / "outbound";
  fs::create_directories(out);
  JoinPlanet(2, 7, out.string());
  fs::create_directories(dir_ / "OUTBOUND");
  const fs::path file = dir_ / "OUTBOUND" / "007CTS$$.124";
  WriteFileBytes(file, "morning");
  // Each send puts its own copy in a new numbered directory. If the flow file listed the original
  // path, the morning's contents would be gone by the time the mailer called.
  ASSERT_TRUE(SendFileToKingdom(g(), file, 12).Sent);
  WriteFileBytes(file, "evening");  // the same day's file, replaced before the mailer called
  ASSERT_TRUE(SendFileToKingdom(g(), file, 12).Sent);
  const fs::path one = dir_ / "OUTBOUND" / "SPOOL" / "1" / "007CTS$$.124";
  const fs::path two = dir_ / "OUTBOUND" / "SPOOL" / "2" / "007CTS$$.124";
  EXPECT_EQ(ReadFileBytes(one), "morning");
  EXPECT_EQ(ReadFileBytes(two), "evening");
  EXPECT_EQ(ReadFileBytes(out / "0063000c.clo"), "^" + one.string() + "\n^" + two.string() + "\n")
      << "the mailer deletes each copy once it is sent";
  EXPECT_TRUE(FilesOf(Netmail()).empty()) << "no netmail in this way";

  fs::remove(one);  // sent
  // Removes the numbered directory that the sent copy left empty and must keep the one whose file
  // still waits.
  TidySpool(g());
  EXPECT_FALSE(fs::exists(one.parent_path()));
  EXPECT_TRUE(fs::exists(two));
}

TEST_F(PlanetTest, AfterPSetupEveryKingdomHasAnEmptyRecord) {
  EXPECT_TRUE(ResetPlanets(g()));
  // 50 kingdoms of 1348 bytes each, 67400 in all.
  EXPECT_EQ(fs::file_size(File("PLANET.CTS")), 50u * 1348u);
  PlanetRecord r = Planet(7);
  EXPECT_EQ(r.Kingdom, 7);
  EXPECT_EQ(r.HaveRecon, 0);
  EXPECT_EQ(r.EmpireName(0), "");
  // An empty record is not all zero bytes: the name cells hold '*' as filler, yet the name above
  // reads as empty.
  EXPECT_EQ(r.EmpireNameCells[24][30], '*');
  EXPECT_EQ(r.Ids[3], 0);
}

TEST_F(PlanetTest, PSetupJobLoadsTheGameFilesAndSaysWhatItDoes) {
  EXPECT_PROGRAM_EXIT(RunJob(RunPlanetSetupJob), 0);  // no game files yet
  EXPECT_FALSE(fs::exists(File("PLANET.CTS")));
  SaveGameFiles(g());
  // Discards the output so far, so that the check below sees just what this job prints.
  Sent();
  EXPECT_TRUE(RunJob(RunPlanetSetupJob));
  EXPECT_NE(Sent().find("Re-Initing Planetary Combat Data Files..."), std::string::npos);
  EXPECT_TRUE(fs::exists(File("PLANET.CTS")));
}

TEST_F(PlanetTest, APlanetFileThatCannotBeWrittenEndsTheJobWithItsRunTimeError) {
  SaveGameFiles(g());
  fs::create_directory(File("PLANET.CTS"));  // in the way of the new file
  g().args = {"P_SETUP"};
  // Set in the catch block, because without an exception the checks there would be skipped and the
  // test would pass unnoticed.
  bool ended = false;
  try {
    DispatchCommandLine(g());
  } catch (const ProgramExit& e) {
    ended = true;
    EXPECT_EQ(e.code, 5);
    EXPECT_NE(e.fault.find("PLANET.CTS could not be written"), std::string::npos) << e.fault;
  }
  EXPECT_TRUE(ended);
}

TEST_F(PlanetTest, WritingARecordChangesOnlyItsPlace) {
  ASSERT_TRUE(ResetPlanets(g()));
  const std::string before = ReadFileBytes(File("PLANET.CTS"));
  ASSERT_TRUE(WritePlanet(g(), ReconOf(4, "Far Away", 900)));
  const std::string after = ReadFileBytes(File("PLANET.CTS"));
  ASSERT_EQ(after.size(), before.size());
  // Kingdom 4 is the fourth record, at 3 * 1348 = 4044 up to 5391. The bytes before and after it
  // must stay as they were.
  EXPECT_EQ(after.substr(0, 3 * 1348), before.substr(0, 3 * 1348));
  EXPECT_EQ(after.substr(4 * 1348), before.substr(4 * 1348));
  EXPECT_EQ(Planet(4).EmpireName(0), "Far Away");
  EXPECT_FALSE(fs::exists(ScratchPath(File("PLANET.CTS"))));

  // Reading and writing a single record both need the file to be there and give the same message
  // when it is gone.
  fs::remove(File("PLANET.CTS"));
  PlanetRecord r;
  PlanetaryStatus stop = ReadPlanet(g(), 4, r);
  EXPECT_EQ(stop.ExitCode, 0);
  EXPECT_EQ(stop.Message, "ERROR:  PLANET.CTS missing.");
  EXPECT_EQ(WritePlanet(g(), ReconOf(4, "Far Away", 900)).Message, "ERROR:  PLANET.CTS missing.");
  EXPECT_FALSE(fs::exists(File("PLANET.CTS"))) << "not made by a write";
}

}  // namespace
}  // namespace cts::test
