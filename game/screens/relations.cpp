/*
 * Names the relation codes and prints one empire's treaties as a table. ShowRelations walks the
 * slots, and the slot number serves both as the row's letter and as the index into the listed
 * empire's Relation array, whose code RelationName turns into text.
 */
#include "game/screens/relations.h"

#include <array>
#include <string>

#include "game/context.h"

namespace cts {

namespace {

// By relation code, from the peace treaty up.
constexpr std::array<std::string_view, 7> kRelationNames = {
    "Peace Treaty",      "Trade Agreement",   "Defense Agreement",     "Protective Alliance",
    "Soldier Alliance",  "Tank Defense Plan", "Full Defense Alliance",
};

}  // namespace

std::string_view RelationName(int32_t code) {
  // Keeps the table index in range: the peace treaty is entry 0, so the codes must stay
  // consecutive and in table order.
  if (code < RelationPeaceTreaty || code > RelationFullDefenseAlliance) return "None";
  return kRelationNames[static_cast<size_t>(code - RelationPeaceTreaty)];
}

void ShowRelations(Game& g, char letter) {
  Door& d = g.door;
  d.SetColour(15);
  d.NewLine();
  d.WriteDashTitle("Relations", 1);
  d.NewLine();
  d.NewLine();
  d.SetColour(15);
  d.Write("Id   Empire Name                          Relations");
  d.NewLine();
  d.WriteDivider(75, 1);
  const EmpireRecord& listed = g.rec.Empire(letter);
  for (int i = 0; i < kEmpireCount; ++i) {
    const char slot = IndexLetter(i);
    const EmpireRecord& e = g.rec.Empire(slot);
    if (e.EmpireId < 0 || slot == letter) continue;
    // A waiting key skips rows but is not read here; the closing divider is still drawn.
    if (d.KeyWaiting()) continue;
    d.SetColour(1);
    d.Write("[");
    d.SetColour(15);
    d.Write(slot);
    d.SetColour(1);
    d.Write("]");
    d.SetColour(11);
    std::string name = e.EmpireName;
    // Pads short names so the relations line up; longer ones are not cut.
    if (name.size() < 40) name.append(40 - name.size(), ' ');
    d.Write("  " + name);
    d.SetColour(9);
    d.Write(RelationName(listed.Relation[static_cast<size_t>(i)]));
    d.NewLine();
  }
  d.WriteDivider(75, 1);
}

}  // namespace cts
