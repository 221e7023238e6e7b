// The door's opening: the caller's particulars from the door file, the door
// device on the caller's port, the claim of the node lock (game/files/
// node_lock.h) that keeps a second program out of the same game, and the
// sysop's two status lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/door/door_settings.h"

namespace cts {

struct Game;

// Reads DOORFILE.QH and the /LOCKED= switch into the door settings, opens
// the door device on the caller's port (or the local console) and claims the
// node lock. A door file the door cannot work with ends the program: missing
// (exit code 0, with a word on the local screen), a number that is not a
// number (run-time error 106), or a port it cannot drive (exit code 0).
void OpenDoor(Game& g);

// Fills the door settings from DOORFILE.QH and the command line.
void ReadDoorFile(Game& g);

// The switches that name the caller's line when the board hands it over:
// /TELNET=<descriptor> (a connected telnet socket), /STDIO (standard input
// and output), /DOOR32=<path> (the line DOOR32.SYS describes: its comm type,
// handle and baud rate) and /UTF8 (the caller's terminal speaks UTF-8). The
// last of /TELNET=, /STDIO and /DOOR32= wins; /LOCAL beats them all. A switch
// the door cannot use is refused on the local screen (exit code 0).
void ReadLineSwitches(Game& g);

// The caller is on the program's own standard input and output: of the
// line switches /STDIO is the last, and there is no /LOCAL (the same rule
// as ReadLineSwitches, for the start of the program, which draws the
// sysop's screen on that terminal unless this holds).
bool StandardLineChosen(const std::vector<std::string>& args);

// The line the door settings describe.
LineSpec DoorLine(const DoorSettings& s);

// The sysop's status lines, on the local screen only: row 1 shows the port
// and speed, the title and the version; row 25 shows the caller's name and
// two fields about the caller's empire. Door output keeps to rows 2-24.
void DrawTopStatusLine(Game& g, std::string_view title, std::string_view version,
                       uint8_t title_colour, uint8_t line_colour);
void DrawBottomStatusLine(Game& g, std::string_view middle_text, std::string_view right_text,
                          uint8_t text_colour, uint8_t bar_colour);

}  // namespace cts
