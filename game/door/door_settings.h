// The caller's settings for this run, from DOORFILE.QH and the command line.
#pragma once

#include <cstdint>
#include <string>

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
};

}  // namespace cts
