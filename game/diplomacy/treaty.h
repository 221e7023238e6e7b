// Treaties between the empires of one game: the treaty menu, the answers to
// proposals at the addressee's next visit, the relations list, and the
// upkeep of TREATY.CT by the daily maintenance.
//
// An agreed treaty is a relation code (RelationCode) held equally in both
// empires' Relation arrays.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "game/diplomacy/treaty_record.h"
#include "game/screens/relations.h"

namespace cts {

struct Game;

// The treaty menu (before the first turn of a visit with turns).
void RunTreatyMenu(Game& g);

// Puts the proposals and breaks addressed to the current empire to its owner
// (at the start of a visit with turns). The answers change the relations in
// memory; each answer is committed at once, its record emptied and the
// sender's report filed together with the relations.
void HandleTreatyMail(Game& g);

// TREATY.CT as records, in file order; a torn record at the end is left out.
std::vector<TreatyRecord> DecodeTreatyFile(std::span<const uint8_t> bytes);
std::vector<uint8_t> EncodeTreatyFile(const std::vector<TreatyRecord>& records);

// Queues the record after the last whole record of TREATY.CT (created when
// missing) for the next commit.
void AppendTreaty(Game& g, const TreatyRecord& r);
void EmptyTreaty(TreatyRecord& r);

// Daily maintenance: drops the handled records, and those addressed to an
// empire that no longer holds its slot (they could never be answered).
void CompactTreaties(Game& g);

// When an empire is removed: its own proposals and breaks are emptied.
void VoidTreaties(Game& g, int32_t empire_id);

// When an empire is removed: every relation with its slot, both ways, ends.
void ClearRelations(Game& g, char letter);

}  // namespace cts
