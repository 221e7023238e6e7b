// A door on a scripted console, keyboard, clock and caller's line.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/door/door.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/line/line.h"
#include "tests/support/ansi.h"
#include "tests/support/exit_code.h"

namespace cts::test {

inline const std::string kEsc = "\x1B";

class DoorTest : public ::testing::Test {
 protected:
  DoorTest() : door(console, keyboard, clock, settings) {}

  // Opens the door on COM1 with a scripted line.
  void OpenRemote() { OpenRemote(door); }
  // The same for a door of the test's own (another keyboard, say).
  void OpenRemote(Door& d) {
    d.SetLineOpener([this](const LineSpec&) -> std::unique_ptr<CallerLine> {
      auto l = std::make_unique<ScriptedLine>();
      line = l.get();
      return l;
    });
    d.AssignDoor(1, 2400);
    d.OpenForOutput();
  }
  // Everything the caller received since the last call.
  std::string Sent() { return line->TakeSent(); }

  // The text of a local screen row without trailing blanks.
  std::string Row(int row) const {
    std::string s = console.RowText(row);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  // Writes a file in a fresh temporary directory and returns its path.
  std::filesystem::path TempFile(const std::string& name, const std::string& bytes) {
    if (dir_.empty()) {
      dir_ = std::filesystem::temp_directory_path() /
             ("cts_door_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
      std::filesystem::create_directories(dir_);
    }
    std::filesystem::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  ~DoorTest() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  LocalConsole console;
  ScriptedKeyboard keyboard;
  ScriptedClock clock;
  DoorSettings settings;
  Door door;
  ScriptedLine* line = nullptr;

 private:
  std::filesystem::path dir_;
};

// Keys that arrive at set moments of a scripted clock.
class TimedKeyboard final : public Keyboard {
 public:
  explicit TimedKeyboard(Clock& clock) : clock_(clock) {}
  void At(int64_t ms, uint8_t key) { keys_.push_back({ms, key}); }
  bool KeyPressed() override { return !keys_.empty() && keys_.front().first <= clock_.MonotonicMs(); }
  uint8_t ReadKey() override {
    if (!KeyPressed()) return 0;
    const uint8_t k = keys_.front().second;
    keys_.pop_front();
    return k;
  }
  size_t Left() const { return keys_.size(); }

 private:
  Clock& clock_;
  std::deque<std::pair<int64_t, uint8_t>> keys_;
};

}  // namespace cts::test
