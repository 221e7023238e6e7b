/*
 * Lets the sysop rename the bank, the food market and the pirate teams through two nested menus.
 * The outer menu edits names in g.extra and hands choice 3 to the team menu, which edits
 * g.rec.Pirates. Edits go straight into the shared Game with no undo, and both stores are written
 * once, when the outer loop ends.
 */
#include "game/session/editor.h"

#include <array>
#include <string>

#include "game/files/game_files.h"
#include "game/files/settings_store.h"
#include "base/text.h"

namespace cts {

namespace {

constexpr int kNameLength = 28;

// Asks for a new name with the current one as the hint; Enter keeps it.
void EditName(Door& door, const char* question, std::string& name) {
  door.Write(question);
  door.Write(door.BracketHint("Default=" + name, ""));
  const std::string answer = door.ReadLine(kNameLength);
  if (!answer.empty()) name = LeftText(answer, kNameLength);
}

// The team's name in its colour, then back to grey.
std::string ColouredName(Door& door, const PirateTeam& team) {
  // The colour codes become part of the string, so the name can sit inside a prompt written with
  // one call; the closing code 7 keeps the colour from running on.
  std::string s = door.ColourCode(team.TeamColour);
  s += team.TeamName;
  s += door.ColourCode(7);
  return s;
}

}  // namespace

void RunSysopEditor(Game& g) {
  Door& door = g.door;
  door.SetColour(7);
  std::array<MenuItem, 9> items{};
  items[0].Name = "Bank Name";
  items[1].Name = "Food Market Name";
  items[2].Name = "Pirate Names";
  const MenuColours colours{.Title = 15, .Divider = 3, .Bracket = 3, .Key = 11,
                            .Name = 7, .Cost = 15, .Number = 15, .Note = 15};
  for (;;) {
    const char choice = door.ItemMenu("Sysop Editor", colours, '3', false, nullptr, items);
    if (choice == '0') break;
    switch (choice) {
      case '1':
        EditName(door, "Name of your bank? ", g.extra.BankName);
        break;
      case '2':
        EditName(door, "Name of your food market? ", g.extra.FoodMarketName);
        break;
      case '3':
        EditPirateTeams(g);
        break;
      default:
        break;
    }
  }
  // EditPirateTeams saves nothing itself: its changes wait in g.rec for the second call here.
  SaveExtraSettings(g);
  SaveGameFiles(g);
}

void EditPirateTeams(Game& g) {
  Door& door = g.door;
  // The menu shows the names as they are now, for the whole sub-editor.
  std::array<MenuItem, 9> items{};
  for (size_t k = 0; k < items.size(); ++k) items[k].Name = LeftText(g.rec.Pirates[k].TeamName, 30);
  const MenuColours colours{.Title = 15, .Divider = 4, .Bracket = 4, .Key = 15,
                            .Name = 7, .Cost = 15, .Number = 15, .Note = 15};
  for (;;) {
    const char choice = door.ItemMenu("Pirate Name Editor", colours, '9', false, nullptr, items);
    if (choice < '1' || choice > '9') break;
    PirateTeam& team = g.rec.Pirates[static_cast<size_t>(choice - '1')];
    std::string prompt = "Rename ";
    prompt += ColouredName(door, team);
    prompt += " to: ";
    door.Write(prompt);
    const std::string name = door.ReadLine(kNameLength);
    if (!name.empty()) team.TeamName = name;

    prompt = "Set Color of ";
    // Built after the rename, so it shows the new name, still in the old colour.
    prompt += ColouredName(door, team);
    prompt += " to (0-15): ";
    door.Write(prompt);
    const int32_t colour = door.ReadNumber(team.TeamColour);
    // An answer such as 16 leaves the colour as it was; the test precedes the cast, which would
    // turn 256 into 0.
    if (colour >= 0 && colour <= 15) team.TeamColour = static_cast<uint8_t>(colour);
  }
}

}  // namespace cts
