/*
 * Puts entries for other kingdoms at the end of CTS.LOC in one of two ways. QueuePackets rewrites
 * the file at once, and the recon requests and the settings go through it. AddToQueue only notes
 * the bytes in a FileCommit, so that they reach the disk with the other changes of the same step.
 * That commit is then carried out by CommitWhileHolding or, for a player's action, merged into
 * g.Pending and saved with the turn.
 */
#include "game/planetary/packet_queue.h"

#include <cmath>

#include "game/context.h"
#include "game/files/game_files.h"
#include "game/files/node_lock.h"
#include "game/records/codec.h"
#include "base/file.h"
#include "game/planetary/planet_file.h"

namespace cts {

namespace fs = std::filesystem;

PlanetaryStatus CommitWhileHolding(Game& g, const FileCommit& c) {
  KeepNodeLockForSave(g);
  if (Status st = CarryOutCommit(g.dir, c, g.faults); !st) return PlanetaryStatus::End(st.code, st.reason);
  return {};
}

namespace {

// The whole file into bytes, or no bytes when it is not there; the failure
// when it is there but cannot be read.
Status ReadFileOrNothing(const fs::path& path, std::vector<uint8_t>& bytes) {
  Result<std::vector<uint8_t>> read = ReadFileBytes(path);
  bytes = read ? std::move(*read) : std::vector<uint8_t>{};
  return read || IsNotThere(read.status()) ? Status::Ok() : read.status();
}

}  // namespace

// Reads the old queue, adds the encoded entries and writes it all back. An empty list still
// rewrites the file, so callers with nothing to queue skip the call.
Status QueuePackets(Game& g, const std::vector<PacketEntry>& entries) {
  const fs::path path = g.File(kQueueFile);
  std::vector<uint8_t> bytes;
  // A queue that exists but cannot be read stops here; going on would replace its waiting entries
  // with the new ones alone.
  CTS_TRY(ReadFileOrNothing(path, bytes));
  for (const PacketEntry& e : entries) {
    const auto encoded = EncodePacketEntry(e);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return ReplaceFile(path, bytes, g.faults);
}

void AddToQueue(FileCommit& commit, const std::vector<PacketEntry>& entries) {
  std::vector<uint8_t> add;
  for (const PacketEntry& e : entries) {
    const auto encoded = EncodePacketEntry(e);
    add.insert(add.end(), encoded.begin(), encoded.end());
  }
  if (!add.empty()) commit.Append(kQueueFile, 1, add);
}

PlanetaryStatus CommitPlayerAction(Game& g, FileCommit commit) {
  // One commit: everything pending, the action's own changes and the records
  // with the turn counted as played.
  g.Pending.Merge(std::move(commit));
  if (Status st = CommitTurnSoFar(g); !st) return PlanetaryStatus::End(st.code, st.reason);
  return {};
}

Status QueuePacket(Game& g, std::span<const uint8_t> body, std::string_view type, int destination) {
  PacketEntry e;
  e.Type = std::string(type);
  e.Destination = static_cast<int16_t>(destination);
  e.Body.assign(body.begin(), body.end());
  return QueuePackets(g, {e});
}

// --- recons and settings ---

namespace {

// The kingdom stands both in the header and in the body: the receiver refuses an entry unless both
// name it and Requester is the sender.
PacketEntry ReconRequest(const Game& g, int kingdom) {
  ReconRequestBody req;
  req.Requester = g.planet.Settings.OwnKingdom;
  req.Requested = kingdom;
  return {"RECON_REQUEST", static_cast<int16_t>(kingdom), EncodeRecord(req)};
}

}  // namespace

Status RequestRecon(Game& g, int kingdom) { return QueuePackets(g, {ReconRequest(g, kingdom)}); }

PlanetaryStatus RefreshRecons(Game& g) {
  const int own = g.planet.Settings.OwnKingdom;
  const double today = std::trunc(g.Today);
  std::vector<uint8_t> planets;
  if (PlanetaryStatus stop = ReadPlanetFile(g, planets); !stop) return stop;
  // The requests go into the queue in one rewrite of it, also those made
  // before a record the file is too short for stops the run.
  std::vector<PacketEntry> requests;
  PlanetaryStatus stopped;
  for (int k = 1; k <= kKingdomCount; ++k) {
    if (k == own || !g.planet.Kingdoms[k].Listed) continue;
    PlanetRecord r;
    // Leaves the loop, not the function, so the requests gathered so far are still queued; stopped
    // keeps the reason for the return below.
    if (!(stopped = PlanetOfImage(planets, k, r))) break;
    const bool never = r.Taken == DateTime7{};
    // Whole days are compared: a recon taken on day 100 at any hour is still good on day 104 and
    // asked for again on day 105.
    if (never || std::trunc(DayNumber(r.Taken)) + 4 < today) requests.push_back(ReconRequest(g, k));
  }
  if (!requests.empty())
    if (Status st = QueuePackets(g, requests); !st) return PlanetaryStatus::Of(st);
  return stopped;
}

Status BroadcastSettings(Game& g) {
  if (g.planet.Settings.OwnKingdom != 1) return Status::Ok();
  const GameData& d = g.rec.Data;
  ConfigUpdateBody c;
  c.StartDate = d.StartDate;
  c.TurnsPerDay = d.TurnsPerDay;
  c.ProtectionTurns = d.ProtectionTurns;
  c.LandAtStart = d.LandAtStart;
  c.LandPerDay = d.LandPerDay;
  c.BankInterest = d.BankInterest;
  c.PlanetaryTax = d.PlanetaryTax;
  c.DaysBetweenTurns = d.DaysBetweenTurns;
  std::vector<PacketEntry> entries;
  // Starts at 2 because kingdom 1 is the sender, and a board that is kingdom 1 refuses
  // CONFIG_UPDATE.
  for (int k = 2; k <= kKingdomCount; ++k) {
    if (!g.planet.Kingdoms[k].Listed) continue;
    entries.push_back({"CONFIG_UPDATE", static_cast<int16_t>(k), EncodeRecord(c)});
  }
  return entries.empty() ? Status::Ok() : QueuePackets(g, entries);
}

}  // namespace cts
