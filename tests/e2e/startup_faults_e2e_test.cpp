// What a new sysop sees when the game cannot start: every fatal error names
// its file and the reason on the local screen, goes into ERRORS.LOG when that
// can be written, and ends the program with its exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "tests/e2e/program_runner.h"

namespace cts::e2e {
namespace {

struct StartupFault {
  const char* what;
  std::function<void(const fs::path&)> spoil;  // turns a good game directory bad
  int code;
  const char* shown;   // on the local screen
  const char* logged;  // the line in ERRORS.LOG; empty when it cannot be written
  bool unprivileged = false;
};

std::string Truncated(const fs::path& p, size_t keep) { return ReadText(p).substr(0, keep); }

// The text without its blanks and line ends: the console wraps a long line
// at its right edge, and a blank there ends a row.
std::string Squeezed(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '\n' && c != ' ') out += c;
  return out;
}

TEST(StartupFaultsE2eTest, EachShowsItsLineAndKeepsItsExitCode) {
  const StartupFault cases[] = {
      {"an unwritable game directory",
       [](const fs::path& dir) { ::chmod(dir.c_str(), 0555); }, 5,
       "cannot write ./INUSE.FLG: there is no permission to write it (run-time error 5).  Check that the game "
       "directory and its files may be read and written.",
       "", true},
      {"an empty EMPIRES.CT", [](const fs::path& dir) { WriteText(dir / "EMPIRES.CT", ""); }, 100,
       "./EMPIRES.CT is too short (run-time error 100).  Restore it from a backup, or "
       "run CTS RESET to start the game afresh.",
       "./EMPIRES.CT is too short (run-time error 100).  Restore it from a backup, or "
       "run CTS RESET to start the game afresh.\r\n"},
      {"a short EMPIRES.CT",
       [](const fs::path& dir) { WriteText(dir / "EMPIRES.CT", Truncated(dir / "EMPIRES.CT", 37000)); },
       100, "./EMPIRES.CT is too short (run-time error 100).",
       "./EMPIRES.CT is too short (run-time error 100).  Restore it from a backup, or "
       "run CTS RESET to start the game afresh.\r\n"},
      {"a short GAMEDATA.CT",
       [](const fs::path& dir) { WriteText(dir / "GAMEDATA.CT", Truncated(dir / "GAMEDATA.CT", 100)); },
       100, "./GAMEDATA.CT is too short (run-time error 100).",
       "./GAMEDATA.CT is too short (run-time error 100).  Restore it from a backup, or "
       "run CTS RESET to start the game afresh.\r\n"},
      {"a missing EMPIRES.CT", [](const fs::path& dir) { fs::remove(dir / "EMPIRES.CT"); }, 0,
       "One of your Datafiles is missing!!  [EMPIRES.CT]  Please run",
       "EMPIRES.CT missing!!  *FATAL ERROR*  Run CTS RESET to Reset\r\n"},
      {"a missing GAMEDATA.CT", [](const fs::path& dir) { fs::remove(dir / "GAMEDATA.CT"); }, 0,
       "One of your Datafiles is missing!!  [GAMEDATA.CT]  Please run",
       "GAMEDATA.CT missing!!  *FATAL ERROR* Run CTS RESET and Reset\r\n"},
  };
  for (const StartupFault& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir game("startup");
    std::string screen;
    ASSERT_EQ(RunToEnd(DefaultReset(game.Path()), &screen), 0) << screen;
    WriteDoorFile(game.Path(), "John Smith", 1, 2400, 0);
    ::chmod(game.Path().c_str(), 0755);  // the unprivileged run may look into it
    c.spoil(game.Path());

    ProgramRun run{"CTS", {"/LOCAL", "/NOSPECIALEFFECTS"}, game.Path(), "", {}};
    run.unprivileged = c.unprivileged;
    EXPECT_EQ(RunToEnd(run, &screen), c.code) << screen;
    EXPECT_NE(Squeezed(screen).find(Squeezed(c.shown)), std::string::npos) << screen;
    ::chmod(game.Path().c_str(), 0755);
    if (*c.logged) {
      EXPECT_EQ(ReadText(game / "ERRORS.LOG"), c.logged);
    } else {
      EXPECT_FALSE(fs::exists(game / "ERRORS.LOG"));
    }
    EXPECT_FALSE(fs::exists(game / "INUSE.FLG"));
  }
}

}  // namespace
}  // namespace cts::e2e
