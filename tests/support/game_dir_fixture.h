// A game in a fresh scratch directory, on scripted platform parts, with
// small helpers to read and write its files.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/file.h"
#include "game/context.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/line/line.h"
#include "platform/random.h"
#include "tests/support/door_on_line.h"
#include "tests/support/exit_code.h"
#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screen_text.h"

namespace cts::test {

class GameDirTest : public ::testing::Test {
 protected:
  GameDirTest() { game_.faults = &faults_; }

  static WallTime StartTime() {
    WallTime t;
    t.Year = 1994;
    t.Month = 6;
    t.Day = 15;
    t.DayOfWeek = 3;
    t.Hour = 12;
    return t;
  }

  ScratchDir scratch_{"cts_data"};
  std::filesystem::path dir_ = scratch_.Path();
  LocalConsole console_;
  ScriptedKeyboard keyboard_;
  ScriptedClock clock_{StartTime()};
  ScriptedRandom random_;
  FaultPlan faults_;  // the failures a test arranges for the game's file calls
  Game game_{Platform{console_, keyboard_, clock_, random_}, dir_};

  std::filesystem::path Path(const char* name) const { return dir_ / name; }

  // Opens the door on COM1 with a scripted caller's line, so that every byte
  // the door sends can be checked; keys come from the local keyboard.
  void OpenRemote(bool ansi) {
    game_.door_settings.AnsiEnabled = ansi;
    game_.door_settings.SpecialEffects = false;
    OpenDoorOnLine(game_, line_);
  }
  // Everything the caller received since the last call.
  std::string Sent() { return line_ ? line_->TakeSent() : std::string(); }
  void Keys(std::string_view keys) { keyboard_.Push(keys); }

  // Runs f and gives the exit code it ended the program with (-1: it returned).
  template <class F>
  static int ExitCodeOf(F&& f) {
    return test::ExitCodeOf(std::forward<F>(f));
  }

  ScriptedLine* line_ = nullptr;
  // Every row of the local screen, trailing blanks removed, joined by '\n'.
  std::string ScreenText() const { return test::ScreenText(console_); }
};

}  // namespace cts::test
