// PLANET.CTS: the last recon received from every kingdom, record k-1 for
// kingdom k, and this board's own recon as it stands.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "game/records/records.h"
#include "game/planetary/planet_config.h"
#include "game/records/planet_records.h"

namespace cts {

struct Game;

inline constexpr std::string_view kPlanetFileMissing = "ERROR:  PLANET.CTS missing.";

// The record of kingdom k (1..50). A missing PLANET.CTS stops with its
// message and exit code 0; a file too short for the record with 100.
PlanetaryStatus ReadPlanet(Game& g, int kingdom, PlanetRecord& out);
// The same in two steps, for a reader of several records: PLANET.CTS whole
// (stopping as ReadPlanet does when it is missing or unreadable), then the
// record of kingdom k from that image.
PlanetaryStatus ReadPlanetFile(const Game& g, std::vector<uint8_t>& bytes);
PlanetaryStatus PlanetOfImage(std::span<const uint8_t> bytes, int kingdom, PlanetRecord& out);
// Puts the record in place of its Kingdom (1..50) as one step: the whole file
// is rewritten beside the old one and renamed over it, so a crash leaves the
// old record or the new one, never half of one.
PlanetaryStatus WritePlanet(Game& g, const PlanetRecord& record);
// Every record of PLANET.CTS, kingdom k at [k-1]; records missing from a
// file cut short read as P_SETUP writes them. Stops as ReadPlanet does.
PlanetaryStatus ReadAllPlanets(Game& g, std::vector<PlanetRecord>& out);
// The 50 records of a PLANET.CTS image, kingdom k at [k-1]; those the image
// is too short for read as P_SETUP writes them.
std::vector<PlanetRecord> DecodePlanetFile(std::span<const uint8_t> bytes);
// The 50 records as PLANET.CTS holds them.
std::vector<uint8_t> EncodePlanetFile(const std::vector<PlanetRecord>& planets);

// The record P_SETUP writes for a kingdom: no recon, every name cell "*".
PlanetRecord EmptyPlanetRecord(int kingdom);
// Recreates PLANET.CTS with 50 empty records.
Status ResetPlanets(Game& g);

// This board's own recon taken at `now`: every slot whether founded or not.
PlanetRecord OwnPlanetRecord(const GameRecords& rec, int16_t own_kingdom, const DateTime7& now);

}  // namespace cts
