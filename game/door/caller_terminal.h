// The caller's terminal found out at the start of a call on a telnet or
// standard-I/O line: UTF-8 or CP437, and whether it speaks ANSI where the
// door file says plain text. /UTF8 or /CP437 on the command line says it
// instead, and nothing is asked.
#pragma once

namespace cts {

class Door;

// How long the terminal has to answer before it counts as an old CP437 one.
inline constexpr int kTerminalAnswerMs = 1000;

// Asks the terminal on the door's open line (a serial line, and local play,
// are never asked) and sets the door up for what it is: a UTF-8 terminal
// gets the line in front that speaks UTF-8, and a terminal that answers gets
// ANSI. What the caller typed meanwhile is read by the first prompt.
void FindCallerTerminal(Door& door);

}  // namespace cts
