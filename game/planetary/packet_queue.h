// The queue CTS.LOC of what waits to be sent to other kingdoms, the changes
// of a planetary step that reach the disk together, and the recon requests
// and the settings a board queues.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "game/planetary/packet_format.h"
#include "game/planetary/planet_config.h"
#include "game/records/commit_journal.h"

namespace cts {

struct Game;

inline constexpr std::string_view kQueueFile = "CTS.LOC";

// Appends one entry to CTS.LOC (creating it); the file is replaced whole, so
// a crash never leaves half an entry.
Status QueuePacket(Game& g, std::span<const uint8_t> body, std::string_view type, int destination);
Status QueuePackets(Game& g, const std::vector<PacketEntry>& entries);

// --- changes that reach the disk together ---
// The entries go after what CTS.LOC holds when the commit is carried out
// (or after what the commit already gives it).
void AddToQueue(FileCommit& commit, const std::vector<PacketEntry>& entries);
// What a player's action against another kingdom changes, with everything
// pending, the record files as they stand in memory and the turn counted as
// played, as one commit (CommitTurnSoFar, game/files/game_files.h; the node
// lock is checked first, as for every save).
PlanetaryStatus CommitPlayerAction(Game& g, FileCommit commit);
// Carries the commit out while the node lock is still this run's (a lock
// another node took over ends the program before anything is written).
PlanetaryStatus CommitWhileHolding(Game& g, const FileCommit& c);

// --- recons and settings ---
// Queues a request for kingdom k's recon.
Status RequestRecon(Game& g, int kingdom);
// Asks every listed kingdom whose recon is more than four days old.
PlanetaryStatus RefreshRecons(Game& g);
// Kingdom 1 queues its settings for every listed kingdom 2 .. 50.
Status BroadcastSettings(Game& g);

}  // namespace cts
