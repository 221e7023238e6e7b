// The game as a sysop installs it: `cmake --install` of this build into a
// staging directory (DESTDIR) under a prefix with a blank in it, then a game
// directory made by the installed cts-newgame, played by a caller, run by the
// mail job and by INSTALL; made again (nothing changes) and upgraded (the
// sysop's own screens stay).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/program_runner.h"

namespace cts::e2e {
namespace {

constexpr std::array<const char*, 4> kPrograms = {"CTS", "INSTALL", "QHDOOR", "QHLOCK"};

// What a directory holds, entry by entry: the kind, the bytes or the link's
// target, the permissions and the time of the last change.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    struct stat st {};
    EXPECT_EQ(lstat(e.path().c_str(), &st), 0) << e.path();
    std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                       std::to_string(st.st_mtim.tv_nsec) + " ";
    if (S_ISLNK(st.st_mode))
      what += "-> " + fs::read_symlink(e.path()).string();
    else if (S_ISREG(st.st_mode))
      what += ReadText(e.path());
    entries[fs::relative(e.path(), dir).string()] = what;
  }
  return entries;
}

class InstalledGameE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string out;
    ASSERT_EQ(RunToEnd({CTS_CMAKE_COMMAND, {"--install", CTS_PROGRAM_DIR, "--prefix", kPrefix}, stage_.Path(),
                        "", {"DESTDIR=" + stage_.Path().string()}},
                       &out, Seconds(60)),
              0)
        << out;
    game_ = games_.Path() / "the sysop's game";
  }

  fs::path Installed(std::string_view rel) const {
    return stage_.Path() / fs::path(kPrefix).relative_path() / std::string(rel);
  }

  // cts-newgame as the sysop runs it, with keys the sysop's answers to CTS
  // RESET: its exit code (-1 when it had to be killed), what it wrote to
  // standard output and error in *out.
  int NewGame(std::vector<std::string> args, std::string* out = nullptr, std::string keys = "") {
    args.push_back(game_.string());
    Running run({Installed("bin/cts-newgame").string(), args, games_.Path(), keys});
    const std::optional<int> code = run.Wait(Seconds(60));
    if (out) *out = run.Screen() + run.Errors();
    return code.value_or(-1);
  }

  static constexpr const char* kPrefix = "/opt/cinder thrones";
  TempDir stage_{"installed_stage"};
  TempDir games_{"installed_games"};
  fs::path game_;
};

TEST_F(InstalledGameE2eTest, AGameMadeByCtsNewgamePlaysAndRunsItsJobs) {
  for (const char* program : kPrograms) {
    EXPECT_EQ(ReadText(Installed("bin") / program), ReadText(ProgramPath(program))) << program;
  }
  for (const auto& f : fs::directory_iterator(fs::path(CTS_SOURCE_DIR) / "data"))
    EXPECT_EQ(ReadText(Installed("share/cts") / f.path().filename()), ReadText(f.path())) << f.path();
  EXPECT_EQ(ReadText(Installed("share/doc/cts/README.md")),
            ReadText(fs::path(CTS_SOURCE_DIR) / "README.md"));

  // The directory is there already, with the sysop's own plain-text welcome
  // screen in another case.
  fs::create_directories(game_);
  WriteText(game_ / "cts.msg", "Welcome to our board's game\r\n");
  std::string out;
  ASSERT_EQ(NewGame({"--defaults"}, &out), 0) << out;

  for (const char* program : kPrograms) {
    ASSERT_TRUE(fs::is_symlink(game_ / program)) << program << out;
    EXPECT_EQ(fs::read_symlink(game_ / program), Installed("bin") / program);
  }
  for (const auto& f : fs::directory_iterator(Installed("share/cts"))) {
    const std::string name = f.path().filename().string();
    if (name == "CTS.MSG") continue;
    EXPECT_EQ(ReadText(game_ / name), ReadText(f.path())) << name;
  }
  EXPECT_FALSE(fs::exists(game_ / "CTS.MSG"));
  EXPECT_EQ(ReadText(game_ / "cts.msg"), "Welcome to our board's game\r\n");
  EXPECT_EQ(ReadText(game_ / "cts-door32.sh"), ReadText(fs::path(CTS_SOURCE_DIR) / "scripts/cts-door32.sh"));
  EXPECT_NE(fs::status(game_ / "cts-door32.sh").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(fs::file_size(game_ / "EMPIRES.CT"), 37225u);
  EXPECT_EQ(fs::file_size(game_ / "GAMEDATA.CT"), 813u);
  EXPECT_FALSE(fs::exists(game_ / "INUSE.FLG"));

  // A caller founds an empire: the game started through the game directory's
  // link, as the batch files start it.
  WriteDoorFile(game_, "Installed Caller");
  {
    CallerModem modem;
    ProgramRun call = ModemCall(game_, modem);
    call.program = (game_ / "CTS").string();
    Running cts(call);
    const PlainTurn turn("INSTALLED CALLER", "Packland");
    const std::string_view menu_keys[] = {"1", "0"};
    EXPECT_EQ(AnswerPrompts(cts, modem, turn.Answers(), menu_keys, Seconds(90)), 2u) << modem.Received();
    const std::optional<int> code = cts.Wait(Seconds(20));
    ASSERT_TRUE(code.has_value()) << modem.Received();
    EXPECT_EQ(*code, 0) << cts.Screen() << cts.Errors();
    // The welcome screen the caller saw is the shipped one.
    EXPECT_NE(modem.Received().find("Welcome to our board's game"), std::string::npos);
  }
  const EmpireTable empires = ReadEmpires(game_);
  EXPECT_EQ(empires[0].EmpireName, "Packland");
  EXPECT_EQ(empires[0].PlayerName, "INSTALLED CALLER");

  // The mail job of kingdom 1 of a planet sends the node list to kingdom 2.
  const fs::path inbound = games_.Path() / "inbound";
  const fs::path netmail = games_.Path() / "netmail";
  fs::create_directories(inbound);
  fs::create_directories(netmail);
  WriteText(game_ / "CTNODES.DAT",
            "1\r\nFirst Board\r\n99/1\r\nAvon\r\nCT\r\nUSA\r\n------\r\n"
            "2\r\nSecond Board\r\n99/2\r\nBrest\r\nBR\r\nFrance\r\n------\r\n");
  WriteText(game_ / "PLANDATA.BBS", "Installed board\r\nFirst Board\r\n99/1\r\n" + inbound.string() +
                                        "/\r\n" + netmail.string() + "/\r\n7\r\n");
  std::string screen;
  ASSERT_EQ(RunToEnd({(game_ / "CTS").string(), {"P_SETUP"}, game_, ""}, &screen), 0) << screen;
  ASSERT_EQ(RunToEnd({(game_ / "CTS").string(), {"PLANETARY"}, game_, ""}, &screen), 0) << screen;
  EXPECT_NE(ReadText(netmail / "2.msg").find((game_ / "CTNODES.DAT").string()), std::string::npos)
      << screen;
  EXPECT_FALSE(fs::exists(game_ / "INUSE.FLG"));

  // INSTALL finds the game's program there (where none is, it refuses).
  EXPECT_EQ(RunToEnd({(game_ / "INSTALL").string(), {"CTS"}, game_, ""}, &screen), 0) << screen;
  EXPECT_EQ(RunToEnd({(game_ / "INSTALL").string(), {"CTS"}, inbound, ""}, &screen), 1) << screen;
}

TEST_F(InstalledGameE2eTest, MakingAnExistingGameAgainChangesNothing) {
  std::string out;
  ASSERT_EQ(NewGame({"--defaults"}, &out), 0) << out;
  WriteText(game_ / "CTS.ANS", "The sysop's own welcome\r\n");
  fs::remove(game_ / "QHLOCK");
  const auto before = Snapshot(game_);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--defaults"},
                                               std::vector<std::string>{"--copy"},
                                               std::vector<std::string>{}}) {
    ASSERT_EQ(NewGame(args, &out), 0) << out;
    EXPECT_NE(out.find("already holds a game: nothing changed"), std::string::npos) << out;
    EXPECT_EQ(Snapshot(game_), before) << out;
  }
}

TEST_F(InstalledGameE2eTest, AnUpgradeReplacesOnlyWhatTheSysopHasNotChanged) {
  std::string out;
  ASSERT_EQ(NewGame({"--defaults"}, &out), 0) << out;
  // The sysop's changes: an own welcome screen, a picture removed, a program
  // link gone astray.
  WriteText(game_ / "CTS.ANS", "The sysop's own welcome\r\n");
  fs::remove(game_ / "CTWIN.DSP");
  fs::remove(game_ / "QHLOCK");
  fs::create_symlink("/bin/false", game_ / "QHLOCK");
  const std::string empires = ReadText(game_ / "EMPIRES.CT");
  const std::string gamedata = ReadText(game_ / "GAMEDATA.CT");
  // The next release: new screens, new instructions, a new picture.
  const fs::path share = Installed("share/cts");
  for (const char* name : {"CTS.ANS", "CTSINS.TXT", "CTS.MSG"})
    WriteText(share / name, ReadText(share / name) + "In this release\r\n");
  WriteText(share / "NEWPIC.ANS", "A new picture\r\n");

  ASSERT_EQ(NewGame({"--upgrade"}, &out), 0) << out;
  EXPECT_EQ(ReadText(game_ / "CTS.ANS"), "The sysop's own welcome\r\n") << out;
  for (const char* name : {"CTSINS.TXT", "CTS.MSG", "NEWPIC.ANS"})
    EXPECT_EQ(ReadText(game_ / name), ReadText(share / name)) << name << out;
  EXPECT_FALSE(fs::exists(game_ / "CTWIN.DSP")) << out;
  for (const char* program : kPrograms)
    EXPECT_EQ(fs::read_symlink(game_ / program), Installed("bin") / program) << program;
  EXPECT_EQ(ReadText(game_ / "EMPIRES.CT"), empires);
  EXPECT_EQ(ReadText(game_ / "GAMEDATA.CT"), gamedata);

  // The one after: the sysop's screen still stays; what the last upgrade put
  // in counts as shipped.
  WriteText(share / "CTS.ANS", "Yet another welcome\r\n");
  WriteText(share / "NEWPIC.ANS", "The new picture, redrawn\r\n");
  ASSERT_EQ(NewGame({"--upgrade"}, &out), 0) << out;
  EXPECT_EQ(ReadText(game_ / "CTS.ANS"), "The sysop's own welcome\r\n") << out;
  EXPECT_EQ(ReadText(game_ / "NEWPIC.ANS"), "The new picture, redrawn\r\n") << out;
}

TEST_F(InstalledGameE2eTest, CopiedProgramsAreCopiedAgainByAnUpgrade) {
  std::string out;
  ASSERT_EQ(NewGame({"--defaults", "--copy"}, &out), 0) << out;
  for (const char* program : kPrograms) {
    ASSERT_FALSE(fs::is_symlink(game_ / program)) << program;
    EXPECT_EQ(ReadText(game_ / program), ReadText(Installed("bin") / program)) << program;
  }
  // A new build of a program (more bytes at the end).
  const fs::path qhlock = Installed("bin/QHLOCK");
  WriteText(qhlock, ReadText(qhlock) + std::string("release"));
  fs::permissions(qhlock, fs::perms::owner_all);
  ASSERT_EQ(NewGame({"--upgrade"}, &out), 0) << out;
  EXPECT_FALSE(fs::is_symlink(game_ / "QHLOCK"));
  EXPECT_EQ(ReadText(game_ / "QHLOCK"), ReadText(qhlock));
}

TEST_F(InstalledGameE2eTest, AResetTheSysopRefusesMakesNoGameUntilTheNextRun) {
  std::string out;
  EXPECT_EQ(NewGame({}, &out, "n"), 1) << out;
  EXPECT_NE(out.find("CTS RESET made no game in " + game_.string()), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(game_ / "GAMEDATA.CT"));
  // The sysop answers the questions the second time: the game is made, and
  // the files the first run copied count as shipped.
  ASSERT_EQ(NewGame({}, &out, std::string(40, '\r')), 0) << out;
  EXPECT_EQ(fs::file_size(game_ / "GAMEDATA.CT"), 813u);
  WriteText(Installed("share/cts/CTS.ANS"), "The next release's welcome\r\n");
  ASSERT_EQ(NewGame({"--upgrade"}, &out), 0) << out;
  EXPECT_EQ(ReadText(game_ / "CTS.ANS"), "The next release's welcome\r\n") << out;
}

TEST_F(InstalledGameE2eTest, WrongRequestsChangeNothing) {
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
      {{"--upgrade"}, 1},  // no game to upgrade
      {{"--bogus"}, 2},
      {{"--defaults", "another dir"}, 2},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(NewGame(c.args, &out), c.code) << out;
    EXPECT_FALSE(fs::exists(game_)) << out;
    EXPECT_FALSE(fs::exists(games_.Path() / "another dir")) << out;
  }
}

}  // namespace
}  // namespace cts::e2e
