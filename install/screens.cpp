#include "install/screens.h"

#include <string>

namespace cts::install {

void WriteWrapped(kit::Screen& screen, std::string_view text) {
  LocalConsole& con = screen.Console();
  const int width = con.WindowRight() - con.WindowLeft() + 1;
  auto new_line = [&] {
    con.WriteChar('\r');
    con.WriteChar('\n');
  };
  size_t i = 0;
  size_t spaces = 0;
  bool line_start = true;  // at the start of the text or after a "\n"
  // The last word ended exactly at the right edge, so the window has already
  // put the cursor on the next row: a "\n" right after it ends that line and
  // must not leave an empty row.
  bool wrapped_at_edge = false;

  while (i < text.size()) {
    char c = text[i];
    if (c == '\n') {
      if (!wrapped_at_edge) new_line();
      wrapped_at_edge = false;
      spaces = 0;
      line_start = true;
      ++i;
      continue;
    }
    if (c == ' ') {
      ++spaces;
      ++i;
      continue;
    }
    size_t end = text.find_first_of(" \n", i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(i, end - i);
    int used = con.WhereX() - 1;
    if (used > 0 && used + static_cast<int>(spaces + word.size()) > width) {
      new_line();
    } else if (used > 0 || line_start) {
      // Blanks at the start of a line that the window wrapped are dropped.
      for (size_t k = 0; k < spaces; ++k) con.WriteChar(' ');
    }
    con.Write(word);
    wrapped_at_edge = !word.empty() && con.WhereX() == 1;
    spaces = 0;
    line_start = false;
    i = end;
  }
}

}  // namespace cts::install
