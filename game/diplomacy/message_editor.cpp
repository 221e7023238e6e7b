#include "game/diplomacy/message_editor.h"

#include <cctype>
#include <string>

#include "base/keys.h"
#include "base/text.h"
#include "game/context.h"

namespace cts {

namespace {

constexpr int kLastColumn = static_cast<int>(kMessageLineLength);

void WriteHelp(Door& d) {
  d.NewLine();
  d.NewLine();
  d.Write(d.BracketHint("/S", "= Save.  ") + d.BracketHint("/A", "= Abort.  "));
  d.NewLine();
  d.Write(d.BracketHint("/#N", "= Change Color - Normal ") +
          d.BracketHint("/#L", "= Change Color - Bright. ") + " # = a Number 0-7");
  d.NewLine();
  d.NewLine();
  d.WriteDivider(78, 8);
}

// The typed line as a command: trailing blanks and the Enter taken off.
std::string CommandOf(const std::string& line) {
  std::string s = line;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (!s.empty() && s.back() == '\r') s.pop_back();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return UpperText(s);
}

// A line as it is kept: one trailing Enter, then trailing blanks (never below
// one character), then one trailing Enter again taken off.
std::string Tidy(std::string s) {
  if (!s.empty() && s.back() == '\r') s.pop_back();
  while (s.size() > 1 && s.back() == ' ') s.pop_back();
  if (!s.empty() && s.back() == '\r') s.pop_back();
  if (s.size() > kMessageLineLength) s.resize(kMessageLineLength);
  return s;
}

}  // namespace

bool EditMessage(Game& g, MessageLines& lines) {
  Door& d = g.door;
  WriteHelp(d);
  // Every line is worked on at its full width, blank-filled.
  for (auto& l : lines) {
    l.resize(kMessageLineLength, ' ');
  }
  int row = 1;
  int column = 1;
  bool saved = false;
  bool aborted = false;
  while (!saved && !aborted) {
    uint8_t key = d.GetKey();
    if (key == kDelete) key = kBackspace;
    // No control byte is taken, nor 255, which the display takes for a line break.
    if ((key < 32 && key != kBackspace && key != kEnter) || key == 255) continue;
    std::string& line = lines[static_cast<size_t>(row - 1)];
    auto cell = [&line](int col) -> char& { return line[static_cast<size_t>(col - 1)]; };

    if (key == kBackspace) {
      if (column > 1) {
        cell(column) = ' ';
        --column;
        d.Write('\b');
      }
    } else if (key == kEnter) {
      cell(column) = '\r';
      // The line ends here: nothing left of an earlier try stays behind it.
      for (int c = column + 1; c <= kLastColumn; ++c) cell(c) = ' ';
      const std::string command = CommandOf(line);
      if (command == "/S") saved = true;
      if (command == "/A") aborted = true;
      ++row;
      column = 1;
      d.NewLine();
    } else {
      cell(column) = static_cast<char>(key);
      d.Write(static_cast<char>(key));
      const char upper = UpperChar(static_cast<char>(key));
      const bool colour_code = column >= 3 && cell(column - 2) == '/' &&
                               std::isdigit(static_cast<unsigned char>(cell(column - 1))) &&
                               (upper == 'N' || upper == 'L');
      if (colour_code) {
        d.Write("\b\b\b");
        const int colour = (cell(column - 1) - '0') + (upper == 'L' ? 8 : 0);
        d.SetColour(static_cast<uint8_t>(colour));
        d.Write('\xAF');
        d.SetColour(7);
        cell(column - 2) = static_cast<char>(colour);
        // The digit and the letter are typed over; until then they are blanks.
        cell(column - 1) = ' ';
        cell(column) = ' ';
        column -= 1;
      } else {
        ++column;
      }
      const bool slash_typed =
          (column - 1 >= 1 && cell(column - 1) == '/') || (column - 2 >= 1 && cell(column - 2) == '/');
      if ((column >= 70 && key == ' ') || (column > 74 && !slash_typed) || column > 77) {
        ++row;
        column = 1;
        d.NewLine();
      }
    }
    if (row > kMessageLineCount && !saved && !aborted) {
      d.Write("You have used your 20 lines.  Save?");
      if (d.AskYesNo() == 'Y') {
        saved = true;
      } else {
        aborted = true;
      }
    }
  }
  for (auto& l : lines) l = Tidy(l);
  if (saved) {
    d.SetColour(1);
    d.Write("Saving Message...");
  } else {
    d.SetColour(4);
    d.Write("Aborted...");
  }
  d.NewLine();
  d.SetColour(7);
  return saved;
}

}  // namespace cts
