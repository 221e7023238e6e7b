// The local screen's side of every character the door writes: a small ANSI
// interpreter that draws on the sysop's console.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"

namespace cts {

class LocalAnsi {
 public:
  explicit LocalAnsi(LocalConsole& console) : console_(console) {}
  void LocalAnsiWrite(uint8_t ch);
  void LocalWriteChar(uint8_t ch);

 private:
  LocalConsole& console_;
  std::string pending_;
  int saved_row_ = -1, saved_col_ = -1;
  int foreground_ = 7, background_ = 0;
  bool bold_ = false, blink_ = false, reverse_ = false;
  bool changed_ = false;
};

}  // namespace cts
