// Stands in for the main menu until it is built: the caller sees the door
// open and the status lines, presses a key, and the program ends normally.
#include "game/context.h"
#include "game/session/main_menu.h"

namespace cts {

void RunMainMenu(Game& g) { g.door.Pause(); }

}  // namespace cts
