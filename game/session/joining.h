// Finding the caller's empire, or founding a new one.
#pragma once

namespace cts {

struct Game;

// Sets CurrentLetter for the caller (matched by the first 28 characters of
// the user name), founding an empire in the first free slot when the caller
// has none. A full game, or an empty empire name, ends the program (code 0).
void FindOrFoundEmpire(Game& g);

}  // namespace cts
