// The relations list of an empire: its treaty with every other founded
// empire, by the names of the relation codes.
#pragma once

#include <cstdint>
#include <string_view>

namespace cts {

struct Game;

// The name of a relation code as menus and lists show it; "None" for 0 and
// for anything that is no code.
std::string_view RelationName(int32_t code);

// The relations list of the empire in slot letter (every other founded
// empire, with the listed empire's relation to it).
void ShowRelations(Game& g, char letter);

}  // namespace cts
