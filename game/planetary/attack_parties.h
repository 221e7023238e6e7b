// Attack parties and invasions between kingdoms: group strikes that wait in
// SENDATCK.CT for others to join, individual strikes that leave at once, the
// invasion fought at the target's board and the party's return home.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "game/planetary/packet_inbound.h"

namespace cts {

struct Game;
struct PlanetView;

inline constexpr std::string_view kPartiesFile = "SENDATCK.CT";
// The parties sent to other kingdoms whose results have not come back, each
// as it left (group and individual strikes): a result is taken only for one
// of them, and the party is then dropped from the file.
inline constexpr std::string_view kSentPartiesFile = "SENTATCK.CT";
// A sent party whose result has not come back this many days after it left
// is taken for lost: CompactParties drops it, so the file stays bounded and
// a result arriving after that is refused like any unknown one.
inline constexpr double kSentPartyKeepDays = 30;

int32_t PartyStrength(const ParticipantEntry& e);
// What an empire sets against an invasion from another kingdom.
int32_t InvasionDefence(const EmpireRecord& e);
// The price of sending forces for an empire of total_regions regions.
int32_t ForcesCost(int32_t total_regions, int32_t soldiers, int32_t jets, int32_t tanks);
AttackPartyRecord EmptyParty();
// The whole records of a SENDATCK.CT image (a torn end is left out).
std::vector<AttackPartyRecord> DecodePartyFile(std::span<const uint8_t> bytes);

// The forces a player chose to send, and their price.
struct ChosenForces {
  int32_t Soldiers = 0, Commanders = 0, Jets = 0, Carriers = 0, Tanks = 0;
  int32_t Cost = 0;
};
// Asks the current empire for the forces to send; nothing when it sends
// nothing, cannot pay or does not confirm. Changes nothing.
std::optional<ChosenForces> AskForces(Game& g);
// Adds the forces to the current empire's entry in the party and takes them
// and their price from the empire.
void ChargeForces(Game& g, AttackPartyRecord& party, const ChosenForces& f);
// AskForces, then ChargeForces; true when forces were committed (the party
// and the empire changed).
bool ChooseForces(Game& g, AttackPartyRecord& party);

PlanetaryStatus CreateGroupStrike(Game& g, const PlanetView& view);
PlanetaryStatus JoinGroupStrike(Game& g, const PlanetView& view);
PlanetaryStatus SendSingleStrike(Game& g, const PlanetView& view);

// The PLANETARY run: the group strikes whose day has come are queued and
// cleared in SENDATCK.CT (together), then the cleared ones are dropped, and
// so are the sent parties of SENTATCK.CT older than kSentPartyKeepDays.
PlanetaryStatus LaunchDueParties(Game& g);
PlanetaryStatus CompactParties(Game& g);

// The parties of SENTATCK.CT (none when the file is missing).
Status ReadSentParties(Game& g, std::vector<AttackPartyRecord>& out);
std::vector<uint8_t> EncodeParties(const std::vector<AttackPartyRecord>& parties);
// The party of a result is the one sent: the same kingdoms, target, kind,
// day and sender, and in every entry the same commanders and carriers, and
// survivors and losses that add up to the soldiers, jets and tanks sent.
bool IsResultOf(const AttackPartyRecord& sent, const AttackPartyRecord& back);

// ATTACK at the target's board.
void ResolveInvasion(PacketContext& ctx, std::span<const uint8_t> body);
// ATTACK_RESULTS at the origin board: taken only for a party of
// ctx.SentParties, which it then leaves.
void ReturnAttackParty(PacketContext& ctx, std::span<const uint8_t> body);

}  // namespace cts
