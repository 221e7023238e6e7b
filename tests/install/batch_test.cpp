/*
 * Checks the texts that hook a game into a bulletin board, first as plain strings and then as
 * files on disk. An InstallerState and a BatchEnvironment go in; DOS batch lines or a shell script
 * come out and are compared as text. The later tests share a fixture that points the state at a
 * scratch directory. They queue the keys first, because a writer reads them while it runs, and
 * then look at the result, the files and the screen.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/file.h"
#include "install/batch.h"
#include "install/installer.h"
#include "install/state.h"
#include "kit_test_support.h"
#include "setup_qh_text.h"
#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"

namespace cts::install {
namespace {

namespace fs = std::filesystem;
using kit::testing::Rig;
using kit::testing::ScreenOf;

const DropLayout kDoorSys = {10, 0, 20, 0, 21, 2, 1, 19};

// Base state that the tests copy and change field by field. LockedBaud and the score paths keep
// their defaults, and TelegardExample shows what that means: no QHLOCK line and no copy lines.
InstallerState TelegardDos() {
  InstallerState s;
  s.GameCode = "CTS";
  s.BbsType = 15;
  s.DropFileName = "DOOR.SYS";
  s.DropFileLayout = kDoorSys;
  s.GameDir = "C:\\DOORS\\CTS\\";
  s.BbsDir = "C:\\TG\\";
  return s;
}

// The first field is the 4DOS flag, the second the DOS version times a hundred, so 500 lies well
// above the 330 tested below.
const BatchEnvironment kDos5{false, 500};
const BatchEnvironment kFourDos{true, 500};

TEST(ChangeDirLines, DriveAndDirectoryForms) {
  struct Case {
    const char* dir;
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      {"C:\\DOORS\\CTS\\", {"C:", "CD \\DOORS\\CTS"}},
      {"C:/DOORS/CTS/", {"C:", "CD /DOORS/CTS"}},
      {"C:\\", {"C:", "CD \\"}},                 // the root stays as it is
      {"D:\\TG", {"D:", "CD \\TG"}},
      {"\\TG\\", {"CD \\TG"}},                   // no drive
      {"/home/sysop/bbs/", {"CD /home/sysop/bbs"}},
      {"/", {"CD /"}},
      {"/a/", {"CD /a/"}},                       // three characters: kept whole
  };
  for (const auto& c : cases) EXPECT_EQ(ChangeDirLines(c.dir, kDos5), c.expect) << c.dir;
  EXPECT_EQ(ChangeDirLines("C:\\DOORS\\CTS\\", kFourDos),
            std::vector<std::string>{"CDD C:\\DOORS\\CTS\\"});
}

TEST(BatchText, TelegardExample) {
  EXPECT_EQ(ConverterBatchText(TelegardDos(), kDos5, "QHDOOR"),
            "@Echo Off\nC:\nCD \\DOORS\\CTS\nQHDOOR\nCTS %1\nC:\nCD \\TG\n");
  EXPECT_EQ(SetupQhText(TelegardDos()), testing::DoorSysSetupQh("C:\\TG\\DOOR.SYS"));
}

// One state runs through the checks, so each sees what the earlier ones left. The score files are
// copied after the game and before the directory changes back, as their source names carry no
// path.
TEST(BatchText, LockedRateScoreFilesFourDosAndOldDos) {
  InstallerState s = TelegardDos();
  s.LockedBaud = 19200;
  EXPECT_EQ(ConverterBatchText(s, kDos5, "QHDOOR"),
            "@Echo Off\nC:\nCD \\DOORS\\CTS\nQHDOOR\nQHLOCK 19200\nCTS %1\nC:\nCD \\TG\n");
  s.LockedBaud = 0;
  s.AnsiScorePath = "C:\\TG\\DISPLAY\\CTSCORES.ANS";
  s.TextScorePath = "C:\\TG\\TEXT\\CTSCORES.TXT";
  // PUSHD and POPD bring 4DOS back to where the caller was, so no CD to BbsDir is needed, and %&
  // passes on the rest of the command line instead of %1 alone.
  EXPECT_EQ(ConverterBatchText(s, kFourDos, "QHDOOR"),
            "@Echo Off\nPUSHD\nCDD C:\\DOORS\\CTS\\\nQHDOOR\nCTS %&\n"
            "Copy CTSCORES.ANS C:\\TG\\DISPLAY\\CTSCORES.ANS\n"
            "COPY CTSCORES.TXT C:\\TG\\TEXT\\CTSCORES.TXT\nPOPD\n");
  s.AnsiScorePath.clear();
  // Version 320 loses the @, which DOS before 3.30 does not know. The empty ANSI path drops just
  // its own copy line.
  EXPECT_EQ(ConverterBatchText(s, BatchEnvironment{false, 320}, "QHDOOR"),
            "Echo Off\nREM Get a newer DOS!\nC:\nCD \\DOORS\\CTS\nQHDOOR\nCTS %1\n"
            "COPY CTSCORES.TXT C:\\TG\\TEXT\\CTSCORES.TXT\nC:\nCD \\TG\n");
  EXPECT_EQ(ConverterBatchText(s, BatchEnvironment{false, 330}, "QHDOOR").substr(0, 10),
            "@Echo Off\n");
}

// The same steps for a board on Linux; the directories are quoted for the
// shell whatever they hold.
TEST(ShellScriptText, ConverterAndSearchlightScripts) {
  InstallerState s = TelegardDos();
  s.GameDir = "/srv/doors/cts/";
  s.BbsDir = "/srv/bbs/";
  // A failed cd has to end the script, or converter and game would run in the wrong directory. The
  // game's status is saved at once because the next command overwrites $?.
  EXPECT_EQ(ConverterScriptText(s, "QHDOOR"),
            "#!/bin/sh\n# CTS for one caller: the steps of CTS.BAT for a board on Linux.\n"
            "cd '/srv/doors/cts/' || exit 1\n./QHDOOR\n./CTS \"$@\"\nstatus=$?\n"
            "cd '/srv/bbs/'\nexit $status\n");
  s.LockedBaud = 19200;
  // A single quote cannot stand inside a single-quoted shell word, so it becomes '\'': close,
  // escaped quote, open again. The $(here) needs no more, as single quotes keep the shell from
  // running it.
  s.GameDir = "/srv/it's $(here)/";
  s.AnsiScorePath = "/srv/bbs/text/cts.ans";
  s.TextScorePath = "/srv/bbs/text/cts.txt";
  EXPECT_EQ(ConverterScriptText(s, "QHDOOR PCBOARD2 2"),
            "#!/bin/sh\n# CTS for one caller: the steps of CTS.BAT for a board on Linux.\n"
            "cd '/srv/it'\\''s $(here)/' || exit 1\n./QHDOOR PCBOARD2 2\n./QHLOCK 19200\n"
            "./CTS \"$@\"\nstatus=$?\ncp CTSCORES.ANS '/srv/bbs/text/cts.ans'\n"
            "cp CTSCORES.TXT '/srv/bbs/text/cts.txt'\ncd '/srv/bbs/'\nexit $status\n");
  s.AnsiScorePath.clear();
  s.TextScorePath.clear();
  s.GameDir = "/g/";
  // printf repeats its format for each argument, so -1 and 25 become two lines, and so do $5 and
  // $3. The first > starts a fresh DOORFILE.QH and the rest append. LockedBaud is still 19200 from
  // above, so the line for $4 stays a comment.
  EXPECT_EQ(CommandLineScriptText(s),
            "#!/bin/sh\n# CTS for one caller: the steps of CTS.BAT for a board on Linux.\n"
            "cd '/g/' || exit 1\n"
            "printf '%s  \\r\\n' \"$1\" >DOORFILE.QH\n"
            "if [ \"$2\" = C ]; then printf '1\\r\\n'; else printf '0\\r\\n'; fi >>DOORFILE.QH\n"
            "printf '%s\\r\\n' -1 25 >>DOORFILE.QH\n"
            "# For non-locked, use: printf '%s\\r\\n' \"$4\" >>DOORFILE.QH\n"
            "printf '%s\\r\\n' 19200 >>DOORFILE.QH\n"
            "printf '%s\\r\\n' \"$5\" \"$3\" >>DOORFILE.QH\n"
            "./CTS\nstatus=$?\ncd '/srv/bbs/'\nexit $status\n");
}

TEST(BatchText, RootBbsDirectoryStaysAsItIs) {
  InstallerState s = TelegardDos();
  s.BbsDir = "C:\\";
  EXPECT_EQ(ConverterBatchText(s, kDos5, "QHDOOR"),
            "@Echo Off\nC:\nCD \\DOORS\\CTS\nQHDOOR\nCTS %1\nC:\nCD \\\n");
  s.GameDir = "/srv/doors/cts/";
  s.BbsDir = "/";
  EXPECT_EQ(ConverterBatchText(s, kDos5, "QHDOOR"),
            "@Echo Off\nCD /srv/doors/cts\nQHDOOR\nCTS %1\nCD /\n");
}

TEST(BatchText, SearchlightWritesTheDoorFileItself) {
  InstallerState s = TelegardDos();
  s.BbsType = 9;
  s.DropFileName = "(void)";
  s.BbsDir = "C:\\SLBBS\\";
  // The single > replaces the DOORFILE.QH of the caller before, and the later lines append. The
  // brackets around %2 keep the IF well formed when that parameter is missing.
  const std::string head = "@Echo Off\nC:\nCD \\DOORS\\CTS\n"
                           "ECHO %1  >DOORFILE.QH\n"
                           "IF [%2]==[C] ECHO 1 >>DOORFILE.QH\n"
                           "IF NOT [%2]==[C] ECHO 0 >>DOORFILE.QH\n"
                           "ECHO -1 >>DOORFILE.QH\n"
                           "ECHO 25 >>DOORFILE.QH\n";
  const std::string tail = "ECHO %5 >>DOORFILE.QH\nECHO %3 >>DOORFILE.QH\nCTS\nC:\nCD \\SLBBS\n";
  EXPECT_EQ(CommandLineBatchText(s, kDos5), head + "ECHO %4 >>DOORFILE.QH\n" + tail);
  s.LockedBaud = 38400;
  EXPECT_EQ(CommandLineBatchText(s, kDos5),
            head + "REM For non-locked, use ECHO %4 >>DOORFILE.QH\nECHO 38400 >>DOORFILE.QH\n" +
                tail);
  s.GameCode = "QHE";  // the other game keeps its locked rate in RESOURCE.DAT
  // LockedBaud is still 38400 here. The newline before ECHO matters: the REM line holds the same
  // command after a blank and must not count as a match.
  EXPECT_NE(CommandLineBatchText(s, kDos5).find("\nECHO %4 >>DOORFILE.QH\n"), std::string::npos);
}

// The file tests below compare batch text made with this environment. With 4DOS or a version below
// 330 its first line or its CD lines would differ.
TEST(BatchSystem, NoFourDosHere) {
  EXPECT_FALSE(FourDosPresent());
  BatchEnvironment env = SystemBatchEnvironment();
  EXPECT_FALSE(env.FourDos);
  EXPECT_GE(env.DosVersion, 330);
}

// --- writing the files, with directories of this machine ---

class BatchFiles : public ::testing::Test {
 protected:
  cts::test::ScratchDir scratch_{"batch_files"};
  // Both directories are made here because the writers do not create a missing one but report the
  // file as not written. WorkDir equals GameDir, so these tests do not tell which of the two
  // decides where RESOURCE.DAT goes.
  void SetUp() override {
    root_ = scratch_.Path().string();
    fs::create_directories(root_ + "/doors/cts");
    fs::create_directories(root_ + "/tg");
    s_ = TelegardDos();
    s_.GameDir = root_ + "/doors/cts/";
    s_.BbsDir = root_ + "/tg/";
    s_.WorkDir = s_.GameDir;
  }
  std::string Read(const std::string& path) { return cts::test::ReadText(path); }
  std::string root_;
  InstallerState s_;
  Rig rig_;
};

TEST_F(BatchFiles, TelegardOnThisMachine) {
  rig_.keys.Enter();  // OK in the result window
  EXPECT_EQ(WriteConverterBatch(rig_.screen, s_, SystemBatchEnvironment(), "QHDOOR"), 1);
  EXPECT_EQ(Read(root_ + "/tg/CTS.BAT"), "@Echo Off\nCD " + root_ + "/doors/cts\nQHDOOR\nCTS %1\nCD " +
                                             root_ + "/tg\n");
  EXPECT_EQ(Read(root_ + "/doors/cts/SETUP.QH"), testing::DoorSysSetupQh(root_ + "/tg/DOOR.SYS"));
  EXPECT_FALSE(fs::exists(s_.GameDir + "RESOURCE.DAT"));
  // The result window names the batch file, centred on one line.
  const std::string text = "Batch file written to " + root_ + "/tg/CTS.BAT.";
  std::string row = rig_.console.RowText(12);
  size_t at = row.find(text);
  ASSERT_NE(at, std::string::npos) << row;
  // The text area runs from column 3 to 78, and the offset counts from 0. Forty characters at
  // offset 20 fill columns 21 to 60 and leave 18 blanks on either side. An odd remainder cannot be
  // halved, hence the allowance of one.
  int left = static_cast<int>(at) + 1 - 3, right = 78 - (static_cast<int>(at) + static_cast<int>(text.size()));
  EXPECT_LE(std::abs(left - right), 1);
  // The next line names the shell script, written beside it and runnable.
  EXPECT_NE(rig_.console.RowText(13).find("For Linux, shell script written to " + root_ + "/tg/CTS.sh."),
            std::string::npos)
      << rig_.console.RowText(13);
  EXPECT_EQ(Read(root_ + "/tg/CTS.sh"), ConverterScriptText(s_, "QHDOOR"));
  EXPECT_NE(fs::status(root_ + "/tg/CTS.sh").permissions() & fs::perms::owner_exec, fs::perms::none);
}

// A telnet board: SETUP.QH names its DOOR32.SYS, the batch file and the
// shell script hand the game the line it describes, and the door script for
// one DOOR32.SYS per node stands beside them, runnable.
TEST_F(BatchFiles, ATelnetBoardGetsItsDoorScriptBesideTheBatchFile) {
  s_.BbsType = 20;
  ApplyFormat(DropFormat::Door32Sys, s_);
  rig_.keys.Enter();  // OK in the result window
  EXPECT_EQ(WriteDoor32Batch(rig_.screen, s_, SystemBatchEnvironment()), 1);
  const std::string door32 = root_ + "/tg/DOOR32.SYS";
  EXPECT_EQ(Read(root_ + "/doors/cts/SETUP.QH").substr(0, door32.size() + 1), door32 + "\n");
  EXPECT_NE(Read(root_ + "/tg/CTS.BAT").find("\nQHDOOR\nCTS /DOOR32=" + door32 + " %1\n"), std::string::npos);
  EXPECT_NE(Read(root_ + "/tg/CTS.sh").find("\n./QHDOOR\n./CTS '/DOOR32=" + door32 + "' \"$@\"\n"),
            std::string::npos)
      << Read(root_ + "/tg/CTS.sh");
  const std::string script = root_ + "/tg/cts-door32.sh";
  // A relative path is made absolute before the cd, which would change its meaning: DOOR32.SYS
  // given in /node1 becomes /node1/DOOR32.SYS. After shift, "$@" holds the other parameters, and
  // exec makes the game's exit status that of the script.
  EXPECT_EQ(Read(script),
            "#!/bin/sh\n"
            "# CTS for one caller of a telnet board: the path of the node's DOOR32.SYS\n"
            "# is the one parameter, the caller's socket is passed on.\n"
            "case \"$1\" in /*) door32=$1 ;; *) door32=$PWD/$1 ;; esac\n"
            "cd '" + root_ + "/doors/cts/' || exit 1\n"
            "./QHDOOR DOOR32 \"$door32\" || exit 1\n"
            "shift\n"
            "exec ./CTS /DOOR32=\"$door32\" \"$@\"\n");
  EXPECT_NE(fs::status(script).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_NE(rig_.console.RowText(14).find("For a telnet board, door script written to"), std::string::npos)
      << rig_.console.RowText(14);
}

// Cancel undoes nothing: the files are written before the result window opens, so CTS.BAT is there
// although the call returns -1.
TEST_F(BatchFiles, CancelInTheResultWindowIsMinusOne) {
  rig_.keys.Esc();
  s_.LockedBaud = 19200;
  EXPECT_EQ(WriteConverterBatch(rig_.screen, s_, SystemBatchEnvironment(), "QHDOOR"), -1);
  EXPECT_NE(Read(root_ + "/tg/CTS.BAT").find("\nQHDOOR\nQHLOCK 19200\nCTS %1\n"), std::string::npos);
}

TEST_F(BatchFiles, GtOnComTwoAndPcBoardOnComThree) {
  // The menu opens on COM1, so one Down gives COM2. The number takes the place of the x: QHDOOR
  // GTUSER x becomes QHDOOR GTUSER 2.
  rig_.keys.Down();
  rig_.keys.Enter();  // COM2
  rig_.keys.Enter();  // OK
  s_.BbsType = 2;
  s_.DropFileName = "GTUSER.BBS";
  EXPECT_EQ(WriteComPortBatch(rig_.screen, s_, SystemBatchEnvironment(), "QHDOOR GTUSER x"), 1);
  EXPECT_NE(Read(root_ + "/tg/CTS.BAT").find("\nQHDOOR GTUSER 2\nCTS %1\n"), std::string::npos);
  EXPECT_EQ(Read(root_ + "/doors/cts/SETUP.QH").substr(0, root_.size() + 15),
            root_ + "/tg/GTUSER.BBS\n");

  // The menu opens on COM1 again, not on the last choice; two Downs from COM2 would have given
  // COM4.
  rig_.keys.Down();
  rig_.keys.Down();
  rig_.keys.Enter();  // COM3
  rig_.keys.Enter();
  s_.BbsType = 4;
  s_.DropFileName = "PCBOARD.SYS";
  EXPECT_EQ(WriteComPortBatch(rig_.screen, s_, SystemBatchEnvironment(), "QHDOOR PCBOARD2 x"), 1);
  EXPECT_NE(Read(root_ + "/tg/CTS.BAT").find("\nQHDOOR PCBOARD2 3\nCTS %1\n"), std::string::npos);
}

TEST_F(BatchFiles, ComPortMenuOffersEightPortsAndEscWritesNothing) {
  rig_.keys.PgDn();
  rig_.keys.Esc();
  EXPECT_EQ(WriteComPortBatch(rig_.screen, s_, SystemBatchEnvironment(), "QHDOOR GTUSER x"), -1);
  EXPECT_FALSE(fs::exists(root_ + "/tg/CTS.BAT"));
  EXPECT_FALSE(fs::exists(root_ + "/doors/cts/SETUP.QH"));
  const std::string screen = ScreenOf(rig_.console);
  EXPECT_NE(screen.find("Which COM port are you using?"), std::string::npos);
  EXPECT_NE(screen.find("  COM1"), std::string::npos);
  EXPECT_NE(screen.find("  COM8"), std::string::npos);
  EXPECT_EQ(screen.find("COM9"), std::string::npos);
}

// For QHE the rate is a line in RESOURCE.DAT, its key padded with blanks to 24 columns, and the
// batch file has no QHLOCK.
TEST_F(BatchFiles, OtherGameKeepsItsLockedRateInResourceDat) {
  s_.GameCode = "QHE";
  s_.LockedBaud = 38400;
  rig_.keys.Enter();
  WriteConverterBatch(rig_.screen, s_, SystemBatchEnvironment(), "QHDOOR");
  const std::string bat = Read(root_ + "/tg/QHE.BAT");
  EXPECT_EQ(bat.find("QHLOCK"), std::string::npos);
  EXPECT_NE(bat.find("\nQHDOOR\nQHE %1\n"), std::string::npos);
  EXPECT_EQ(Read(s_.GameDir + "RESOURCE.DAT"), "LockBaudRate            38400\n");
  // A later run without a locked rate removes the key.
  s_.LockedBaud = 0;
  rig_.keys.Enter();
  WriteConverterBatch(rig_.screen, s_, SystemBatchEnvironment(), "QHDOOR");
  // With its one key removed nothing is left in RESOURCE.DAT, and the content from before this run
  // is in RESOURCE.BAK.
  EXPECT_EQ(Read(s_.GameDir + "RESOURCE.DAT"), "");
  EXPECT_EQ(Read(s_.GameDir + "RESOURCE.BAK"), "LockBaudRate            38400\n");
}

TEST_F(BatchFiles, SearchlightWritesNoSetupFile) {
  s_.BbsType = 9;
  s_.DropFileName = "(void)";
  rig_.keys.Enter();
  EXPECT_EQ(WriteCommandLineBatch(rig_.screen, s_, SystemBatchEnvironment()), 1);
  EXPECT_NE(Read(root_ + "/tg/CTS.BAT").find("ECHO %1  >DOORFILE.QH\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(root_ + "/doors/cts/SETUP.QH"));
}

TEST_F(BatchFiles, AFullDiskLeavesTheOldSetupFileWhole) {
  rig_.keys.Enter();
  ASSERT_EQ(WriteConverterBatch(rig_.screen, s_, SystemBatchEnvironment(), "QHDOOR"), 1);
  const std::string before = Read(root_ + "/doors/cts/SETUP.QH");
  ASSERT_FALSE(before.empty());
  s_.DropFileName = "DOOR.SYS";  // a change the full disk keeps out
  cts::FaultPlan faults;
  BatchEnvironment env = SystemBatchEnvironment();
  env.Faults = &faults;
  faults.Arrange(cts::FileOp::Write, 1, ENOSPC);  // the first file written: SETUP.QH
  rig_.keys.Enter();
  WriteConverterBatch(rig_.screen, s_, env, "QHDOOR");
  EXPECT_EQ(Read(root_ + "/doors/cts/SETUP.QH"), before);
  EXPECT_FALSE(fs::exists(root_ + "/doors/cts/SETUP.$$$"));
  const std::string shown = ScreenOf(rig_.console);
  EXPECT_NE(shown.find("SETUP.QH: the disk is full"), std::string::npos) << shown;  // the rest wraps
}

TEST_F(BatchFiles, AFileThatCannotBeWrittenIsNotReportedAsWritten) {
  // A BBS directory that does not exist: SETUP.QH is written, the batch file
  // is not, and the result window says so; Cancel still goes back.
  s_.BbsDir = root_ + "/no/such/dir/";
  rig_.keys.Esc();
  EXPECT_EQ(WriteConverterBatch(rig_.screen, s_, SystemBatchEnvironment(), "QHDOOR"), -1);
  EXPECT_FALSE(fs::exists(s_.BbsDir));
  EXPECT_TRUE(fs::exists(root_ + "/doors/cts/SETUP.QH"));
  std::string shown = ScreenOf(rig_.console);
  // Longer than the window: it goes on over the next row.
  const std::string said = "Could not write " + s_.BbsDir + "CTS.BAT: its directory is not there.";
  // The text area holds 76 columns, so a message must be longer to wrap. With a short scratch
  // path, substr(76) could throw or leave nothing to look for in the next row.
  ASSERT_GT(said.size(), 76u);
  size_t first = shown.find(said.substr(0, 76));
  ASSERT_NE(first, std::string::npos) << shown;
  EXPECT_NE(shown.find(said.substr(76), first + 76), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Batch file written"), std::string::npos) << shown;

  // Neither directory there: both files are named, one line each.
  s_.GameDir = root_ + "/no/game/";
  rig_.keys.Enter();
  // The result tells which key closed the window, not whether writing worked: Enter gives 1
  // although neither file could be written.
  EXPECT_EQ(WriteConverterBatch(rig_.screen, s_, SystemBatchEnvironment(), "QHDOOR"), 1);
  shown = ScreenOf(rig_.console);
  EXPECT_NE(shown.find("Could not write " + s_.GameDir + "SETUP.QH: its"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("Could not write " + s_.BbsDir + "CTS.BAT: its"), std::string::npos) << shown;

  // The Searchlight batch the same way.
  rig_.keys.Enter();
  EXPECT_EQ(WriteCommandLineBatch(rig_.screen, s_, SystemBatchEnvironment()), 1);
  EXPECT_NE(ScreenOf(rig_.console).find("Could not write " + s_.BbsDir + "CTS.BAT"), std::string::npos);
}

}  // namespace
}  // namespace cts::install
