// SETUP.QH as the installer writes it for a BBS with DOOR.SYS (GAP,
// Spitfire 3.0, TAG, Telegard, Wildcat 3.0), the drop file at the given path.
#pragma once

#include <string>

namespace cts::install::testing {

inline std::string DoorSysSetupQh(const std::string& drop_file) {
  return drop_file +
         "\n"
         "10   <- Line # of Username or First name\n"
         "0   <- Line # of Last name (0 if previous line was entire name)\n"
         "20   <- Line # of IBM characters (1 or Y or G = yes)\n"
         "0   <- Line # of ANSI support (1 or Y or G or C = yes)\n"
         "21   <- Line # of number of lines on the screen\n"
         "2   <- Line # of baud rate\n"
         "1   <- Line # of COM port\n"
         "19   <- Line # of time left, in minutes\n"
         "Enter 0 for any value not supported.\n";
}

}  // namespace cts::install::testing
