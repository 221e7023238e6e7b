// The door session: the caller's particulars from the door file, the door
// device on the caller's port, the node lock INUSE.FLG that keeps a second
// node out of the same game, and the sysop's two status lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/door/door_settings.h"

namespace cts {

struct Game;

inline constexpr const char* kNodeLockName = "INUSE.FLG";

// A lock younger than this (in days) belongs to a caller who is still playing.
inline constexpr double kNodeLockHoldDays = 1.0 / 24.0;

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

// A running game writes the time into its lock again this often (in days)
// while its caller plays, so that only the lock of a program that is gone
// grows an hour old.
inline constexpr double kNodeLockRefreshDays = 1.0 / 1440.0;

// Checks and writes INUSE.FLG; a lock held by another caller for less than
// an hour refuses this caller (exit code 0). On success registers
// ReleaseNodeLock as an exit handler, keeps the lock fresh while the door
// waits for keys and checks it before every save of the records.
void ClaimNodeLock(Game& g);
// The name on the last line of a lock written less than an hour ago; nothing
// when there is no lock or only an older one (of a program that is gone). A
// lock that does not begin with a time ends the program (run-time error 106).
std::optional<std::string> LiveNodeLockHolder(Game& g);
// Writes INUSE.FLG for this run under the door settings' user name, without
// looking at what was there, and keeps it as ClaimNodeLock does.
void TakeNodeLock(Game& g);
// While the lock is held: every kNodeLockRefreshDays the lock is checked and
// its time rewritten; before a save it is always checked, and rewritten when
// that much time has passed. A lock that is no longer this run's (another
// node took it over) ends the program with exit code 0, telling the caller,
// without writing anything; a lock that is not there at all (the sysop
// deleted it) is simply written again.
void KeepNodeLock(Game& g, bool before_save);
// Run before the record files (or any file the lock guards) are written:
// while the lock is held, what the caller was sent goes out first, then the
// lock is checked as KeepNodeLock does before a save.
void KeepNodeLockForSave(Game& g);
// How many ms until KeepNodeLock next rewrites the lock (0: now); a key
// wait that sleeps wakes for it then.
int64_t NodeLockDueInMs(Game& g);
// INUSE.FLG still holds what this run last wrote into it.
bool NodeLockStillOurs(Game& g);
// Deletes INUSE.FLG while it is still this run's own; a failure is ignored.
void ReleaseNodeLock(Game& g);

// The node lock's first line: a day number as a 17-character real in
// scientific notation (" 1.3149458333E+04").
std::string FormatLockTime(double day_number);

// The sysop's status lines, on the local screen only: row 1 shows the port
// and speed, the title and the version; row 25 shows the caller's name and
// two fields about the caller's empire. Door output keeps to rows 2-24.
void DrawTopStatusLine(Game& g, std::string_view title, std::string_view version,
                       uint8_t title_colour, uint8_t line_colour);
void DrawBottomStatusLine(Game& g, std::string_view middle_text, std::string_view right_text,
                          uint8_t text_colour, uint8_t bar_colour);

}  // namespace cts
