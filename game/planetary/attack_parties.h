// Attack parties and invasions between kingdoms: group strikes that wait in
// SENDATCK.CT for others to join, individual strikes that leave at once, the
// invasion fought at the target's board and the party's return home.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "game/planetary/packets.h"

namespace cts {

struct Game;
struct PlanetView;

inline constexpr std::string_view kPartiesFile = "SENDATCK.CT";

int32_t PartyStrength(const ParticipantEntry& e);
// What an empire sets against an invasion from another kingdom.
int32_t InvasionDefence(const EmpireRecord& e);
// The price of sending forces for an empire of total_regions regions.
int32_t ForcesCost(int32_t total_regions, int32_t soldiers, int32_t jets, int32_t tanks);
AttackPartyRecord EmptyParty();
// The whole records of a SENDATCK.CT image (a torn end is left out).
std::vector<AttackPartyRecord> DecodePartyFile(std::span<const uint8_t> bytes);

// Asks for the forces of the current empire's entry in the party and charges
// them; true when forces were committed (the party and the empire changed).
bool ChooseForces(Game& g, AttackPartyRecord& party);

PlanetaryStop CreateGroupStrike(Game& g, const PlanetView& view);
PlanetaryStop JoinGroupStrike(Game& g, const PlanetView& view);
PlanetaryStop SendSingleStrike(Game& g, const PlanetView& view);

// The PLANETARY run: the group strikes whose day has come are queued and
// cleared in SENDATCK.CT (together), then the cleared ones are dropped.
PlanetaryStop LaunchDueParties(Game& g);
PlanetaryStop CompactParties(Game& g);

// ATTACK at the target's board.
void ResolveInvasion(PacketContext& ctx, std::span<const uint8_t> body);
// ATTACK_RESULTS at the origin board.
void ReturnAttackParty(PacketContext& ctx, std::span<const uint8_t> body);

}  // namespace cts
