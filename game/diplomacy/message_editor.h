// The message editor: twenty lines typed key by key, with the save and abort
// commands, colour codes and wrapping. Messages between players and messages
// to other boards use it alike.
#pragma once

#include "game/diplomacy/message_record.h"

namespace cts {

struct Game;

// Lets the player type the lines (those of a cleared record) and tidies
// them; true when the player saved, false when the message was aborted.
//
// "/S" or "/A" alone on a line (any case) saves or aborts. A slash, a digit
// and "N" or "L" store the colour byte digit (N) or digit + 8 (L) and show a
// mark in that colour. Keys below a blank other than Backspace and Enter,
// and the byte 255, are not taken, so no terminal control byte is ever
// stored; DEL counts as Backspace.
bool EditMessage(Game& g, MessageLines& lines);

}  // namespace cts
