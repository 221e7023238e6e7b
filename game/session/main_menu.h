// The caller's part of the game: joining, the main menu and everything
// reached from it. Returns when the caller quits.
#pragma once

namespace cts {

struct Game;

void RunMainMenu(Game& g);

// The list of bulletins in BULLETIN.LST and the prompt that shows one.
void ShowBulletins(Game& g);

// Closes the door towards the caller and writes the score table to
// CTSCORES.ANS (with colour sequences) and CTSCORES.TXT (plain text).
void WriteExitScreens(Game& g);

}  // namespace cts
