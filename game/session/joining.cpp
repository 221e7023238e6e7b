/*
 * Points g.CurrentLetter at the caller's empire, looking first for a record with the caller's name
 * and then for a free slot to found one in. An empty PlayerName is what marks a slot as free. A
 * new empire lives only in memory when this returns, so a later SaveGameFiles has to store it.
 */
#include "game/session/joining.h"

#include <string>

#include "game/context.h"
#include "game/files/game_files.h"
#include "game/rules/economy_math.h"

namespace cts {

namespace {

// Owner names are compared on their first 28 characters.
constexpr size_t kOwnerNameLength = 28;
constexpr int kEmpireNameLength = 28;

// A shorter name comes back whole; the comparison is case-sensitive.
std::string OwnerKey(const std::string& name) { return name.substr(0, kOwnerNameLength); }

}  // namespace

void FindOrFoundEmpire(Game& g) {
  Door& d = g.door;
  const std::string& user = g.door_settings.UserName;
  g.CurrentLetter = 'A' - 1;
  for (int i = 0; i < kEmpireCount; ++i) {
    const EmpireRecord& e = g.rec.Empires[static_cast<size_t>(i)];
    // A free slot belongs to nobody, whatever the caller's name.
    if (!e.PlayerName.empty() && OwnerKey(e.PlayerName) == OwnerKey(user)) {
      g.CurrentLetter = IndexLetter(i);
      return;
    }
  }

  // The character before 'A' stands for no slot found, which the test after the loop relies on.
  char slot = 'A' - 1;
  for (int i = 0; i < kEmpireCount; ++i) {
    if (g.rec.Empires[static_cast<size_t>(i)].PlayerName.empty()) {
      slot = IndexLetter(i);
      break;
    }
  }
  if (slot < 'A') {
    d.WriteLine("Sorry.  This game is currently full!");
    SaveGameFiles(g);
    EndProgram(0);
  }

  // Set before CurrentEmpire() is called, so that it refers to the new slot.
  g.CurrentLetter = slot;
  EmpireRecord& e = g.CurrentEmpire();
  d.Write("Welcome to " + d.Highlight("Cinder Thrones Supreme") + "!");
  d.NewLine();
  InitEmpireRecord(g, e);

  for (;;) {
    d.Write("Name your Dominion, ");
    d.SetColour(14);
    d.Write(user);
    d.SetColour(7);
    d.Write(": ");
    d.SetColour(15);
    e.EmpireName = d.ReadLine(kEmpireNameLength);
    if (e.EmpireName.empty()) {
      d.WriteLine("Exiting...");
      EndProgram(0);  // nothing saved: the slot stays free on disk
    }
    d.Write("Name Your Empire ");
    d.SetColour(14);
    d.Write(e.EmpireName);
    d.SetColour(7);
    d.Write("?");
    if (d.AskYesNo() == 'Y') break;
  }

  // Written only once the empire's name is confirmed, and cut to the same key the search compares.
  e.PlayerName = OwnerKey(user);
  e.EmpireId = g.rec.Data.NextEmpireId;
  AddClamped(g.rec.Data.NextEmpireId, 1);  // a damaged GAMEDATA.CT never makes it wrap

  d.Write("Would you like Instructions?");
  if (d.AskNoYes() == 'Y') d.ShowCodedFile(g.File("CTSINS.TXT"));
}

}  // namespace cts
