// The door: one text channel to the caller and the sysop's screen, with
// colour, the shared text routines, the display files, and every prompt and
// key the game reads.
//
// Output: every byte written goes to the caller's line (when a port is open;
// each CR is followed by LF there, and LF alone is never sent) and to the
// local screen through the local ANSI interpreter. A new line is CR LF.
// What is written to the caller's line is gathered there and sent before
// every wait of the door (a key, a delay, an animation step), when the line
// is hung up or closed, on Flush(), and at the first write that finds it
// kGatherMs old.
// Input: keys come from the local keyboard first, then from the line; five
// minutes without a key, or a lost carrier, ends the program with exit code 1.
// Where the keyboard and the line have descriptors, a key wait sleeps in one
// blocking wait on them until a key may have come or the next thing is due
// (the time limit, WhileWaiting, a modem's carrier); a source without one (a
// test's script) is asked every kPollMs instead.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "game/door/door_settings.h"
#include "game/door/local_ansi.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/line/line.h"
#include "platform/ansi_keys.h"

namespace cts {

// One entry of an item menu.
struct MenuItem {
  std::string Name;     // at most 30 characters
  int32_t Cost = -1;    // shown when above 0
  int32_t Number = -1;  // shown when 0 or above
  std::string Note;     // at most 10 characters, shown when not empty
};

struct MenuColours {
  uint8_t Title = 15, Divider = 1, Bracket = 1, Key = 11, Name = 7, Cost = 11, Number = 11,
          Note = 7;
};

// What an item menu shows on its status line (coins and turns of the
// caller's empire).
struct MenuStatus {
  int32_t Coins = 0;
  int32_t TurnsLeft = 0;
};

class Door {
 public:
  Door(LocalConsole& console, Keyboard& keyboard, Clock& clock, DoorSettings& settings);
  ~Door();
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  // --- the device ---
  // How lines are opened (the table of line kinds, or a test's line).
  void SetLineOpener(LineOpener opener);
  // COM n at a speed; port 0 is local play.
  void AssignDoor(uint16_t port, uint16_t baud) { AssignDoor(LineSpec::ForPort(port, baud)); }
  void AssignDoor(const LineSpec& spec);
  // Opens for output: a local line is local mode; otherwise the line is
  // opened. A line that cannot be opened is reported on the local screen and
  // ends the program with exit code 0.
  void OpenForOutput();
  void Close();
  bool LocalMode() const { return local_mode_; }
  const LineSpec& AssignedLine() const { return spec_; }
  uint16_t Port() const { return spec_.Port; }
  uint16_t Baud() const { return spec_.Speed; }
  CallerLine* Line() { return line_.get(); }
  // Keys taken from the caller that the next prompts are to read again,
  // before anything the line still holds (nothing without a line).
  void PutBackKeys(std::string keys);
  // Puts a line in front of the caller's (what was found out about the
  // caller's terminal); nothing without a line.
  void PutInFrontOfLine(
      const std::function<std::unique_ptr<CallerLine>(std::unique_ptr<CallerLine>)>& make);
  // Takes the line over for the exit handler that restores it.
  void CloseLine();

  // --- writing ---
  void Write(std::string_view bytes);  // one write operation
  void Write(char c);
  void WriteNumber(int32_t n);
  void NewLine();                          // CR LF
  void WriteLine(std::string_view bytes);  // bytes, then CR LF
  // What was written goes out to the caller now (before a long piece of
  // work that the caller should see the text of first).
  void Flush();
  // Output written to the line and not yet flushed goes out at the first
  // write that finds it this old.
  static constexpr int kGatherMs = 20;

  // --- colour and screen of the caller's terminal ---
  std::string ColourCode(uint8_t colour);
  uint8_t RemoteColour() const { return remote_colour_; }
  void SetColour(uint8_t colour);
  void SetBackground(uint8_t background);
  void GotoXY(int col, int row);
  void ClearLineAt(int col, int row);
  void ClearScreen();

  // --- shared text routines ---
  std::string Highlight(std::string_view text);
  std::string HighlightNumber(int32_t n);
  void WriteStarTitle(std::string_view text, uint8_t colour);
  // "-*text*-": the marks in colour, the text in white; no line break.
  void WriteDashTitle(std::string_view text, uint8_t colour);
  void WriteDivider(int width, uint8_t colour);
  std::string MaxHint(int32_t n, int plain);
  std::string BracketHint(std::string_view inner, std::string_view following);
  void WriteWrapped(std::string_view text);

  // --- display files ---
  void ShowRawFile(const std::filesystem::path& name);
  void ShowCodedFile(const std::filesystem::path& name);
  void ShowTemplateFile(const std::filesystem::path& name, std::string values);
  void ShowFileSection(const std::filesystem::path& name, std::string_view section);

  // --- keys and prompts ---
  // Five minutes without a key (or a lost carrier): the program ends.
  static constexpr int64_t kKeyTimeoutMs = 5 * 60 * 1000;
  static constexpr int kKeyPolls = 60000;
  static constexpr int kPollMs = 5;
  // A Delay at least this long draws the sysop's screen before it waits.
  static constexpr int kShownWaitMs = 30;
  uint8_t GetKey();
  bool KeyWaiting();
  char GetChoice(std::string_view allowed, char default_choice);
  char AskYesNo();
  char AskNoYes();
  std::string ReadLine(int maximum);
  int32_t ReadNumber(int32_t default_value);
  void Pause();
  void Delay(int ms);
  // One step of an animation that waits for a key: ms, or less when a key
  // comes (or the caller goes). Where the sources cannot be watched it is
  // Delay(ms).
  void AnimationStep(int ms);
  // The caller's line still holds output it has not sent: an animation's
  // next frame is skipped rather than queued behind it. Never in local mode.
  bool LineBusy();
  char ItemMenu(std::string_view title, const MenuColours& colours, char count, bool with_help,
                const MenuStatus* status, const std::array<MenuItem, 9>& items);
  void DrawMenuItem(char key, const MenuItem& item, const MenuColours& colours);

  bool LastKeyRemote() const { return last_key_remote_; }
  bool NewLineAfterInput = true;
  // Run when the sysop presses F10 (the chat).
  std::function<void()> ChatHook = [] {};
  // Run now and then while the door waits for a key (the node lock is kept
  // fresh there); it may end the program. It returns how many ms may pass
  // before it wants to run again (a key wait that sleeps wakes for it then;
  // the other waits run it at every step).
  std::function<int64_t()> WhileWaiting;

  LocalConsole& Console() { return console_; }
  Keyboard& LocalKeyboard() { return keyboard_; }
  Clock& GetClock() { return clock_; }
  DoorSettings& Settings() { return settings_; }
  LocalAnsi& Local() { return local_; }

 private:
  // GetKey for a wait that began at `since_ms` (monotonic clock): animated
  // prompts that wait for a key count towards the same five minutes.
  uint8_t GetKeySince(int64_t since_ms);
  // The same, asking the sources every kPollMs (a source has no descriptor).
  uint8_t GetKeyInSteps(int64_t since_ms);
  // The local key (an extended key's second byte read too, F10 runs the chat).
  uint8_t TakeLocalKey();
  // The descriptors a wait for a key watches: the keyboard's, the line's
  // (in remote mode) and the sysop's screen's wake-up; false when a source
  // has none and must be asked in steps.
  struct WaitSet {
    std::array<int, 3> fds{};
    size_t count = 0;
    bool silent = false;  // the caller's source said nothing can come: its input may have ended
  };
  bool WatchKeySources(WaitSet* set);
  // One blocking wait on them, for at most ms.
  void WaitForKeySources(const WaitSet& set, int64_t ms);
  // Local mode, or the caller is still on the line.
  bool Connected();
  // The wait of an animated prompt is over: a key, the time limit or carrier loss.
  bool StopWaiting(int64_t since_ms);
  [[noreturn]] void KeyTimeOut();
  // Writes straight to the local screen (sysop-only texts).
  void WriteLocalOnly(std::string_view text);
  // A key from the caller's line is waiting; an extended key (an arrow, a
  // function key) reads as 0, as the local keyboard's does. How a
  // terminal's Enter key arrives (CR LF, CR NUL) is the line's own business.
  bool LineKeyWaiting();
  uint8_t TakeLineKey();

  LocalConsole& console_;
  Keyboard& keyboard_;
  Clock& clock_;
  DoorSettings& settings_;
  LocalAnsi local_;
  LineOpener opener_;
  std::unique_ptr<CallerLine> line_;
  LineSpec spec_;
  bool open_ = false;
  bool local_mode_ = true;
  uint8_t remote_colour_ = 7;
  bool last_key_remote_ = false;
  // The caller's line: its bytes decoded into keys (an arrow key is one
  // extended key, as on the local keyboard), and a key read ahead by
  // LineKeyWaiting.
  AnsiKeyDecoder line_keys_;
  int line_key_ = -1;
  // KeyWaiting found no key and need not look again before this moment.
  static constexpr int64_t kNoKeyUnknown = INT64_MIN;
  int64_t no_key_until_ = kNoKeyUnknown;
  // When the output not yet flushed was first written; -1: none.
  int64_t unflushed_since_ = -1;
};

}  // namespace cts
