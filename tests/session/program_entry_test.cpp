/*
 * Runs the start of the program as a whole, from the command line and the door file to the
 * caller's first questions, and checks what reaches the sysop's screen, the caller's line and the
 * game directory. The fixture builds a Game on scripted devices in a directory of its own and
 * gives the door a line that records what is sent. A test writes its files, sets the arguments and
 * the caller's keys, and passes DispatchCommandLine or RunGameProgram to Run, which turns a
 * ProgramExit into a return value.
 */
#include "game/session/program_entry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/context.h"
#include "base/file.h"
#include "game/files/game_files.h"
#include "game/planetary/planet_config.h"
#include "platform/exit.h"
#include "platform/line/line.h"

namespace cts {
namespace {

namespace fs = std::filesystem;

// A caller's line that notes whether the node lock was still there when the
// line was restored.
class WatchedLine final : public CallerLine {
 public:
  WatchedLine(std::string keys, fs::path lock, std::string* sent, int* lock_at_close)
      : keys_(std::move(keys)), lock_(std::move(lock)), sent_(sent), lock_at_close_(lock_at_close) {}
  bool CharWaiting() override { return pos_ < keys_.size(); }
  // Gives 0 instead of blocking once the keys are used up. CarrierDetect still says true then, so
  // a caller without keys looks idle and not hung up.
  uint8_t ReadChar() override { return pos_ < keys_.size() ? static_cast<uint8_t>(keys_[pos_++]) : 0; }
  void WriteChar(uint8_t b) override { sent_->push_back(static_cast<char>(b)); }
  bool CarrierDetect() override { return true; }
  void HangUp() override {}
  void Close() override { *lock_at_close_ = fs::exists(lock_) ? 1 : 0; }

 private:
  std::string keys_;
  size_t pos_ = 0;
  fs::path lock_;
  std::string* sent_;
  int* lock_at_close_;
};

class ProgramEntryTest : public ::testing::Test {
 protected:
  // The process id and the test's name go into the directory name, so that tests running side by
  // side do not meet each other's node lock or game files.
  ProgramEntryTest()
      : dir_(fs::temp_directory_path() /
             ("cts_entry_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        game_(Platform{console_, keyboard_, clock_, random_}, dir_) {
    game_.faults = &faults_;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    game_.door.SetLineOpener([this](const LineSpec&) -> std::unique_ptr<CallerLine> {
      ++lines_opened_;
      // The keys are copied when the door opens the line, so a test can still set caller_keys_
      // after the fixture is built, but not once the line is open.
      return std::make_unique<WatchedLine>(caller_keys_, dir_ / "INUSE.FLG", &sent_, &lock_at_close_);
    });
  }
  ~ProgramEntryTest() override {
    // With an error_code a failed removal is ignored. The other form of remove_all would throw out
    // of the destructor and end the whole test run.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void Args(std::vector<std::string> args) { game_.args = std::move(args); }
  // Ends like main does: the exit code, after the exit handlers ran.
  int Run(void (*f)(Game&)) {
    // Stays -1 when f returns without a ProgramExit, which tells "went on to the start-up" from an
    // exit with code 0.
    int code = -1;
    try {
      f(game_);
    } catch (const ProgramExit& e) {
      code = e.code;
    }
    game_.exits.RunAll();
    return code;
  }
  bool ScreenShows(std::string_view text) const {
    // Each row is searched by itself, so a text that wraps onto the next row is not found. Look
    // for a part that fits on one row.
    for (int row = 1; row <= kScreenRows; ++row) {
      if (console_.RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
  void GameFiles() { SaveGameFiles(game_); }
  void DoorFile(int graphics) {
    // The graphics value fills both the second and the third line. In these tests 1 makes an ANSI
    // caller, while 0 and 2 make a plain text one who is asked about ANSI.
    std::ofstream(dir_ / "DOORFILE.QH", std::ios::binary)
        << "Smith\r\n" << graphics << "\r\n" << graphics << "\r\n25\r\n2400\r\n1\r\n30\r\n";
  }

  fs::path dir_;
  LocalConsole console_;
  ScriptedKeyboard keyboard_;
  ScriptedClock clock_{WallTime{2026, 12, 31, 4, 10, 30, 0, 0}};
  ScriptedRandom random_;
  FaultPlan faults_;
  // Declared after the directory and the devices because members are built in this order: they
  // must exist when the constructor hands them to the Game, and they outlive it.
  Game game_;
  std::string caller_keys_;
  std::string sent_;
  int lines_opened_ = 0;
  // -1 means that the line was never closed, 0 that the lock was gone by then, 1 that it was still
  // there.
  int lock_at_close_ = -1;
};

TEST_F(ProgramEntryTest, CommandWordsArePrefixesOfAnyParameter) {
  struct Case {
    std::vector<std::string> args;
    const char* word;
    bool present;
  };
  // A parameter matches when it begins with the word, in either case. "RESETNOW" therefore counts
  // as RESET, while "XRESET" has the word too late, "RES" is too short, and "/LOCKED=2400" parts
  // from "/LOCAL" after "/LOC".
  const Case cases[] = {
      {{"reset"}, "RESET", true},
      {{"RESETNOW"}, "RESET", true},
      {{"/local"}, "/LOCAL", true},
      {{"x", "/Local2"}, "/LOCAL", true},
      {{"XRESET"}, "RESET", false},
      {{"RES"}, "RESET", false},
      {{}, "RESET", false},
      {{"/LOCKED=2400"}, "/LOCAL", false},
      {{"##&##"}, "##&##", true},
      {{"p_setup"}, "P_SETUP", true},
  };
  for (const Case& c : cases) {
    Args(c.args);
    EXPECT_EQ(CommandWordPresent(game_, c.word), c.present) << c.word;
  }
}

TEST_F(ProgramEntryTest, ResetWinsOverEdit) {
  Args({"edit", "reset"});
  keyboard_.Push("N");  // not sure after all
  EXPECT_EQ(Run(DispatchCommandLine), 0);
  EXPECT_TRUE(ScreenShows("Are you sure you wish to reset the Game?"));
  // There are no game files here, so the editor would have shown this message had it been started.
  EXPECT_FALSE(ScreenShows("Datafiles is missing")) << "the editor did not run";
  EXPECT_FALSE(fs::exists(dir_ / "GAMEDATA.CT"));
}

TEST_F(ProgramEntryTest, EditLoadsTheGameFilesFirst) {
  Args({"EDIT"});
  EXPECT_EQ(Run(DispatchCommandLine), 0);
  EXPECT_TRUE(ScreenShows("One of your Datafiles is missing!!  [GAMEDATA.CT]  Please run"));
}

TEST_F(ProgramEntryTest, PlanetaryJobsInTheirOrder) {
  // Kingdom 1 of a planet with one other kingdom: UPDATE leaves a queue,
  // PLANETARY an OUTBOUND directory, P_SETUP a fresh PLANET.CTS.
  struct Case {
    std::vector<std::string> args;
    const char* job;
    bool local;
  };
  // The order of the parameters does not matter: PLANETARY goes before UPDATE, and UPDATE before
  // P_SETUP. The first case also shows that /LOCAL is noted before a job runs and ends the
  // program.
  const Case cases[] = {
      {{"/LOCAL", "PLANETARY"}, "PLANETARY", true},
      {{"UPDATE", "PLANETARY"}, "PLANETARY", false},
      {{"P_SETUP", "update"}, "UPDATE", false},
      {{"p_setup", "##&##"}, "P_SETUP", false},
  };
  for (const Case& c : cases) {
    // Each case needs an empty directory, because the files a job leaves behind are the proof of
    // which job ran.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "in");
    std::ofstream(dir_ / "CTNODES.DAT") << "1\nFirst\n5/1\nX\nXX\nX\n-\n2\nSecond\n5/2\nX\nXX\nX\n-\n";
    std::ofstream(dir_ / "PLANDATA.BBS") << "x\nFirst\n5/1\n" << (dir_ / "in").string() << "\n"
                                         << dir_.string() << "\n1\n";
    console_ = LocalConsole();
    // Without this the LocalSwitch set by the first case would still be on in the later ones,
    // which expect it off.
    game_.door_settings = DoorSettings{};
    ASSERT_TRUE(LoadPlanetaryConfig(game_));
    GameFiles();
    Args(c.args);
    EXPECT_EQ(Run(DispatchCommandLine), 0) << c.job;
    const std::string job = c.job;
    EXPECT_EQ(fs::exists(dir_ / "OUTBOUND"), job == "PLANETARY") << c.job;
    EXPECT_EQ(fs::exists(dir_ / "CTS.LOC"), job == "UPDATE") << c.job;
    EXPECT_EQ(fs::exists(dir_ / "PLANET.CTS"), job == "P_SETUP") << c.job;
    EXPECT_EQ(ScreenShows("Re-Initing Planetary Combat Data Files..."), job == "P_SETUP") << c.job;
    EXPECT_EQ(game_.door_settings.LocalSwitch, c.local) << c.job;
    // In the last case "##&##" is given too, but P_SETUP ends the program before it takes effect.
    EXPECT_FALSE(game_.UnlimitedTurns);
  }
}

TEST_F(ProgramEntryTest, PlanetaryJobsNeedTheGameFiles) {
  for (const char* job : {"PLANETARY", "UPDATE", "P_SETUP"}) {
    console_ = LocalConsole();
    Args({job});
    EXPECT_EQ(Run(DispatchCommandLine), 0) << job;
    EXPECT_TRUE(ScreenShows("One of your Datafiles is missing!!  [GAMEDATA.CT]  Please run")) << job;
    EXPECT_FALSE(fs::exists(dir_ / "PLANET.CTS"));
  }
}

TEST_F(ProgramEntryTest, AMalformedNodeListEndsTheStart) {
  // The first kingdom takes seven lines, so "second" stands where the number of the next kingdom
  // belongs.
  std::ofstream(dir_ / "CTNODES.DAT") << "1\nFirst\n5/1\nX\nXX\nX\n-\nsecond\n";
  EXPECT_EQ(Run(RunGameProgram), 0);
  EXPECT_TRUE(ScreenShows("INVALID NODELIST!  CTS will not function properly!"));
  EXPECT_EQ(lines_opened_, 0);
}

TEST_F(ProgramEntryTest, SwitchesForACaller) {
  Args({"/checktime", "/LOCAL", "##&##", "whatever", "/LOCKED=9600"});
  EXPECT_EQ(Run(DispatchCommandLine), -1) << "returns to the start-up";
  EXPECT_TRUE(game_.door_settings.LocalSwitch);
  EXPECT_TRUE(game_.door_settings.CheckTimeSwitch);
  EXPECT_TRUE(game_.door_settings.SpecialEffects);
  EXPECT_TRUE(game_.UnlimitedTurns);
  EXPECT_EQ(lines_opened_, 0);

  // UnlimitedTurns is kept in the Game and not in the door settings, so it has to be cleared
  // separately before the run without parameters.
  game_.door_settings = DoorSettings{};
  game_.UnlimitedTurns = false;
  Args({});
  EXPECT_EQ(Run(DispatchCommandLine), -1);
  EXPECT_FALSE(game_.door_settings.LocalSwitch);
  EXPECT_FALSE(game_.door_settings.CheckTimeSwitch);
  EXPECT_FALSE(game_.UnlimitedTurns);
}

TEST_F(ProgramEntryTest, NoSpecialEffectsNotice) {
  Args({"/NOSPECIALEFFECTS"});
  EXPECT_EQ(Run(DispatchCommandLine), -1);
  EXPECT_FALSE(game_.door_settings.SpecialEffects);
  EXPECT_EQ(console_.RowText(1).substr(0, 41), ">No special effects function implemented<");
  // The mask keeps the foreground colour only. The notice is 41 characters long, so columns 1 and
  // 41 hold the angle brackets in colour 1, and the text between them starts at column 2 in colour
  // 7.
  EXPECT_EQ(console_.At(1, 1).attr & 0x0F, 1);
  EXPECT_EQ(console_.At(2, 1).attr & 0x0F, 7);
  EXPECT_EQ(console_.At(41, 1).attr & 0x0F, 1);
  EXPECT_EQ(console_.CursorRow(), 2);
}

TEST_F(ProgramEntryTest, PlainTextCallerIsAskedAboutAnsiThenEffects) {
  GameFiles();
  DoorFile(0);
  // "n" answers the ANSI question and "y" the one about effects, so swapped questions would give
  // the opposite settings below.
  caller_keys_ = "ny";
  Run(RunGameProgram);  // ends when the caller's keys run out, or at the menu
  EXPECT_NE(sent_.find("Do you want ANSI Graphics? (Y/n) No\r\n"), std::string::npos) << sent_;
  const std::string effects = "Do you want Special Effects?";
  ASSERT_NE(sent_.find(effects), std::string::npos) << sent_;
  EXPECT_FALSE(game_.door_settings.AnsiEnabled);
  EXPECT_TRUE(game_.door_settings.SpecialEffects);
  EXPECT_EQ(sent_.find('\x1b'), std::string::npos) << "plain text only";
  // The status lines.
  EXPECT_EQ(console_.RowText(1).substr(0, 11), "COM1:  2400");
  EXPECT_NE(console_.RowText(1).find("Cinder Thrones Supreme"), std::string::npos);
  EXPECT_EQ(console_.RowText(1).substr(69, 8), "v0.0601\xE2");
  EXPECT_EQ(console_.At(1, 1).attr, 0x19);
  EXPECT_EQ(console_.At(29, 1).attr, 0x1B) << "the title, centred";
  const std::string bottom = " SMITH" + std::string(15, ' ') + "\xB3 UNKNOWN \xB3 Who knows! :) \xB3";
  EXPECT_EQ(console_.RowText(25).substr(0, bottom.size()), bottom);
  EXPECT_EQ(console_.At(2, 25).attr, 0x1F);
  // The name field is a blank, "SMITH" and 15 blanks, 21 columns in all, which puts the first bar
  // in column 22.
  EXPECT_EQ(console_.At(22, 25).attr, 0x10);
  EXPECT_EQ(console_.At(24, 25).attr, 0x1F);
  // The node lock went before the caller's line was restored.
  EXPECT_EQ(lock_at_close_, 0);
  EXPECT_FALSE(fs::exists(dir_ / "INUSE.FLG"));
}

TEST_F(ProgramEntryTest, AnsiCallerIsNotAskedAboutAnsi) {
  GameFiles();
  DoorFile(1);
  // Enter alone takes the default of the effects question, which is yes.
  caller_keys_ = "\r";
  Run(RunGameProgram);
  EXPECT_EQ(sent_.find("ANSI Graphics"), std::string::npos);
  EXPECT_NE(sent_.find("Do you want Special Effects?"), std::string::npos) << sent_;
  EXPECT_TRUE(game_.door_settings.AnsiEnabled);
  EXPECT_TRUE(game_.door_settings.SpecialEffects);
}

TEST_F(ProgramEntryTest, NoSpecialEffectsSwitchSkipsTheQuestion) {
  GameFiles();
  DoorFile(1);
  Args({"/NOSPECIALEFFECTS"});
  Run(RunGameProgram);
  EXPECT_EQ(sent_.find("Special Effects?"), std::string::npos) << sent_;
  EXPECT_FALSE(game_.door_settings.SpecialEffects);
  // Shows that the caller did get in, so the question is missing because of the switch and not
  // because the program ended early.
  EXPECT_EQ(lines_opened_, 1);
}

TEST_F(ProgramEntryTest, CallerAnswersYesToAnsi) {
  GameFiles();
  DoorFile(2);  // AVATAR counts as plain text
  caller_keys_ = "yN";
  Run(RunGameProgram);
  EXPECT_NE(sent_.find("Do you want ANSI Graphics? (Y/n) Yes\r\n"), std::string::npos) << sent_;
  EXPECT_TRUE(game_.door_settings.AnsiEnabled);
  EXPECT_FALSE(game_.door_settings.SpecialEffects);
  EXPECT_NE(sent_.find('\x1b'), std::string::npos) << "colour once the caller has ANSI";
}

TEST_F(ProgramEntryTest, CallerComesAfterTheGameFilesAreLoaded) {
  DoorFile(1);  // no game yet
  EXPECT_EQ(Run(RunGameProgram), 0);
  EXPECT_TRUE(ScreenShows("One of your Datafiles is missing!!"));
  EXPECT_EQ(lines_opened_, 0) << "the door was not opened to the caller";
  EXPECT_FALSE(fs::exists(dir_ / "INUSE.FLG"));
}

TEST_F(ProgramEntryTest, AFullDiskAtASaveIsToldToTheSysopAndTheCaller) {
  EmpireRecord& e = game_.rec.Empire('A');
  InitEmpireRecord(game_, e);
  // In capitals, as the door takes the name: "Smith" in the door file shows as SMITH, and the
  // caller has to be found as the owner of slot A.
  e.PlayerName = "SMITH";
  e.EmpireName = "Smithland";
  e.EmpireId = 1;
  game_.rec.Data.NextEmpireId = 2;
  game_.rec.Data.TurnsPerDay = 5;
  GameFiles();
  DoorFile(1);
  // With an ANSI caller and this switch neither question is asked, so the run gets to the commit
  // without any keys.
  Args({"/NOSPECIALEFFECTS"});
  std::ofstream(dir_ / "CTSETUP.DAT") << "InactiveDays=10\r\n";
  const auto empires = [&] {
    std::ifstream in(dir_ / "EMPIRES.CT", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // Taken after the setup has saved its files and before the failing run, for a comparison byte by
  // byte afterwards.
  const std::string before = empires();
  // The first write of the program is the node lock, the second the journal
  // of the commit on entering the game.
  faults_.Arrange(FileOp::Write, 2, ENOSPC);
  const int code = Run(RunGameProgram);
  faults_.Clear();
  EXPECT_EQ(code, kErrDiskWrite);
  const std::string said = "The game could not be saved: the disk is full.";
  EXPECT_NE(sent_.find(said + "\r\n"), std::string::npos) << sent_;
  EXPECT_TRUE(ScreenShows(said));
  // The failed commit leaves the old empires as they were, no half-written scratch file, and no
  // lock that would keep the node in use.
  EXPECT_EQ(empires(), before);
  EXPECT_FALSE(fs::exists(ScratchPath(dir_ / "EMPIRES.CT")));
  EXPECT_FALSE(fs::exists(dir_ / "INUSE.FLG"));
}

}  // namespace
}  // namespace cts
