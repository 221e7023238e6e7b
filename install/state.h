// What the installer holds for the whole run: the game, the chosen door
// format and the sysop's answers. Moving back through the wizard keeps them;
// a later pass overwrites them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace cts::install {

// Where the caller's particulars stand in the BBS's drop file, in SETUP.QH's
// order (0 = not in this drop file).
enum LayoutLine {
  kNameLine,
  kLastNameLine,
  kIbmLine,
  kAnsiLine,
  kScreenLinesLine,
  kBaudLine,
  kComPortLine,
  kTimeLeftLine,
};
using DropLayout = std::array<uint16_t, 8>;

struct InstallerState {
  std::string GameCode;      // upper-cased, at most 31 characters
  int BbsType = 0;           // 1-19 into the BBS table
  std::string DropFileName;  // or "(void)"
  DropLayout DropFileLayout{};
  std::string GameDir;  // ends with "\" or "/"
  std::string BbsDir;   // ends with "\" or "/"
  int32_t LockedBaud = 0;
  std::string AnsiScorePath;
  std::string TextScorePath;
  // Where RESOURCE.DAT and the program file are looked for: the directory
  // INSTALL runs in ("" = the current directory, else ending with "/").
  std::string WorkDir;
};

}  // namespace cts::install
