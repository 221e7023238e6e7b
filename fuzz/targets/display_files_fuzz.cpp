// The display-file routines over any file: a prepared screen reaches the
// caller byte for byte (with the door's CR LF line ends); the coloured, template and section files reach the
// caller as whole lines (every line end a CR LF, nothing but the file's
// lines, colour codes and the pause prompt), and the sysop's cursor stays
// on the screen.
#include <fstream>

#include "fuzz/fuzz_target.h"
#include "game/door/door.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/line/line.h"

namespace {

// A caller who answers every pause at once but types nothing ahead: a key
// waits only once the door has shown its pause prompt. (A prepared screen
// is never paused; it stops at a key, so this caller types none there.)
class PatientCaller final : public cts::CallerLine {
 public:
  explicit PatientCaller(bool answers) : answers_(answers) {}
  bool CharWaiting() override { return key_; }
  uint8_t ReadChar() override {
    key_ = false;
    return 'x';
  }
  void WriteChar(uint8_t byte) override {
    sent.push_back(static_cast<char>(byte));
    static constexpr std::string_view kPrompt = "Paused";
    if (answers_ && sent.size() >= kPrompt.size() &&
        std::string_view(sent).substr(sent.size() - kPrompt.size()) == kPrompt)
      key_ = true;
  }
  bool CarrierDetect() override { return true; }
  void HangUp() override {}
  void Close() override {}
  std::string sent;

 private:
  bool answers_;
  bool key_ = false;
};

}  // namespace

CTS_FUZZ_TARGET(display_files) {
  cts::fuzz::Reader in(data);
  const uint8_t routine = in.Byte() % 4;
  const bool ansi = in.Byte() % 2 == 1;
  const std::string extra = in.Text(in.Byte() % 32);  // template values or section name
  const std::string file = in.Rest();
  const auto path = cts::fuzz::ScratchDir() / "SHOWN.TXT";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << file;

  cts::LocalConsole console;
  cts::ScriptedKeyboard keyboard;
  cts::ScriptedClock clock;
  cts::DoorSettings settings;
  settings.AnsiEnabled = ansi;
  settings.SpecialEffects = false;
  cts::Door door(console, keyboard, clock, settings);
  PatientCaller* caller = nullptr;
  door.SetLineOpener([&](const cts::LineSpec&) -> std::unique_ptr<cts::CallerLine> {
    auto line = std::make_unique<PatientCaller>(routine != 0);
    caller = line.get();
    return line;
  });
  door.AssignDoor(1, 2400);
  door.OpenForOutput();
  caller->sent.clear();
  try {
    switch (routine) {
      case 0: door.ShowRawFile(path); break;
      case 1: door.ShowCodedFile(path); break;
      case 2: door.ShowTemplateFile(path, extra); break;
      case 3: door.ShowFileSection(path, extra); break;
    }
  } catch (const cts::ProgramExit&) {
    FUZZ_CHECK(false);  // nothing here ends the program
  }
  FUZZ_CHECK(console.CursorCol() >= 1 && console.CursorCol() <= cts::kScreenCols);
  FUZZ_CHECK(console.CursorRow() >= 1 && console.CursorRow() <= cts::kScreenRows);
  const std::string& sent = caller->sent;
  if (routine == 0) {
    // Byte for byte, with the door's line ends: a CR goes out as CR LF and
    // a LF on its own is not sent.
    std::string expected;
    for (char c : file) {
      if (c != '\n') expected += c;
      if (c == '\r') expected += '\n';
    }
    FUZZ_CHECK(sent == expected);
    return;
  }
  for (size_t i = 0; i < sent.size(); ++i) {
    if (sent[i] == '\n') FUZZ_CHECK(i > 0 && sent[i - 1] == '\r');
    if (sent[i] == '\r') FUZZ_CHECK(i + 1 < sent.size() && sent[i + 1] == '\n');
  }
}
