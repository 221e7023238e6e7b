// Covert operations: spies are settled at once, the hostile operations are
// filed in COVERT.CT and settled by the next daily maintenance, whose reports
// tell both sides what came of them. A bribed agent inside another empire
// lets its owner expose that empire's operations for a day.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/records/records.h"
#include "game/diplomacy/covert_record.h"

namespace cts {

struct Game;
class RandomSource;

// --- rules (no caller on the line) ---

// A report for the queue: its recipient's EmpireId and its text.
struct CovertReport {
  int32_t RecipientId = 0;
  std::string Text;
  bool operator==(const CovertReport&) const = default;
};

// The success roll of every operation of attacker against target; divisor
// divides the attacker's agents. On success the attacker's Score grows.
bool CovertRoll(EmpireTable& empires, char attacker, char target, int32_t divisor, double today,
                RandomSource& rng);

// Settles the records in order on the empires' records: each filed operation
// is carried out or fails, and its record is emptied. Returns the reports to
// queue, in order.
std::vector<CovertReport> SettleCovertOps(EmpireTable& empires,
                                          std::vector<CovertOpRecord>& records, double today,
                                          RandomSource& rng);

// --- COVERT.CT ---

std::vector<CovertOpRecord> DecodeCovertFile(std::span<const uint8_t> bytes);
std::vector<uint8_t> EncodeCovertFile(const std::vector<CovertOpRecord>& records);
void ClearCovertOp(CovertOpRecord& r);

// Queues the record after the last whole record of COVERT.CT (created when
// missing) for the next commit, which keeps the coins and the agent the
// operation took.
void FileCovertOp(Game& g, const CovertOpRecord& r);

// Daily maintenance: settles every filed operation on the records in memory
// and queues its reports. The emptied records, and the reports, reach the
// disk with the next commit, together with what the operations did, or not
// at all.
void SettleCovertOps(Game& g);

// Daily maintenance, after the settling: drops the empty records (with the
// next commit, as above).
void CompactCovertOps(Game& g);

// When an empire is removed: its filed operations are emptied (with the
// next commit, which removes the empire).
void VoidCovertOps(Game& g, int32_t empire_id);

// When an empire is removed: the agents other empires had bribed in it, and
// the exposures they bought of it, go with it (they are kept by letter, and
// a new empire in the slot is another empire).
void ForgetBribesIn(Game& g, char letter);

// --- screens ---

// The covert menu, offered again while the current empire has agents and
// its owner has not left it with its quit key.
void RunCovertMenu(Game& g);

// One pass of the covert menu; key is the key chosen.
void CovertMenu(Game& g, char& key);

// Keys 1 and 6: the spy's report on target (its relations when relations is
// true, else its status).
void SendSpy(Game& g, char target, bool relations);

// Key 9: a bribed agent exposes an empire's operations for 24 hours.
void ExposeEnemyOps(Game& g);

// Once in every turn: the alarm about the current empire's agents bribed by
// others, with the investigation or the execution it offers.
void BribeInvestigation(Game& g);

}  // namespace cts
