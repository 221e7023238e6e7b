// The caller's settings for this run, from DOORFILE.QH and the command line.
#pragma once

#include <cstdint>
#include <string>

#include "platform/line/line.h"

namespace cts {

struct DoorSettings {
  std::string UserName;  // line 1, upper-cased
  bool AnsiEnabled = true;
  bool SpecialEffects = true;
  bool LocalSwitch = false;
  bool CheckTimeSwitch = false;
  uint16_t BaudRate = 0;
  uint16_t ComPort = 0;  // 0 = local play
  int32_t MinutesLeft = 0;
  // The caller's line when the board hands it over instead of naming COM n
  // (/TELNET=, /STDIO, /DOOR32=); Serial with no descriptor means ComPort.
  LineKind Kind = LineKind::Serial;
  int Descriptor = -1;
  bool Utf8 = false;  // /UTF8: the caller's terminal speaks UTF-8
  bool Cp437 = false;  // /CP437: the caller's terminal speaks CP437 (it is not asked)
};

}  // namespace cts
