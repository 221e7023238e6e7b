// The packet files received from other kingdoms: the dispatch of their
// records by type, the checks of who sent them, the duplicates, the
// quarantine of damaged or refused files, and the node list received.
//
// Handling received packets runs with no caller on the line: the rules take
// the records and the packet bytes and return what is to change; the
// PLANETARY run gathers what its files change and commits it together.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "game/planetary/packet_format.h"
#include "game/planetary/planet_config.h"
#include "game/records/planet_records.h"
#include "game/records/records.h"
#include "game/records/report_record.h"
#include "platform/random.h"

namespace cts {

struct Game;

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

// What a handler works on: the records (a working copy the run commits with
// the files it takes), the random source and the time.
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

// Takes a received node list (kingdom 1, which keeps the list, takes none),
// then handles every packet file of this game in the inbound directory. A
// damaged or unreadable file is moved whole to the quarantine folder beside
// the inbound, and so is one that is not addressed to this kingdom or does
// not come from a kingdom of the node list (its first entry, the sender's
// recon, names the sender); a file is deleted once every entry in it is
// handled (or refused, with a line). The files of a run go to the disk in one
// commit (a few for a great many), each with its removal: a kill at any
// moment leaves each file either taken and gone or untouched and still there.
PlanetaryReport ProcessInbound(Game& g);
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
// The quarantine folder of an inbound directory: CTSBAD beside it.
std::filesystem::path QuarantineDir(const std::filesystem::path& inbound);
// Moves the file there under its own name (a number added when that name is
// taken; nothing is overwritten). The new path, or why it stays.
Result<std::filesystem::path> Quarantine(const std::filesystem::path& file, const std::filesystem::path& inbound);

}  // namespace cts
