// The prompts with whatever the caller types: a line holds at most its
// maximum of printable characters, a number is never negative, a choice is
// one of the allowed keys, a yes/no question is answered Y or N; when the
// keys run out the program ends as for a caller who went away (exit code 1).
#include "fuzz/fuzz_target.h"
#include "game/door/door.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/line/line.h"

namespace {

// The caller's typing; the carrier goes with the last key, so the door does
// not wait five minutes for more.
class TypingCaller final : public cts::CallerLine {
 public:
  explicit TypingCaller(std::string keys) : keys_(std::move(keys)) {}
  bool CharWaiting() override { return pos_ < keys_.size(); }
  uint8_t ReadChar() override { return pos_ < keys_.size() ? static_cast<uint8_t>(keys_[pos_++]) : 0; }
  void WriteChar(uint8_t) override {}
  bool CarrierDetect() override { return pos_ < keys_.size(); }
  void HangUp() override {}
  void Close() override {}

 private:
  std::string keys_;
  size_t pos_ = 0;
};

}  // namespace

CTS_FUZZ_TARGET(prompts) {
  cts::fuzz::Reader in(data);
  const std::string plan = in.Text(8);  // which prompts, in order
  const bool ansi = in.Byte() % 2 == 1;
  const bool effects = in.Byte() % 2 == 1;
  const std::string keys = in.Rest();

  cts::LocalConsole console;
  cts::ScriptedKeyboard keyboard;
  cts::ScriptedClock clock;
  cts::DoorSettings settings;
  settings.AnsiEnabled = ansi;
  settings.SpecialEffects = effects;
  cts::Door door(console, keyboard, clock, settings);
  door.SetLineOpener([&](const cts::LineSpec&) -> std::unique_ptr<cts::CallerLine> { return std::make_unique<TypingCaller>(keys); });
  door.AssignDoor(1, 2400);
  door.OpenForOutput();
  try {
    for (char step : plan) {
      const uint8_t s = static_cast<uint8_t>(step);
      switch (s % 5) {
        case 0: {
          const int maximum = 1 + s / 5 % 60;
          const std::string line = door.ReadLine(maximum);
          FUZZ_CHECK(line.size() <= static_cast<size_t>(maximum));
          for (char c : line) FUZZ_CHECK(c >= 32 && c <= 126);
          break;
        }
        case 1:
          FUZZ_CHECK(door.ReadNumber(s) >= 0);
          break;
        case 2: {
          const char c = door.GetChoice("ABC0", 'A');
          FUZZ_CHECK(std::string_view("ABC0").find(c) != std::string_view::npos);
          break;
        }
        case 3: {
          const char c = s % 2 ? door.AskYesNo() : door.AskNoYes();
          FUZZ_CHECK(c == 'Y' || c == 'N');
          break;
        }
        case 4:
          door.Pause();
          break;
      }
    }
  } catch (const cts::ProgramExit& e) {
    FUZZ_CHECK(e.code == 1);
  }
  FUZZ_CHECK(console.CursorCol() >= 1 && console.CursorCol() <= cts::kScreenCols);
  FUZZ_CHECK(console.CursorRow() >= 1 && console.CursorRow() <= cts::kScreenRows);
}
