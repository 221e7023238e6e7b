/*
 * Draws the addressee picker and the frame, heading and text of a message. The picker edits the
 * caller's list and the screen in step. For the body, the stored lines first get their running
 * colour, then the end is looked for in those prefixed lines, and each line is filtered only as it
 * is written.
 */
#include "game/diplomacy/message_view.h"

#include <algorithm>
#include <string>

#include "base/text.h"
#include "game/door/door.h"

namespace cts {

namespace {

void WriteLetters(Door& d, const std::vector<char>& picks, size_t from) {
  d.SetColour(11);
  for (size_t i = from; i < picks.size(); ++i) d.Write(picks[i]);
  d.SetColour(7);
}

void WritePickerPrompt(Door& d, const std::vector<char>& picks) {
  d.SetColour(9);
  d.Write("(");
  d.SetColour(11);
  d.Write("A");
  d.SetColour(3);
  d.Write("-");
  d.SetColour(11);
  d.Write("Y");
  d.SetColour(3);
  d.Write(",");
  d.SetColour(11);
  d.Write("?");
  d.SetColour(3);
  d.Write("=List");
  d.SetColour(9);
  d.Write(")");
  d.SetColour(7);
  d.Write(" Send to: ");
  WriteLetters(d, picks, 0);
}

// Expects the cursor right after the last letter shown. Taking C out of A, C, F blanks the F,
// steps back once onto the C and writes F there, leaving AF. The steps are counted before the
// erase, while the list still matches the screen.
void Toggle(Door& d, std::vector<char>& picks, char letter) {
  auto it = std::find(picks.begin(), picks.end(), letter);
  if (it == picks.end()) {
    picks.push_back(letter);
    d.SetColour(11);
    d.Write(letter);
    d.SetColour(7);
    return;
  }
  const auto p = static_cast<size_t>(it - picks.begin());
  d.Write("\b \b");
  for (size_t i = p + 1; i < picks.size(); ++i) d.Write('\b');
  picks.erase(it);
  WriteLetters(d, picks, p);
}

MessageLines DisplayLines(const MessageRecord& m) {
  MessageLines out;
  char colour = 7;
  for (size_t i = 0; i < out.size(); ++i) {
    // The colour byte takes one place, so a stored line of 80 characters loses its last one.
    std::string line = std::string(1, colour) + m.Lines[i];
    if (line.size() > kMessageLineLength) line.resize(kMessageLineLength);
    // Runs after the cut, so a colour byte that was cut off does not reach the next line.
    for (char c : line) {
      if (static_cast<uint8_t>(c) <= 15) colour = c;
    }
    out[i] = std::move(line);
  }
  return out;
}

size_t BodyLength(const MessageLines& lines) {
  for (size_t i = lines.size(); i-- > 0;) {
    const size_t at = UpperText(lines[i]).find("/S");
    if (at != std::string::npos && at < 5) return i;
  }
  return lines.size();
}

}  // namespace

void PickAddressees(Door& d, std::vector<char>& picks, const std::function<bool(char)>& can_pick,
                    const std::function<void()>& list) {
  auto toggle = [&](char letter) {
    if (can_pick(letter)) Toggle(d, picks, letter);
  };
  WritePickerPrompt(d, picks);
  for (;;) {
    const char key = d.GetChoice("\r?ABCDEFGHIJKLMNOPQRSTUVWXYZ", '\r');
    if (key == '\r') return;
    if (key == '?') {
      list();
      WritePickerPrompt(d, picks);
    } else if (key == 'Z') {
      // Flips each slot by itself: with A chosen and A, B and C allowed, the result is B and C.
      for (int i = 0; i < kEmpireCount; ++i) toggle(IndexLetter(i));
    } else {
      toggle(key);
    }
  }
}

void WriteMessageFrom(Door& d, uint8_t frame) {
  d.SetColour(frame);
  d.Write('\xDA');
  d.WriteDivider(78, frame);
  d.SetColour(frame);
  d.Write("\xB3 ");
  d.SetColour(7);
  d.Write("Message From: ");
}

void WriteMessageBody(Door& d, const MessageRecord& m, uint8_t frame, int divider_width) {
  d.NewLine();
  d.SetColour(frame);
  d.Write('\xC3');
  d.WriteDivider(divider_width, frame);
  const MessageLines lines = DisplayLines(m);
  const size_t body = BodyLength(lines);
  for (size_t i = 0; i < body; ++i) {
    d.SetColour(frame);
    d.Write("\xB3 ");
    d.SetColour(7);
    d.WriteWrapped(SafeText(lines[i], true, true));
  }
}

}  // namespace cts
