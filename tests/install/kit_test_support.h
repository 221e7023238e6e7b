// Test helpers for the installer's screens: a keyboard that fails the test
// instead of hanging when its script runs dry, and a video adapter that
// records what is asked of it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "install/kit/kit.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace cts::kit::testing {

struct KeyboardRanDry : std::runtime_error {
  KeyboardRanDry() : std::runtime_error("the scripted keys ran out while the screen waited") {}
};

// Scripted keys; after `patience` polls in a row with no key it throws, so a
// screen that waits for more keys than the test gave ends the test.
class StrictKeyboard final : public Keyboard {
 public:
  explicit StrictKeyboard(int patience = 400) : patience_(patience) {}
  void Push(std::string_view bytes) { keys_.Push(bytes); }
  void Extended(uint8_t code) { keys_.PushExtended(code); }
  void Up() { Extended(scan::Up); }
  void Down() { Extended(scan::Down); }
  void PgUp() { Extended(scan::PgUp); }
  void PgDn() { Extended(scan::PgDn); }
  void Enter() { Push("\r"); }
  void Esc() { Push("\x1b"); }
  // The next `n` polls answer "no key" even when keys are queued.
  void Pause(int n) { pause_ = n; }
  bool KeyPressed() override {
    if (pause_ > 0) {
      --pause_;
      return false;
    }
    if (keys_.KeyPressed()) {
      idle_polls_ = 0;
      return true;
    }
    if (++idle_polls_ > patience_) throw KeyboardRanDry();
    return false;
  }
  uint8_t ReadKey() override { return keys_.ReadKey(); }
  size_t Left() const { return keys_.Left(); }
  // After the keys pushed so far the input ends, as a file's would.
  void EndInput() { keys_.EndInput(); }
  bool InputEnded() override { return keys_.InputEnded(); }

 private:
  ScriptedKeyboard keys_;
  int patience_;
  int idle_polls_ = 0;
  int pause_ = 0;
};

class RecordingBios final : public VideoBios {
 public:
  std::optional<int> combination;
  std::optional<bool> enhanced_mono;
  bool equipment_mono = false;
  int calls_that_change = 0;  // palette, border, glyph, mode changes
  std::vector<std::array<int, 4>> palette;  // colour, r, g, b
  std::vector<uint8_t> glyphs;
  std::vector<int> borders;
  bool saved = false, restored = false;

  std::optional<int> DisplayCombination() override { return combination; }
  std::optional<bool> EnhancedAdapterMonochrome() override { return enhanced_mono; }
  bool EquipmentMonochrome() override { return equipment_mono; }
  void SavePalette() override { saved = true; }
  void RestorePalette() override { restored = true; }
  void SetPaletteRegister(int c, uint8_t r, uint8_t g, uint8_t b) override {
    ++calls_that_change;
    palette.push_back({c, r, g, b});
  }
  void SetBorder(int c) override {
    ++calls_that_change;
    borders.push_back(c);
  }
  void LoadGlyph(uint8_t code, const std::array<uint8_t, 16>&) override {
    ++calls_that_change;
    glyphs.push_back(code);
  }
  void SetVideoMode(int) override {}
};

// A console, keys, a clock and an adapter wired into a kit screen.
struct Rig {
  LocalConsole console;
  StrictKeyboard keys;
  ScriptedClock clock;
  NullVideoBios bios;
  Screen screen{console, keys, clock, bios};
};

// The characters of row `row` from column `from` to `to`, inclusive.
inline std::string Cells(const LocalConsole& con, int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s.push_back(static_cast<char>(con.At(c, row).ch));
  return s;
}

// The whole screen, row by row, each row ended with "\n".
inline std::string ScreenOf(const LocalConsole& con) {
  std::string s;
  for (int row = 1; row <= kScreenRows; ++row) s += con.RowText(row) + "\n";
  return s;
}

}  // namespace cts::kit::testing
