// Packets between kingdoms: the queue CTS.LOC, the packet files in OUTBOUND
// and the inbound directory, and the dispatch of received records by type.
//
// Handling received packets runs with no caller on the line: the rules take
// the records and the packet bytes and return what is to change; the
// PLANETARY run applies it, file by file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/records/records.h"
#include "game/planetary/planet_config.h"
#include "game/records/commit_journal.h"
#include "game/records/planet_records.h"
#include "game/records/report_record.h"
#include "platform/random.h"

namespace cts {

struct Game;

// One packet entry: header fields and body.
struct PacketEntry {
  std::string Type;
  int16_t Destination = 0;
  std::vector<uint8_t> Body;
};
std::vector<uint8_t> EncodePacketEntry(const PacketEntry& e);

// The record types and the body length each needs.
struct PacketType {
  std::string_view Name;
  int16_t Length;
};
extern const std::array<PacketType, 8> kPacketTypes;
// The body length the type needs; -1 for a type this game does not know.
int RequiredBodyLength(std::string_view type);

// Every entry of a packet file or the queue, or where and why it is damaged:
// an entry cut inside its header, a negative Length, a Length that runs past
// the end of the file, or a body shorter than its type needs.
struct PacketScan {
  std::vector<PacketEntry> Entries;
  bool Damaged = false;
  size_t DamageAt = 0;  // offset of the damaged entry
  std::string Reason;
};
PacketScan ScanPackets(std::span<const uint8_t> bytes);

// GGG + "CTS$$." + KK + D, e.g. 007CTS$$.052 for game 7, kingdom 5, Tuesday.
std::string PacketFileName(int game_number, int kingdom, int day_of_week);

// --- the queue ---
// Appends one entry to CTS.LOC (creating it); the file is replaced whole, so
// a crash never leaves half an entry.
Status QueuePacket(Game& g, std::span<const uint8_t> body, std::string_view type, int destination);
Status QueuePackets(Game& g, const std::vector<PacketEntry>& entries);

// --- changes that reach the disk together ---
// Puts CTS.LOC with the entries added into the commit (after what the commit
// already gives it); the failure of reading it.
Status AddToQueue(Game& g, FileCommit& commit, const std::vector<PacketEntry>& entries);
// What a player's action against another kingdom changes, with everything
// pending, the record files as they stand in memory and the turn counted as
// played, as one commit (CommitTurnSoFar, game/files/game_files.h; the node
// lock is checked first, as for every save).
PlanetaryStatus CommitPlayerAction(Game& g, FileCommit commit);
// Carries the commit out while the node lock is still this run's (a lock
// another node took over ends the program before anything is written).
PlanetaryStatus CommitWhileHolding(Game& g, const FileCommit& c);

// --- handling received entries ---
// What the entries of one packet file change. The handlers of further record
// types add their own effects here.
struct InboundEffects {
  std::vector<PlanetRecord> Recons;  // to be written into PLANET.CTS
  std::vector<PacketEntry> Queue;    // to be appended to CTS.LOC
  std::vector<ReportRecord> Reports;  // to be appended to REPORTS.CT
  std::vector<std::string> News;      // entries for CTNEWS.TOD
  std::vector<std::vector<uint8_t>> Messages;  // records for MESSAGES.CTF
  std::vector<std::string> Refusals;  // entries not taken, each with its reason
  bool SentPartiesChanged = false;    // a party came home: SENTATCK.CT is rewritten
  bool SentOpsChanged = false;        // an operation's result came: SENTOPS.CT is rewritten
};

// What a handler works on: the records (a working copy the run commits once
// the whole file is handled), the random source and the time.
struct PacketContext {
  GameRecords& Rec;
  RandomSource& Rng;
  int16_t OwnKingdom = 0;
  DateTime7 Now;
  InboundEffects& Out;
  const KingdomTable* Kingdoms = nullptr;  // the node list
  const std::vector<PlanetRecord>* Planets = nullptr;  // PLANET.CTS, kingdom k at [k-1]
  double Today = 0;
  int16_t Sender = 0;  // the kingdom the packet file comes from
  // The attack parties this board sent that have not come back yet
  // (SENTATCK.CT); a result is taken only for one of them, and only once.
  std::vector<AttackPartyRecord>* SentParties = nullptr;
  // The same for the terrorist operations sent (SENTOPS.CT).
  std::vector<TerroristOpBody>* SentOps = nullptr;
};

// The last recon of kingdom k: one received earlier in the same file, or the
// one PLANET.CTS holds; a record with no recon for a kingdom outside 1..50.
PlanetRecord ReconOf(const PacketContext& ctx, int kingdom);
// The kingdom's name in the node list; empty when it is not listed.
std::string KingdomName(const PacketContext& ctx, int kingdom);
bool IsKingdomNumber(int kingdom);

using PacketHandler = void (*)(PacketContext& ctx, std::span<const uint8_t> body);
// The handler of a record type; nullptr for a type that is read over (an
// unknown one, or one this version does not handle yet).
PacketHandler FindPacketHandler(std::string_view type);
// Why an entry of a packet file from kingdom ctx.Sender is not taken, or
// empty when it is: it must be addressed to this kingdom, name the sender as
// its origin (a recon only of the sender itself, a result only from the
// kingdom the operation went to), and settings come from kingdom 1 only,
// within the ranges CTS RESET accepts.
std::string EntryRefusal(const PacketContext& ctx, const PacketEntry& e);
// Hands every entry to its handler, in order; an entry refused goes to
// ctx.Out.Refusals instead.
void HandlePacketEntries(PacketContext& ctx, const std::vector<PacketEntry>& entries);

void HandleReconRequest(PacketContext& ctx, std::span<const uint8_t> body);
void HandleReconUpdate(PacketContext& ctx, std::span<const uint8_t> body);
void HandleConfigUpdate(PacketContext& ctx, std::span<const uint8_t> body);

// --- the steps of the PLANETARY run, the maintenance and UPDATE ---
// What a step has to tell the sysop (each line goes to the screen and to
// ERRORS.LOG), and whether it has to stop the run.
struct PlanetaryReport {
  std::vector<std::string> Problems;
  PlanetaryStatus Outcome;
};

// Takes a received node list (kingdom 1, which keeps the list, takes none),
// then handles every packet file of this game in the inbound directory. A
// damaged or unreadable file is moved whole to the quarantine folder beside
// the inbound, and so is one that is not addressed to this kingdom or does
// not come from a kingdom of the node list (its first entry, the sender's
// recon, names the sender); a file is deleted once every entry in it is
// handled (or refused, with a line) and the changes are saved.
PlanetaryReport ProcessInbound(Game& g);
// Splits CTS.LOC into today's packet file per destination and asks the mail
// software to send each. The entries of a file handed over leave CTS.LOC at
// once; those of a file the mail software could not be given stay there, and
// the next run sends them in its file for that kingdom.
PlanetaryReport SplitOutbound(Game& g);
// Kingdom 1 sends CTNODES.DAT to every listed kingdom when it is newer than
// the list last sent; the list counts as sent only when no send was refused.
PlanetaryReport DistributeNodeList(Game& g);

// --- what was handed over and taken, for the next runs and the sysop ---
// CTSSENT.LOG: a line per packet file handed to the mail software (date and
// time, kingdom, the time given the file, its path); the last
// kSentLogLines are kept.
inline constexpr std::string_view kSentLogFile = "CTSSENT.LOG";
inline constexpr size_t kSentLogLines = 200;
struct SentLine {
  std::string Date, Time;  // "2027-01-03", "23:50:12"
  int Kingdom = 0;
  int64_t FileTime = 0;
  std::string Path;
};
std::vector<SentLine> ReadSentLog(const Game& g);
// CTSTAKEN.LOG: a line per packet file taken (seconds since 1970, date and
// time, the hash and size of its contents, its name), kept as long as a
// mailer may send a file again: a file whose contents equal one of them is
// a duplicate.
inline constexpr std::string_view kTakenLogFile = "CTSTAKEN.LOG";
inline constexpr int64_t kTakenKeptSeconds = 30 * 86400;
inline constexpr size_t kTakenLogLines = 20000;
struct TakenLine {
  int64_t When = 0;
  std::string Date, Time;
  uint64_t Hash = 0;
  uint64_t Size = 0;
  std::string Name;
};
std::vector<TakenLine> ReadTakenLog(const Game& g);
// "2027-01-03" and "23:50:12".
std::string IsoDate(const DateTime7& t);
std::string ClockTime(const DateTime7& t);

// The quarantine folder of an inbound directory: CTSBAD beside it.
std::filesystem::path QuarantineDir(const std::filesystem::path& inbound);
// Moves the file there under its own name (a number added when that name is
// taken; nothing is overwritten). The new path, or why it stays.
Result<std::filesystem::path> Quarantine(const std::filesystem::path& file, const std::filesystem::path& inbound);

Status RequestRecon(Game& g, int kingdom);
// Asks every listed kingdom whose recon is more than four days old.
PlanetaryStatus RefreshRecons(Game& g);
// Kingdom 1 queues its settings for every listed kingdom 2 .. 50.
Status BroadcastSettings(Game& g);

// The DOS date and time of a file's last change, packed, as kept in
// NodeListTime; 0 when it cannot be read.
uint32_t DosFileTime(const std::filesystem::path& file);

}  // namespace cts
