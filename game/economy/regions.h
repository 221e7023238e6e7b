// The seven kinds of region and the prompts that buy, drop and assign them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace cts {

struct Game;
struct EmpireRecord;

struct RegionKind {
  char Letter;
  std::string_view Label;
  std::string_view HelpSection;  // section of CTREGION.HLP
  int32_t EmpireRecord::*Count;
};

// In display order, "CRADIUM"; the position is the index into RegionHelpSeen.
extern const std::array<RegionKind, 7> RegionKinds;

// The kind of a letter, or null.
const RegionKind* FindRegionKind(char letter);

// The table of the current empire's regions by kind.
void ShowRegionTable(Game& g);

// Buying regions from the land market at price each.
void BuyRegions(Game& g, int32_t price);

// Giving regions back to the land market.
void DropRegions(Game& g);

// Turns the current empire's unassigned regions into regions of chosen
// kinds; returns only when none are left.
void AssignNewRegions(Game& g);

}  // namespace cts
