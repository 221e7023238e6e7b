#include "game/economy/regions.h"

#include <algorithm>
#include <string_view>

#include "game/context.h"
#include "game/rules/economy_math.h"
#include "game/economy/menu_text.h"

namespace cts {

const std::array<RegionKind, 7> RegionKinds = {{
    {'C', "Coastal", "COASTAL", &EmpireRecord::CoastalRegions},
    {'R', "River", "RIVERS", &EmpireRecord::RiverRegions},
    {'A', "Agricultural", "AGRICULTURE", &EmpireRecord::AgriculturalRegions},
    {'D', "Desert", "DESERT", &EmpireRecord::DesertRegions},
    {'I', "Industrial", "INDUSTRY", &EmpireRecord::IndustrialRegions},
    {'U', "Urban", "URBAN", &EmpireRecord::UrbanRegions},
    {'M', "Mountain", "MOUNTAINS", &EmpireRecord::MountainRegions},
}};

const RegionKind* FindRegionKind(char letter) {
  for (const auto& k : RegionKinds) {
    if (k.Letter == letter) return &k;
  }
  return nullptr;
}

namespace {

constexpr std::string_view kRegionKeys = "\r?ACDIMRU";

// One key of a region prompt, echoed: "Quit" for Enter, the kind's label
// for a kind, nothing for "?". Gives the kind, or null for Enter and "?"
// (*key tells which).
const RegionKind* ReadRegionKey(Door& d, char* key) {
  *key = ReadMenuKey(d, kRegionKeys);
  const RegionKind* kind = FindRegionKind(*key);
  if (*key == kEnterKey) {
    d.Write("Quit");
  } else if (kind != nullptr) {
    d.Write(d.Highlight(kind->Label));
  }
  d.NewLine();
  return kind;
}

// "Your choice? " until a kind is chosen (the table is shown again after
// "?"): the kind, or null when the caller pressed Enter.
const RegionKind* ChooseRegionKind(Game& g) {
  for (;;) {
    g.door.Write("Your choice? ");
    char key = 0;
    const RegionKind* kind = ReadRegionKey(g.door, &key);
    if (key == kEnterKey) return nullptr;
    if (kind != nullptr) return kind;
    ShowRegionTable(g);
  }
}

// How many regions of the kind to buy or drop (the verb), up to max; more
// than that counts as nothing.
int32_t AskRegionCount(Door& d, std::string_view verb, const RegionKind& kind, int32_t max) {
  WriteHowMany(d, verb);
  d.Write(d.Highlight(kind.Label) + " regions? " + d.MaxHint(max, 0));
  const int32_t number = d.ReadNumber(0);
  return number > max ? 0 : number;
}

}  // namespace

void ShowRegionTable(Game& g) {
  Door& d = g.door;
  const EmpireRecord& e = g.CurrentEmpire();
  d.SetColour(15);
  d.WriteLine("Key Name            Owned");
  d.WriteDivider(25, 13);
  for (const auto& k : RegionKinds) {
    d.SetColour(5);
    d.Write("(");
    d.SetColour(15);
    d.Write(k.Letter);
    d.SetColour(5);
    d.Write(") ");
    d.SetColour(14);
    d.Write(PadTo(k.Label, 16));
    d.SetColour(15);
    d.Write(RightAligned(e.*k.Count, 5));
    d.NewLine();
  }
  d.WriteDivider(25, 13);
}

void BuyRegions(Game& g, int32_t price) {
  Door& d = g.door;
  ShowRegionTable(g);
  bool table_shown = true;
  for (;;) {
    EmpireRecord& e = g.CurrentEmpire();
    int32_t max = price > 0 ? e.Coins / price : 0;
    max = std::min(max, g.rec.Data.MarketLand);
    if (max <= 0) return;
    // After a purchase the table, with the new counts, comes again: the
    // question is never left alone below a table scrolled away.
    if (!table_shown) ShowRegionTable(g);
    table_shown = false;
    const RegionKind* kind = ChooseRegionKind(g);
    if (kind == nullptr) return;
    const size_t index = static_cast<size_t>(kind - RegionKinds.data());
    if (e.RegionHelpSeen[index] == 0) {
      // A missing help file shows nothing; the help counts as seen all the same.
      d.ShowFileSection(g.File("CTREGION.HLP"), kind->HelpSection);
      e.RegionHelpSeen[index] = 1;
    }
    const int32_t number = AskRegionCount(d, "Buy", *kind, max);
    AddClamped(e.*kind->Count, number);
    e.Coins -= price * number;  // number <= Coins div price
    g.rec.Data.MarketLand -= number;
  }
}

void DropRegions(Game& g) {
  Door& d = g.door;
  ShowRegionTable(g);
  bool table_shown = true;
  for (;;) {
    EmpireRecord& e = g.CurrentEmpire();
    if (TotalRegions(e) <= 0) return;
    if (!table_shown) ShowRegionTable(g);
    table_shown = false;
    const RegionKind* kind = ChooseRegionKind(g);
    if (kind == nullptr) return;
    const int32_t number = AskRegionCount(d, "Drop", *kind, e.*kind->Count);
    e.*kind->Count -= number;
    AddClamped(g.rec.Data.MarketLand, number);
  }
}

void AssignNewRegions(Game& g) {
  Door& d = g.door;
  ShowRegionTable(g);
  for (;;) {
    EmpireRecord& e = g.CurrentEmpire();
    if (e.UnassignedRegions <= 0) return;
    d.SetColour(1);
    d.Write("[");
    d.SetColour(11);
    d.WriteNumber(e.UnassignedRegions);
    d.SetColour(7);
    d.Write(" Regions left");
    d.SetColour(1);
    d.Write("]");
    d.SetColour(7);
    d.Write(" Your choice? ");
    char key = 0;
    const RegionKind* kind = ReadRegionKey(d, &key);
    if (kind == nullptr) {
      // Enter cannot leave while regions are unassigned; "?" shows the table.
      if (key == '?') ShowRegionTable(g);
      continue;
    }
    d.Write("How many " + d.Highlight(kind->Label) + " regions? " +
            d.MaxHint(e.UnassignedRegions, 0));
    int32_t number = d.ReadNumber(0);
    if (number > e.UnassignedRegions) number = 0;
    AddClamped(e.*kind->Count, number);
    e.UnassignedRegions -= number;
  }
}

}  // namespace cts
