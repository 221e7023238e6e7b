// The EDIT job: the sysop renames the bank and the food market and renames
// and recolours the nine pirate teams, at the local console.
#pragma once

#include "game/context.h"

namespace cts {

// The editor menu; on leaving it saves the settings store and the game files.
// The game files must have been loaded (LoadGameFiles) before.
void RunSysopEditor(Game& g);
// The pirate-team sub-editor (names and colours of PirateTable).
void EditPirateTeams(Game& g);

}  // namespace cts
