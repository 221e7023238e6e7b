// The three screens many features share: the status screen of one empire,
// the score table of all empires, and the target prompt through which every
// hostile or diplomatic action picks another empire.
#pragma once

#include <cstdint>

namespace cts {

struct Game;
class Door;
struct GameRecords;

// Status screen of any empire; full = the owner's own view (turns, bank and
// the protection line).
void ShowStatus(Game& g, char letter, bool full);

// The score table. With plain off, each letter is coloured by the current
// empire's relation with it.
void ShowScores(Game& g, bool plain);

// The score table written through another door (the score bulletins are
// written this way). current is the empire whose relations colour the
// letters; a letter outside 'A'..'Y' colours nothing.
void WriteScoreTable(Door& d, const GameRecords& rec, char current, bool plain);

// Returns 'A'..'Y', or 13 (Enter) when the player chose no target.
// listKind picks what '?' lists: '1'..'9' the sellers of that item, 'N' the
// score table, 'R' the relations; anything else lists nothing.
char ChooseTarget(Game& g, bool hostile, char listKind);

// The empires offering the item '1'..'9' on the trading market.
void ShowSellers(Game& g, char key);

// Asks whether to break the alliance with that empire; 'Y' or 'N'.
char ConfirmDoubleCross(Game& g, char letter);

// Three arrows (byte 175) in the colours c1, c2, c3, then colour 15.
void WriteArrows(Game& g, uint8_t c1, uint8_t c2, uint8_t c3);

}  // namespace cts
