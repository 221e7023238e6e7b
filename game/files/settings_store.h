// The game settings of a Game (g.extra), kept in CTSETUP.DAT in the game
// directory (game/records/settings_file.h holds the file's form).
//
// A missing file is created with the defaults. A damaged file stops the
// program with a message on the local console: exit code 106 for a bad
// number, 100 for anything else.
#pragma once

#include "game/context.h"
#include "game/records/settings_file.h"

namespace cts {

void LoadExtraSettings(Game& g);
void SaveExtraSettings(Game& g);

}  // namespace cts
