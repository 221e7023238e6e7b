// Keys and prompts: GetKey with the inactivity limit, the choice spinner,
// yes/no questions, line and number input, the pause prompt and the numbered
// item menu.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <span>
#include <string>

#include "base/keys.h"
#include "base/text.h"
#include "game/door/door.h"
#include "platform/exit.h"

namespace cts {

namespace {

// Most terminals of today send DEL for their Backspace key; the caller means
// the same as a PC's Backspace.
constexpr int kPresentPolls = 20;  // every 100 ms of a key wait

struct SpinnerStep {
  char ch;
  uint8_t colour;
};
constexpr SpinnerStep kSpinner[4] = {{'\xB3', 14}, {'/', 7}, {'\xC4', 15}, {'\\', 8}};

// A menu entry holds at most 30 characters of name and 10 of note.
std::string_view NameOf(const MenuItem& item) { return std::string_view(item.Name).substr(0, 30); }
std::string_view NoteOf(const MenuItem& item) { return std::string_view(item.Note).substr(0, 10); }

}  // namespace

bool Door::Connected() {
  // In local mode the keyboard is the caller's only way in: its input at an
  // end (a script of keys that ran out, /dev/null) is the caller gone.
  if (local_mode_) return !keyboard_.InputEnded();
  if (!line_) return true;
  return line_->CarrierDetect();
}

void Door::KeyTimeOut() {
  console_.SetTextAttr(207);
  WriteLocalOnly("5 MIN TIMEOUT\r\n");
  console_.SetTextAttr(7);
  Flush();
  if (!local_mode_ && line_) line_->HangUp();
  EndProgram(1);
}

uint8_t Door::GetKey() { return GetKeySince(clock_.MonotonicMs()); }

bool Door::WatchKeySources(WaitSet* set) {
  set->count = 0;
  set->silent = false;
  const auto add = [set](int source, bool callers) {
    if (source == kAskInSteps) return false;
    if (source >= 0) set->fds[set->count++] = source;
    if (source == kNothingComes && callers) set->silent = true;
    return true;
  };
  if (!add(keyboard_.WaitDescriptor(), local_mode_)) return false;
  if (!local_mode_ && line_ && !add(line_->WaitDescriptor(), true)) return false;
  const int wake = console_.PresenterWakeDescriptor();
  if (wake >= 0) set->fds[set->count++] = wake;
  return true;
}

void Door::WaitForKeySources(const WaitSet& set, int64_t ms) {
  if (ms < 1) ms = 1;
  if (ms > kKeyTimeoutMs) ms = kKeyTimeoutMs;
  clock_.WaitForInput(static_cast<int>(ms), std::span<const int>(set.fds.data(), set.count));
  no_key_until_ = kNoKeyUnknown;  // whatever came is looked at afresh
}

uint8_t Door::GetKeySince(int64_t since_ms) {
  Flush();
  console_.Present();  // the sysop sees everything before the wait
  no_key_until_ = kNoKeyUnknown;  // a key taken now may have company
  WaitSet set;
  if (!WatchKeySources(&set)) return GetKeyInSteps(since_ms);
  int64_t keep_due = clock_.MonotonicMs();  // WhileWaiting runs at once, then when it asks
  for (;;) {
    if (!Connected()) break;
    if (keyboard_.KeyPressed()) return TakeLocalKey();
    if (!local_mode_ && line_ && LineKeyWaiting()) {
      last_key_remote_ = true;
      return TakeLineKey();
    }
    // A key that is there is taken even at the last moment.
    int64_t now = clock_.MonotonicMs();
    if (now - since_ms >= kKeyTimeoutMs) break;
    if (WhileWaiting && now >= keep_due) {
      keep_due = now + std::max<int64_t>(1, WhileWaiting());
      now = clock_.MonotonicMs();
    }
    // One wait, until a key may have come or the next thing is due: the
    // time limit, the node lock, a look at a modem's carrier, the end of an
    // escape sequence's wait.
    int64_t wait = since_ms + kKeyTimeoutMs - now;
    if (WhileWaiting) wait = std::min(wait, keep_due - now);
    if (!local_mode_ && line_) {
      if (const int carrier = line_->CarrierCheckMs(); carrier > 0) wait = std::min<int64_t>(wait, carrier);
      if (line_keys_.Holding())
        wait = std::min(wait, line_keys_.LastByteMs() + AnsiKeyDecoder::kEscapeWaitMs - now);
    }
    if (!WatchKeySources(&set)) {
      clock_.SleepMs(kPollMs);  // a source that lost its descriptor: asked in steps
    } else {
      // The caller's source fell silent (its input ended, the line went
      // away): no wait for what cannot come.
      if (set.silent && !Connected()) break;
      WaitForKeySources(set, wait);
    }
    // A resized terminal is drawn again.
    console_.Present();
  }
  KeyTimeOut();
}

uint8_t Door::GetKeyInSteps(int64_t since_ms) {
  for (int polls = 0; polls < kKeyPolls; ++polls) {
    if (!Connected()) break;
    if (keyboard_.KeyPressed()) return TakeLocalKey();
    if (!local_mode_ && line_ && LineKeyWaiting()) {
      last_key_remote_ = true;
      return TakeLineKey();
    }
    // A key that is there is taken even at the last moment.
    if (clock_.MonotonicMs() - since_ms >= kKeyTimeoutMs) break;
    clock_.SleepMs(kPollMs);
    // The sysop's screen is kept drawn while the wait lasts (a resized
    // terminal is drawn again).
    if (polls % kPresentPolls == kPresentPolls - 1) {
      console_.Present();
      if (WhileWaiting) WhileWaiting();
    }
  }
  KeyTimeOut();
}

uint8_t Door::TakeLocalKey() {
  const uint8_t first = keyboard_.ReadKey();
  if (first == 0 && keyboard_.KeyPressed()) {
    const uint8_t second = keyboard_.ReadKey();
    if (second == scan::F10 && ChatHook) ChatHook();
  }
  last_key_remote_ = false;
  return first;
}

bool Door::KeyWaiting() {
  // Where every source has a descriptor, a look that found nothing stands
  // for kPollMs (the step of a key wait): a menu that asks before each of
  // its rows looks at the line once, not once a row. Every wait ends it.
  const int64_t now = clock_.MonotonicMs();
  if (no_key_until_ != kNoKeyUnknown && now < no_key_until_) return false;
  const bool waiting = local_mode_ || !line_ || !LineKeyWaiting() ? keyboard_.KeyPressed() : true;
  WaitSet set;
  no_key_until_ = !waiting && WatchKeySources(&set) ? now + kPollMs : kNoKeyUnknown;
  return waiting;
}

bool Door::LineKeyWaiting() {
  if (line_key_ >= 0) return true;
  if (!line_) return false;
  const int64_t now = clock_.MonotonicMs();
  for (;;) {
    // Bytes are taken from the line only until they make a key, so that the
    // keys of both sides keep the order they came in. (How a terminal's
    // Enter key arrives, CR LF or CR NUL, is the line's own business.)
    if (line_keys_.KeyReady(now)) {
      const AnsiKey k = line_keys_.TakeKey();
      line_key_ = k.extended ? 0 : k.code;
      return true;
    }
    if (!line_->CharWaiting()) return false;
    line_keys_.Feed(line_->ReadChar(), now);
  }
}

uint8_t Door::TakeLineKey() {
  if (!LineKeyWaiting()) return 0;
  const uint8_t c = static_cast<uint8_t>(line_key_);
  line_key_ = -1;
  return c;
}

bool Door::StopWaiting(int64_t since_ms) {
  if (WhileWaiting) WhileWaiting();
  return KeyWaiting() || !Connected() || clock_.MonotonicMs() - since_ms >= kKeyTimeoutMs;
}

void Door::Delay(int ms) {
  Flush();
  // A wait long enough to be seen shows the sysop everything first; the
  // short steps of an animation leave it to the frame rate.
  if (ms >= kShownWaitMs) {
    console_.Present();
  } else {
    console_.PresentSoon();
  }
  clock_.SleepMs(ms);
}

void Door::AnimationStep(int ms) {
  WaitSet set;
  if (!WatchKeySources(&set)) {
    Delay(ms);
    return;
  }
  Flush();
  if (ms >= kShownWaitMs) {
    console_.Present();
  } else {
    console_.PresentSoon();
  }
  const int64_t until = clock_.MonotonicMs() + ms;
  for (int64_t left = ms; left > 0; left = until - clock_.MonotonicMs()) {
    WaitForKeySources(set, left);
    if (clock_.MonotonicMs() >= until) return;
    // Woken early: a key ends the step; anything else (bytes that are no
    // key, a resized terminal) does not.
    if (KeyWaiting() || !Connected()) return;
    console_.Present();
    if (!WatchKeySources(&set)) {
      Delay(static_cast<int>(until - clock_.MonotonicMs()));
      return;
    }
  }
}

bool Door::LineBusy() {
  if (local_mode_ || !line_) return false;
  Flush();
  return line_->OutputQueued() > 0;
}

char Door::GetChoice(std::string_view allowed, char default_choice) {
  const int64_t since = clock_.MonotonicMs();
  bool spun = false;
  if (!KeyWaiting() && settings_.SpecialEffects) {
    spun = true;
    // The spinner turns until a key arrives (or the wait runs out: GetKey
    // then ends the program as for any other prompt).
    // A frame the caller's line could not send yet is skipped, so frames
    // never pile up on a slow line.
    bool drawn = false;
    for (int step = 0; !StopWaiting(since); step = (step + 1) % 4) {
      const bool shown = !LineBusy();
      if (shown) {
        std::string s = ColourCode(kSpinner[step].colour);
        s += kSpinner[step].ch;
        Write(s);
        drawn = true;
      }
      AnimationStep(60);
      if (shown) Write('\b');
    }
    // The last glyph is still on the screen under the cursor: it goes, so
    // that a prompt the answer does not overwrite is left clean.
    if (drawn) Write(" \b");
  }
  char c;
  // The first key's wait began with the spinner; every key after a refused
  // one (or after the chat) has five minutes of its own.
  for (int64_t wait_from = since;; wait_from = clock_.MonotonicMs()) {
    c = UpperChar(static_cast<char>(GetKeySince(wait_from)));
    if (c == static_cast<char>(kEnter)) c = default_choice;
    if (c != 0 && allowed.find(c) != std::string_view::npos) break;
  }
  if (spun) SetColour(15);
  return c;
}

namespace {

char AskYesNoWith(Door& door, char yes, char no, char default_choice) {
  std::string s = " ";
  s += door.ColourCode(3);
  s += '(';
  s += door.ColourCode(11);
  s += yes;
  s += door.ColourCode(3);
  s += '/';
  s += door.ColourCode(11);
  s += no;
  s += door.ColourCode(3);
  s += ") ";
  door.Write(s);
  door.SetColour(15);
  const char answer = door.GetChoice("YN", default_choice);
  door.Write(answer == 'Y' ? "Yes" : "No");
  door.NewLine();
  door.SetColour(7);
  return answer;
}

}  // namespace

char Door::AskYesNo() { return AskYesNoWith(*this, 'Y', 'n', 'Y'); }

char Door::AskNoYes() { return AskYesNoWith(*this, 'y', 'N', 'N'); }

std::string Door::ReadLine(int maximum) {
  maximum = std::clamp(maximum, 1, 255);
  std::string line;
  SetColour(15);
  SetBackground(0);
  for (;;) {
    const uint8_t key = GetKey();
    if (key == kEnter) break;
    if (key == kBackspace || key == kDelete) {
      if (!line.empty()) {
        line.pop_back();
        Write("\b \b");
      }
    } else if (key >= 32 && key <= 126 && static_cast<int>(line.size()) < maximum) {
      line += static_cast<char>(key);
      Write(static_cast<char>(key));
    }
  }
  if (NewLineAfterInput) NewLine();
  SetColour(7);
  return line;
}

int32_t Door::ReadNumber(int32_t default_value) {
  NewLineAfterInput = false;
  int32_t value = default_value;
  std::string text;
  for (;;) {
    text = ReadLine(10);
    if (text.empty()) break;
    if (TextToInt(text, value) && value >= 0) break;
    Write("Huh? ");
  }
  if (text.empty()) {
    value = default_value;
    std::string s = ColourCode(15);
    s += std::to_string(default_value);
    s += ColourCode(7);
    Write(s);
  }
  NewLine();
  NewLineAfterInput = true;
  return value;
}

// The animated pause works on the row the cursor is on. It moves there by
// going left (ESC [80D, stopping at column 1) and right, not to a row by its
// number: the caller's terminal counts its rows differently from the local
// window (which starts below the status line, and a caller may have 24 or 25
// rows), and a numbered row would draw over, and clear, a line of text on
// the caller's screen. The local screen shows the same either way.
void Door::Pause() {
  if (settings_.AnsiEnabled && settings_.SpecialEffects) {
    const std::string to_column_1 = "\x1B[80D";
    const std::string to_column_8 = to_column_1 + "\x1B[7C";
    const std::string clear_line = to_column_1 + "\x1B[K";
    const int64_t since = clock_.MonotonicMs();
    // As for the spinner, a frame is skipped while the line still holds
    // the earlier ones.
    for (int i = 1; i <= 6 && !KeyWaiting(); ++i) {
      if (!LineBusy()) {
        Write(" " + std::string(static_cast<size_t>(i), '\xFA'));
        Write(clear_line);
      }
      AnimationStep(10);
    }
    if (!KeyWaiting()) {
      SetColour(15);
      Write(" Paused ");
      SetColour(4);
      std::string frame;
      for (char c : {'\xFA', '\xFE', '*'}) {
        frame += to_column_1;
        frame += c;
        frame += to_column_8;
        frame += c;
      }
      while (!StopWaiting(since)) {
        if (!LineBusy()) Write(frame);
        AnimationStep(10);
      }
    }
    GetKeySince(since);
    Write(clear_line);
    NewLine();
    SetColour(7);
    return;
  }
  if (settings_.AnsiEnabled) {
    std::string s = ColourCode(3);
    s += "\xC4\xAF>";
    s += ColourCode(11);
    s += "Paused";
    s += ColourCode(3);
    s += "<\xAE\xC4";
    s += ColourCode(7);
    Write(s);
  } else {
    Write("-=<Paused>=-");
  }
  GetKey();
  Write(std::string(12, '\b'));
}

void Door::DrawMenuItem(char key, const MenuItem& item, const MenuColours& colours) {
  std::string s = ColourCode(colours.Bracket);
  s += '(';
  s += ColourCode(colours.Key);
  s += key;
  s += ColourCode(colours.Bracket);
  s += ") ";
  const std::string_view name = NameOf(item);
  s += ColourCode(colours.Name);
  s += name;
  if (item.Cost > 0) {
    if (name.size() < 20) s.append(20 - name.size(), ' ');
    s += ColourCode(colours.Cost);
    s += RightAligned(item.Cost, 9);
  }
  if (item.Number >= 0) {
    s += ColourCode(colours.Number);
    s += RightAligned(item.Number, 9);
  }
  if (!item.Note.empty()) {
    s += ColourCode(colours.Note);
    s += NoteOf(item);
  }
  s += "\r\n";
  Write(s);
}

char Door::ItemMenu(std::string_view title, const MenuColours& colours, char count, bool with_help,
                    const MenuStatus* status, const std::array<MenuItem, 9>& items) {
  const int n = std::clamp(count - '0', 0, 9);
  size_t longest = NameOf(items[0]).size();
  for (int i = 0; i < n; ++i) longest = std::max(longest, NameOf(items[static_cast<size_t>(i)]).size());
  int width = static_cast<int>(longest) + 6;
  if (items[0].Cost > 0) width += 10;
  if (items[0].Number >= 0) width += 12;

  SetColour(colours.Title);
  Write(title);
  NewLine();
  WriteDivider(width, colours.Divider);
  std::string allowed = "0";
  for (int i = 0; i < n; ++i) {
    const char key = static_cast<char>('1' + i);
    DrawMenuItem(key, items[static_cast<size_t>(i)], colours);
    allowed += key;
  }
  if (with_help) {
    DrawMenuItem('?', MenuItem{"Help", -1, -1, ""}, colours);
    allowed += '?';
  }
  DrawMenuItem('0', MenuItem{"Quit", -1, -1, ""}, colours);
  WriteDivider(width, colours.Divider);

  if (status) {
    std::string s = "You have ";
    s += HighlightNumber(status->Coins);
    s += " coins and ";
    s += HighlightNumber(status->TurnsLeft);
    s += " Turns left.\r\n";
    Write(s);
  }
  std::string prompt = ColourCode(15);
  prompt += "Choice";
  prompt += ColourCode(7);
  prompt += "> ";
  Write(prompt);
  const char choice = GetChoice(allowed, '0');
  SetColour(15);
  if (choice == '0') {
    Write("Done");
  } else if (choice == '?') {
    Write("Help Me!");
  } else {
    Write(NameOf(items[static_cast<size_t>(choice - '1')]));
  }
  NewLine();
  SetColour(7);
  return choice;
}

}  // namespace cts
