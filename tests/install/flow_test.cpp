/*
 * Checks the installer from its table of bulletin board types up to whole runs of the wizard,
 * without a real screen or keyboard. A run goes from the door menu through help pages and the
 * directories window, for QHE also through two questions, to the writing of the files and a result
 * window. The wizard tests queue their keys first, call RunInstall and compare exit code, files
 * and unused keys. Tests of what is on screen drive an Installer directly or look while a key is
 * read, since RunInstall puts the screen back at its end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "install/installer.h"
#include "install/screens.h"
#include "kit_test_support.h"
#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"

namespace cts::install {
namespace {

namespace fs = std::filesystem;
using kit::testing::Rig;
using kit::testing::ScreenOf;

// --- the table ---

TEST(BbsTable, MenuTextsAreFortyThreeCharactersWide) {
  // Types count from 1, so a table lookup takes type - 1. The board's name stands left and its
  // drop file right, with blanks between: for GAP that is 4 + 31 + 8 = 43.
  for (int i = 1; i <= kBbsTypes; ++i) {
    std::string t = MenuText(i);
    EXPECT_EQ(t.size(), 43u) << i;
    EXPECT_EQ(t[0], ' ');
  }
  EXPECT_EQ(MenuText(1), " GAP" + std::string(31, ' ') + "DOOR.SYS");
  EXPECT_EQ(MenuText(9), " Searchlight" + std::string(17, ' ') + "(command line)");
  EXPECT_EQ(MenuText(19), " WWIV" + std::string(29, ' ') + "CHAIN.TXT");
  EXPECT_EQ(MenuText(20), " Telnet board (Linux)" + std::string(12, ' ') + "DOOR32.SYS");
  EXPECT_EQ(MenuText(3).substr(43 - 6), "(none)");
}

TEST(BbsTable, FormatsSetNameAndLayout) {
  struct Case {
    int type;
    const char* file;
    DropLayout layout;
  };
  // Types 2, 3, 4 and 9 are checked further down, since the first three tests there are about what
  // a format leaves alone or marks as absent; type 5 is refused by SetFormat.
  const Case cases[] = {
      {1, "DOOR.SYS", {10, 0, 20, 0, 21, 2, 1, 19}},
      {6, "DORINFO1.DEF", {7, 8, 0, 0, 0, 5, 4, 12}},
      {7, "DORINFO1.DEF", {7, 8, 0, 0, 0, 5, 4, 12}},
      {8, "DORINFO1.DEF", {3, 4, 0, 0, 0, 1, 2, 9}},
      {10, "SFDOORS.BBS", {2, 0, 0, 0, 0, 19, 5, 6}},
      {11, "SFDOORS.BBS", {2, 0, 0, 0, 0, 20, 6, 7}},
      {12, "SFDOORS.BBS", {2, 0, 20, 20, 21, 5, 6, 0}},
      {13, "DOOR.SYS", {10, 0, 20, 0, 21, 2, 1, 19}},
      {14, "DOOR.SYS", {10, 0, 20, 0, 21, 2, 1, 19}},
      {15, "DOOR.SYS", {10, 0, 20, 0, 21, 2, 1, 19}},
      {16, "CALLINFO.BBS", {1, 2, 0, 0, 0, 31, 29, 5}},
      {17, "CALLINFO.BBS", {1, 0, 0, 0, 23, 31, 29, 5}},
      {18, "DOOR.SYS", {10, 0, 20, 0, 21, 2, 1, 19}},
      {19, "CHAIN.TXT", {2, 0, 0, 0, 10, 20, 21, 0}},
      {20, "DOOR32.SYS", {6, 0, 0, 10, 0, 3, 1, 9}},
  };
  for (const auto& c : cases) {
    InstallerState s;
    ApplyFormat(BbsTable()[c.type - 1].Format, s);
    EXPECT_EQ(s.DropFileName, c.file) << c.type;
    EXPECT_EQ(s.DropFileLayout, c.layout) << c.type;
  }
  // GT BBS and PC-Board 12.x keep the layout an earlier choice left.
  InstallerState s;
  // ChainTxt puts a known layout into the state, so the checks after types 2 and 4 can see that it
  // was left alone. Code that applies a format must therefore expect a new file name beside an old
  // layout.
  ApplyFormat(DropFormat::ChainTxt, s);
  ApplyFormat(BbsTable()[1].Format, s);
  EXPECT_EQ(s.DropFileName, "GTUSER.BBS");
  EXPECT_EQ(s.DropFileLayout, (DropLayout{2, 0, 0, 0, 10, 20, 21, 0}));
  ApplyFormat(BbsTable()[3].Format, s);
  EXPECT_EQ(s.DropFileName, "PCBOARD.SYS");
  EXPECT_EQ(s.DropFileLayout, (DropLayout{2, 0, 0, 0, 10, 20, 21, 0}));
  for (int type : {3, 9}) {
    ApplyFormat(BbsTable()[type - 1].Format, s);
    EXPECT_EQ(s.DropFileName, "(void)");
  }
}

// The separator added is the one that occurs last in the path: C:\a/b gets a slash, C:/a\b a
// backslash. Without any, as in GAMES or an empty path, it is a backslash. A path that already
// ends in either stays as it is.
TEST(BbsTable, DirectoryEndingRule) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\GAMES\\CTS", "C:\\GAMES\\CTS\\"}, {"C:/GAMES/CTS", "C:/GAMES/CTS/"},
      {"C:\\GAMES\\CTS\\", "C:\\GAMES\\CTS\\"}, {"C:/GAMES/", "C:/GAMES/"},
      {"GAMES", "GAMES\\"},                     {"C:\\a/b", "C:\\a/b/"},
      {"C:/a\\b", "C:/a\\b\\"},                 {"/srv/doors/cts", "/srv/doors/cts/"},
      {"", "\\"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(WithSeparator(in), out) << in;
}

TEST(HelpScreens, SayWhatEachBbsNeeds) {
  auto page = [](int type) { return HelpPages(type, "CTS").front(); };
  for (int type : {1, 2, 4, 7, 8, 16}) {
    std::string t = page(type);
    EXPECT_EQ(t.rfind("Unfortunately, I do not have any information to help you ", 0), 0u) << type;
    EXPECT_NE(t.find("CTS.BAT, which will perform the necessary door setup commands.  "),
              std::string::npos)
        << type;
  }
  EXPECT_NE(page(1).find("Gap"), std::string::npos);
  EXPECT_NE(page(2).find("GT"), std::string::npos);
  EXPECT_NE(page(4).find("PC-Board support has not been tested"), std::string::npos);
  EXPECT_NE(page(16).find("CTS.BAT /LOCAL forces local play"), std::string::npos);
  EXPECT_NE(page(6).find("'Execute sub-program' (type 7), "), std::string::npos);
  EXPECT_NE(page(6).find("*A"), std::string::npos);
  EXPECT_NE(page(6).find("*M"), std::string::npos);
  EXPECT_NE(page(9).find(" 0;0;1;access;CTS;.;CTS.BAT %U %G %T %B %P"), std::string::npos);
  EXPECT_NE(page(10).find("SFDOR.MNU"), std::string::npos);
  EXPECT_NE(page(12).find("SF.BAT"), std::string::npos);
  EXPECT_NE(page(14).find("PKey '=' and PData CTS.BAT"), std::string::npos);
  EXPECT_NE(page(15).find("      DG          (door: GAP)"), std::string::npos);
  EXPECT_NE(page(15).find("MString CTS.BAT"), std::string::npos);
  EXPECT_NE(page(15).find("Telegard 2.7"), std::string::npos);
  EXPECT_NE(page(19).find("Chain that runs CTS.BAT /LOCAL"), std::string::npos);
  auto max = HelpPages(3, "CTS");
  ASSERT_EQ(max.size(), 4u);
  EXPECT_NE(max[0].find("DOORFILE.QH"), std::string::npos);
  EXPECT_NE(max[0].find("65"), std::string::npos);
  EXPECT_NE(max[1].find("QHE"), std::string::npos);
  for (const char* token : {"%n", "%g", "%E", "%W", "%P", "%t", "[open]Nul"})
    EXPECT_NE(max[2].find(token), std::string::npos) << token;
  EXPECT_NE(max[3].find("%b"), std::string::npos);
  EXPECT_NE(max[3].find("case-sensitive"), std::string::npos);
}

TEST(HelpScreens, WrappedTextStaysInsideTheWindow) {
  Rig r;
  kit::Window w(r.screen);
  w.OpenWindow(6, 4, 75, 21, kWindowAttr);
  WriteWrapped(r.screen, HelpPages(15, "CTS").front());
  std::string screen = ScreenOf(r.console);
  EXPECT_NE(screen.find("      DG          (door: GAP)"), std::string::npos);
  // No word is cut at the edge, and a wrapped line does not start with a blank.
  for (int row = 4; row <= 21; ++row) {
    // The window covers columns 6 to 75, which is offset 5 and length 70 in the row text. Blank
    // rows and the indented DG line are passed over, as they rightly begin with a blank.
    std::string line = r.console.RowText(row).substr(5, 70);
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    if (line.rfind("      DG", 0) == 0) continue;
    EXPECT_NE(line[0], ' ') << row << ": " << line;
  }
  EXPECT_EQ(screen.find("swappin\n"), std::string::npos);
}

TEST(HelpScreens, EveryPageFitsItsWindowWithRoomForThePageLine) {
  for (int type = 1; type <= kBbsTypes; ++type) {
    for (const std::string& page : HelpPages(type, "CTS")) {
      // A new Rig for each page keeps the text of the page before out of the check. The cursor row
      // must stay below the window's height, or no row would be free for the page line.
      Rig r;
      kit::Window w(r.screen);
      w.OpenWindow(6, 4, 75, 21, kWindowAttr);
      WriteWrapped(r.screen, page);
      // Nothing scrolled away and the last row stays free.
      EXPECT_LT(r.console.WhereY(), w.Height()) << type << ": " << page.substr(0, 40);
      // Had the text scrolled, row 4 would show a later line than the page's first. If a page has
      // no newline, find gives npos and min takes 20.
      std::string first = page.substr(0, std::min<size_t>(20, page.find('\n')));
      EXPECT_EQ(r.console.RowText(4).substr(5, first.size()), first) << type;
    }
  }
}

// --- the wizard, headless ---

class Wizard : public ::testing::Test {
 protected:
  cts::test::ScratchDir scratch_{"install_flow"};
  // RunInstall ends in the error window unless the program of the game code is in the game
  // directory, so an executable CTS is put there. After a run that writes nothing, game/CTS is the
  // single entry in Files.
  void SetUp() override {
    root_ = scratch_.Path().string();
    game_ = root_ + "/game/";
    bbs_ = root_ + "/bbs/";
    fs::create_directories(game_);
    fs::create_directories(bbs_);
    Touch(game_ + "CTS", 0755);
  }
  // The temporary stream closes at the end of its statement, before chmod runs. Setting the mode
  // explicitly makes it independent of the umask.
  void Touch(const std::string& path, mode_t mode) {
    std::ofstream(path) << "x";
    chmod(path.c_str(), mode);
  }
  std::string Read(const std::string& path) { return cts::test::ReadText(path); }
  // The fourth argument is the directory offered as the default: an empty first answer makes the
  // game directory root_/game.
  int Run(std::vector<std::string> args) {
    return RunInstall(r_.screen, args, game_, root_ + "/game", SystemBatchEnvironment());
  }
  // Keys to pick BBS type n from the top of the door menu.
  void Pick(int n) {
    // PgUp puts the bar on the first entry wherever it stood, so n - 1 Downs reach type n: 14 of
    // them for Telegard, type 15.
    r_.keys.PgUp();
    for (int i = 1; i < n; ++i) r_.keys.Down();
    r_.keys.Enter();
  }
  // The keys follow the order of the questions. An empty string is a bare Enter, which takes the
  // default, and the last two Enters leave both score files unset. One key too many or too few
  // would shift the answers of the windows that follow.
  void Directories(const std::string& game, const std::string& bbs, const std::string& baud,
                   bool score_questions = true) {
    r_.keys.Push(game + "\r");
    r_.keys.Push(bbs + "\r");
    r_.keys.Push(baud + "\r");
    if (score_questions) r_.keys.Push("\r\r");
  }
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(root_))
      if (e.is_regular_file()) names.push_back(fs::relative(e.path(), root_).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string root_, game_, bbs_;
  Rig r_;
};

TEST_F(Wizard, TelegardRunWritesBatchAndSetup) {
  Pick(15);
  r_.keys.Enter();  // help: OK
  Directories("", bbs_, "0");
  r_.keys.Enter();  // directories: OK
  r_.keys.Enter();  // result: OK
  EXPECT_EQ(Run({"cts"}), 0);
  EXPECT_EQ(Read(bbs_ + "CTS.BAT"), "@Echo Off\nCD " + root_ + "/game\nQHDOOR\nCTS %1\nCD " +
                                        root_ + "/bbs\n");
  EXPECT_EQ(Read(game_ + "SETUP.QH").substr(0, bbs_.size() + 9), bbs_ + "DOOR.SYS\n");
  EXPECT_EQ(Files(), (std::vector<std::string>{"bbs/CTS.BAT", "bbs/CTS.sh", "game/CTS", "game/SETUP.QH"}));
  // No key left over means that no expected window was skipped. The lower-case cts has also become
  // CTS.BAT on the way.
  EXPECT_EQ(r_.keys.Left(), 0u);
}

TEST_F(Wizard, EscInTheFirstMenuWritesNothing) {
  r_.keys.Esc();
  EXPECT_EQ(Run({"CTS"}), 0);
  EXPECT_EQ(Files(), std::vector<std::string>{"game/CTS"});
}

TEST_F(Wizard, PcBoardFourteenGoesBackToTheDoorMenu) {
  Pick(5);
  r_.keys.Enter();  // help: OK
  r_.keys.Enter();  // the refusal: OK
  r_.keys.Esc();    // the door menu again
  EXPECT_EQ(Run({"CTS"}), 0);
  EXPECT_EQ(Files(), std::vector<std::string>{"game/CTS"});
  EXPECT_EQ(r_.keys.Left(), 0u);
}

TEST_F(Wizard, PcBoardFourteenShowsItsRefusal) {
  InstallerState s;
  s.GameCode = "CTS";
  s.BbsType = 5;
  // With SetFormat called directly, the refusal is still on the console afterwards. It answers -2,
  // and the run above shows that a refusal leads back to the door menu.
  Installer in(r_.screen, s, SystemBatchEnvironment(), "/x");
  r_.keys.Esc();
  EXPECT_EQ(in.SetFormat(), -2);
  std::string screen = ScreenOf(r_.console);
  EXPECT_NE(screen.find("PC-Board 14"), std::string::npos);
  EXPECT_NE(screen.find("QH Door does not currently support PC-Board 14+."), std::string::npos);
}

TEST_F(Wizard, CancelInTheDirectoriesWindowGoesBackToTheDoorMenu) {
  Pick(15);
  r_.keys.Enter();
  Directories("", bbs_, "0");
  r_.keys.Esc();  // Cancel: back to the door menu, not the help screen
  r_.keys.Esc();  // the door menu: end
  EXPECT_EQ(Run({"CTS"}), 0);
  EXPECT_EQ(Files(), std::vector<std::string>{"game/CTS"});
  EXPECT_EQ(r_.keys.Left(), 0u);
}

TEST_F(Wizard, CancelInTheHelpScreenGoesBackToTheDoorMenu) {
  Pick(19);
  r_.keys.Esc();
  Pick(1);
  r_.keys.Enter();
  Directories("", bbs_, "2400");
  r_.keys.Enter();
  r_.keys.Enter();
  EXPECT_EQ(Run({"CTS"}), 0);
  EXPECT_NE(Read(bbs_ + "CTS.BAT").find("\nQHDOOR\nQHLOCK 2400\nCTS %1\n"), std::string::npos);
}

TEST_F(Wizard, CancelInTheResultWindowGoesBackToTheDirectories) {
  Pick(15);
  r_.keys.Enter();
  Directories("", bbs_, "0");
  r_.keys.Enter();
  // The first pass has already written CTS.BAT, without a QHLOCK line. The second pass replaces
  // it, which the 19200 below shows.
  r_.keys.Esc();  // result window: Cancel
  // The directories again: this time a locked rate.
  Directories("", bbs_, "19200");
  r_.keys.Enter();
  r_.keys.Enter();
  EXPECT_EQ(Run({"CTS"}), 0);
  EXPECT_NE(Read(bbs_ + "CTS.BAT").find("\nQHDOOR\nQHLOCK 19200\nCTS %1\n"), std::string::npos);
  EXPECT_EQ(r_.keys.Left(), 0u);
}

TEST_F(Wizard, DirectoriesAreAnsweredTopToBottom) {
  InstallerState s;
  s.GameCode = "CTS";
  s.BbsType = 15;
  // The answers are stored in a settled form: the empty first one becomes the offered directory,
  // both directories get a closing separator in their own style, and an empty rate becomes 0.
  Installer in(r_.screen, s, SystemBatchEnvironment(), "C:\\DOORS\\CTS");
  r_.keys.Push("\r");  // the current directory
  r_.keys.Push("C:/TG\r");
  r_.keys.Push("\r");  // no locked rate
  r_.keys.Push("C:\\TG\\CTSCORES.ANS\r");
  r_.keys.Push("C:\\TG\\CTSCORES.TXT\r");
  r_.keys.Enter();
  EXPECT_EQ(in.AskDirectories(), 1);
  EXPECT_EQ(in.State().GameDir, "C:\\DOORS\\CTS\\");
  EXPECT_EQ(in.State().BbsDir, "C:/TG/");
  EXPECT_EQ(in.State().LockedBaud, 0);
  EXPECT_EQ(in.State().AnsiScorePath, "C:\\TG\\CTSCORES.ANS");
  EXPECT_EQ(in.State().TextScorePath, "C:\\TG\\CTSCORES.TXT");
  std::string screen = ScreenOf(r_.console);
  for (const char* text : {"Which directory will you be running CTS from?", "[C:\\DOORS\\CTS]",
                           "Which directory is your BBS in?",
                           "If you run locked baud rates, please enter the locked baud rate:",
                           "No locked baud rate.",
                           "If you'd like an ANSI score file, enter the full path/filename:",
                           "If you'd like an text score file, enter the full path/filename:"})
    EXPECT_NE(screen.find(text), std::string::npos) << text;
  // The answers are shown again in colour.
  size_t at = screen.find("C:/TG/");
  ASSERT_NE(at, std::string::npos);
  // A row in this text is 80 characters and a newline, and the console counts from 1. Offset 500
  // is row 500 / 81 + 1 = 7 and column 500 % 81 + 1 = 15.
  int row = static_cast<int>(at / 81) + 1, col = static_cast<int>(at % 81) + 1;
  EXPECT_EQ(r_.console.At(col, row).attr, kAnswerAttr);
}

TEST_F(Wizard, LockedRateShownInYellow) {
  InstallerState s;
  s.GameCode = "CTS";
  Installer in(r_.screen, s, SystemBatchEnvironment(), "/g");
  // Five answers in one string: the default, /b, the rate and two empty score files. The leading
  // zero disappears because the rate is kept as a number.
  r_.keys.Push("\r/b\r038400\r\r\r");
  r_.keys.Esc();
  // Cancel gives -3, yet the answers typed before it are already in the state.
  EXPECT_EQ(in.AskDirectories(), -3);
  EXPECT_EQ(in.State().LockedBaud, 38400);
  std::string screen = ScreenOf(r_.console);
  size_t at = screen.find("38400");
  ASSERT_NE(at, std::string::npos);
  int row = static_cast<int>(at / 81) + 1, col = static_cast<int>(at % 81) + 1;
  // The low four bits are the text colour, and 0x0E is yellow; the mask leaves the background out.
  EXPECT_EQ(r_.console.At(col, row).attr & 0x0F, 0x0E);
}

TEST_F(Wizard, OtherGameCodesAreNotAskedAboutScoreFiles) {
  Touch(game_ + "FOO.EXE", 0644);
  Pick(15);
  r_.keys.Enter();
  // FOO is not asked for score files, so the two extra Enters would go to later windows. QHE does
  // get these questions.
  Directories("", bbs_, "0", /*score_questions=*/false);
  r_.keys.Enter();
  r_.keys.Enter();
  EXPECT_EQ(Run({"foo"}), 0);
  EXPECT_NE(Read(bbs_ + "FOO.BAT").find("\nQHDOOR\nFOO %1\n"), std::string::npos);
  EXPECT_EQ(r_.keys.Left(), 0u);
}

TEST_F(Wizard, CtsIsNotAskedTheQheQuestions) {
  Pick(15);
  r_.keys.Enter();
  Directories("", bbs_, "9600");
  r_.keys.Enter();
  r_.keys.Enter();
  EXPECT_EQ(Run({"CTS"}), 0);
  EXPECT_FALSE(fs::exists(game_ + "RESOURCE.DAT"));
  EXPECT_EQ(r_.keys.Left(), 0u);
}

TEST_F(Wizard, QheIsAskedBothQuestionsAndKeepsThemInResourceDat) {
  Touch(game_ + "QHE.EXE", 0644);
  Pick(15);
  r_.keys.Enter();
  Directories("", bbs_, "38400");
  r_.keys.Enter();
  // Yes comes first in this menu and No first in the BIOS menu, so the same answer takes different
  // keys.
  r_.keys.Down();
  r_.keys.Enter();  // Special effects: No
  r_.keys.Enter();  // BIOS: No (the first item)
  r_.keys.Enter();  // result: OK
  EXPECT_EQ(Run({"qhe"}), 0);
  // The two answers come first and the locked rate after them, as it is stored when the batch file
  // is written. Keys are padded to 24 columns.
  EXPECT_EQ(Read(game_ + "RESOURCE.DAT"),
            "SpecialEffects          no\nBIOS                    no\nLockBaudRate            38400\n");
  const std::string bat = Read(bbs_ + "QHE.BAT");
  EXPECT_EQ(bat.find("QHLOCK"), std::string::npos);
  EXPECT_EQ(r_.keys.Left(), 0u);
}

TEST_F(Wizard, EscInTheQheQuestionsMovesBack) {
  Touch(game_ + "QHE.EXE", 0644);
  Pick(15);
  r_.keys.Enter();
  Directories("", bbs_, "0");
  r_.keys.Enter();
  r_.keys.Enter();  // Special effects: Yes
  r_.keys.Esc();    // BIOS: back to special effects
  r_.keys.Esc();    // special effects: back to the directories
  Directories("", bbs_, "0");
  r_.keys.Esc();  // Cancel: the door menu
  r_.keys.Esc();
  EXPECT_EQ(Run({"QHE"}), 0);
  // An answer is stored when it is given, and going back does not remove it: the yes stays, while
  // the BIOS question, left with Esc, has no line.
  EXPECT_EQ(Read(game_ + "RESOURCE.DAT"), "SpecialEffects          yes\n");
  EXPECT_FALSE(fs::exists(bbs_ + "QHE.BAT"));
  EXPECT_EQ(r_.keys.Left(), 0u);
}

TEST_F(Wizard, SpecialEffectsSampleSpinsWhileTheMenuWaits) {
  InstallerState s;
  s.GameCode = "QHE";
  s.WorkDir = game_;
  Installer in(r_.screen, s, SystemBatchEnvironment(), "/g");
  // The menu finds no key three times; each time the sample turns one step and 25 ms are slept,
  // which makes the 75 below.
  r_.keys.Pause(3);
  r_.keys.Enter();
  EXPECT_EQ(in.AskSpecialEffects(), 1);
  std::string screen = ScreenOf(r_.console);
  EXPECT_NE(screen.find("\"Special Effects\" can make the game look fancier."), std::string::npos);
  EXPECT_NE(screen.find("Use Special Effects in QHE?"), std::string::npos);
  // Three idle calls: a backslash, then bytes 179, "/" and 196.
  size_t at = screen.find("QHE:");
  ASSERT_NE(at, std::string::npos);
  int row = static_cast<int>(at / 81) + 2;
  std::string next = r_.console.RowText(row);
  EXPECT_NE(next.find("  \xC4"), std::string::npos) << next;
  EXPECT_EQ(r_.clock.SleptMs(), 75);
}

TEST_F(Wizard, MaximusPagesThroughFourScreensAndWritesNoBatch) {
  Pick(3);
  // Enter goes on and Esc goes back by one page; Esc on page 1 leads to the door menu. After the
  // directories window the run ends without a result window, as there is no file to report.
  r_.keys.Enter();  // page 1 -> 2
  r_.keys.Esc();    // back to page 1
  r_.keys.Esc();    // back to the door menu
  Pick(3);
  r_.keys.Enter();
  r_.keys.Enter();
  r_.keys.Enter();
  r_.keys.Enter();  // past page 4
  Directories("", bbs_, "0");
  r_.keys.Enter();
  EXPECT_EQ(Run({"CTS"}), 0);
  EXPECT_EQ(Files(), std::vector<std::string>{"game/CTS"});
  EXPECT_EQ(r_.keys.Left(), 0u);
}

TEST_F(Wizard, GtAsksForTheComPort) {
  Pick(2);
  r_.keys.Enter();
  Directories("", bbs_, "0");
  r_.keys.Enter();
  // The port is asked after the directories and before the batch file is written, because the
  // converter's command needs the number.
  r_.keys.Down();
  r_.keys.Enter();  // COM2
  r_.keys.Enter();
  EXPECT_EQ(Run({"CTS"}), 0);
  EXPECT_NE(Read(bbs_ + "CTS.BAT").find("\nQHDOOR GTUSER 2\n"), std::string::npos);
  EXPECT_EQ(Read(game_ + "SETUP.QH").substr(0, bbs_.size() + 11), bbs_ + "GTUSER.BBS\n");
}

TEST_F(Wizard, SearchlightWritesTheCommandLineBatch) {
  Pick(9);
  r_.keys.Enter();
  Directories("", bbs_, "0");
  r_.keys.Enter();
  r_.keys.Enter();
  EXPECT_EQ(Run({"CTS"}), 0);
  EXPECT_NE(Read(bbs_ + "CTS.BAT").find("ECHO %1  >DOORFILE.QH\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(game_ + "SETUP.QH"));
}

// What is accepted is one parameter, a game code whose program is in the game directory. None,
// two, or WD4, which has no program there, give the error window and exit code 1.
TEST_F(Wizard, WrongCommandLineShowsTheErrorAndEndsWithOne) {
  for (auto args : {std::vector<std::string>{}, std::vector<std::string>{"CTS", "QHE"}}) {
    Rig r;
    r.keys.Enter();
    EXPECT_EQ(RunInstall(r.screen, args, game_, "/g", SystemBatchEnvironment()), 1);
    EXPECT_EQ(r.keys.Left(), 0u);
  }
  Rig r;
  r.keys.Push("x");  // other keys do not close it
  r.keys.Esc();
  EXPECT_EQ(RunInstall(r.screen, {"WD4"}, game_, "/g", SystemBatchEnvironment()), 1);
  EXPECT_EQ(r.keys.Left(), 0u);
  EXPECT_EQ(Files(), std::vector<std::string>{"game/CTS"});
}

TEST_F(Wizard, InputThatEndsStopsTheRunAsEscWould) {
  // Input over in the door menu, in a help screen, in the directories window
  // (after the game directory) and in the result window: the run ends with
  // exit code 0 and, before the result window, nothing is written.
  struct Case {
    const char* where;
    std::function<void()> keys;
    std::vector<std::string> files;
  };
  const std::vector<std::string> nothing = {"game/CTS"};
  const Case cases[] = {
      {"door menu", [this] { r_.keys.Down(); }, nothing},
      {"help screen", [this] { Pick(15); }, nothing},
      {"directories",
       [this] {
         Pick(15);
         r_.keys.Enter();
         r_.keys.Push("\r");
       },
       nothing},
      {"result window",
       [this] {
         Pick(15);
         r_.keys.Enter();
         Directories("", bbs_, "0");
         r_.keys.Enter();
       },
       {"bbs/CTS.BAT", "bbs/CTS.sh", "game/CTS", "game/SETUP.QH"}},
  };
  for (const Case& c : cases) {
    // The cases share one fixture, so files of the case before are removed. The program game/CTS
    // must stay, or the run would end in the error window.
    fs::remove_all(bbs_);
    fs::create_directories(bbs_);
    fs::remove(game_ + "SETUP.QH");
    // A new keyboard also undoes the EndInput of the case before.
    r_.keys = kit::testing::StrictKeyboard();
    c.keys();
    r_.keys.EndInput();
    EXPECT_EQ(Run({"CTS"}), 0) << c.where;
    EXPECT_EQ(r_.keys.Left(), 0u) << c.where;
    EXPECT_EQ(Files(), c.files) << c.where;
    EXPECT_TRUE(r_.screen.CursorVisible()) << c.where;  // the screen was put back
  }
  // The error window keeps its exit code.
  Rig r;
  r.keys.EndInput();
  EXPECT_EQ(RunInstall(r.screen, {}, game_, "/g", SystemBatchEnvironment()), 1);
}

TEST_F(Wizard, ErrorWindowSaysHowToRunInstall) {
  // Shown before the screen is put back: look while the key is read.
  std::string screen;
  // Takes the place of the queued keys because the window is gone when RunInstall returns.
  // KeyPressed copies the console at each poll and reports a key, so the last copy shows the
  // window just before ReadKey closes it with Enter, 13.
  struct Peek final : Keyboard {
    Rig& r;
    std::string& out;
    Peek(Rig& rig, std::string& o) : r(rig), out(o) {}
    bool KeyPressed() override {
      out = ScreenOf(r.console);
      return true;
    }
    uint8_t ReadKey() override { return 13; }
  } peek(r_, screen);
  kit::Screen sc(r_.console, peek, r_.clock, r_.bios);
  EXPECT_EQ(RunInstall(sc, {}, game_, "/g", SystemBatchEnvironment()), 1);
  // The literal is split because E is a hex digit: in one piece, \xC4E would be read as a single
  // escape too large for a char.
  EXPECT_NE(screen.find("\xC4" "ERROR" "\xC4"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Run INSTALL with one"), std::string::npos) << screen;
  EXPECT_NE(screen.find("INSTALL QHE"), std::string::npos) << screen;
}

// With .EXE the mode does not matter; without it the name must be a regular file with execute
// permission. QHT is there because directories normally carry the execute bit, so a test of
// permissions alone would accept it.
TEST_F(Wizard, ProgramFileIsTheExeOrAnExecutableOfTheGameCode) {
  EXPECT_TRUE(ProgramFilePresent(game_, "CTS"));
  EXPECT_FALSE(ProgramFilePresent(game_, "QHE"));
  Touch(game_ + "QHE.EXE", 0644);
  EXPECT_TRUE(ProgramFilePresent(game_, "QHE"));
  Touch(game_ + "MOV", 0644);  // not executable
  EXPECT_FALSE(ProgramFilePresent(game_, "MOV"));
  fs::create_directory(game_ + "QHT");  // a directory is no program
  EXPECT_FALSE(ProgramFilePresent(game_, "QHT"));
}

}  // namespace
}  // namespace cts::install
