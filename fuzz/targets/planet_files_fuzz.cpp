// The files and packet bodies of play between kingdoms: PLANET.CTS,
// MESSAGES.CTF, SENDATCK.CT and the bodies of every packet type. Whatever
// the bytes, what is read, written back and read again gives the same bytes;
// PLANET.CTS always gives its 50 kingdoms, and a record it holds whole reads
// as the record alone reads; a received recon that is kept names a kingdom
// of the planet and holds no control byte in a name or the version.
#include "fuzz/fuzz_target.h"
#include "game/planetary/attack_parties.h"
#include "game/planetary/planet_file.h"
#include "game/planetary/planet_messages.h"
#include "game/records/codec.h"

namespace {

using cts::EncodeRecords;
using cts::fuzz::Input;

template <typename R>
std::vector<uint8_t> Encode(const std::vector<R>& records) {
  return EncodeRecords(records);
}

template <typename R>
void RoundTrip(Input bytes, size_t size) {
  cts::fuzz::CheckRecordRoundTrip(
      bytes, size, [size](Input in) { return cts::DecodeRecords<R>(in, size); }, Encode<R>);
  // Too short for one record: refused.
  if (bytes.size() < size) {
    R r;
    FUZZ_CHECK(!cts::DecodeRecord(bytes, r));
  }
}

bool Plain(std::string_view s) {
  for (char c : s)
    if (static_cast<uint8_t>(c) < 32 || static_cast<uint8_t>(c) == 127) return false;
  return true;
}

void PlanetFile(Input bytes) {
  const std::vector<cts::PlanetRecord> planets = cts::DecodePlanetFile(bytes);
  FUZZ_CHECK(planets.size() == static_cast<size_t>(cts::kKingdomCount));
  for (size_t k = 0; k < planets.size(); ++k) {
    for (int slot = 0; slot < cts::kEmpireCount; ++slot) FUZZ_CHECK(planets[k].EmpireName(slot).size() <= 30);
    const size_t at = k * cts::kPlanetRecordSize;
    if (at + cts::kPlanetRecordSize <= bytes.size()) {
      cts::PlanetRecord alone;
      FUZZ_CHECK(cts::DecodeRecord(bytes.subspan(at, cts::kPlanetRecordSize), alone));
      FUZZ_CHECK(cts::EncodeRecord(alone) == cts::EncodeRecord(planets[k]));
    } else {
      FUZZ_CHECK(planets[k].Kingdom == static_cast<int16_t>(k + 1) && planets[k].HaveRecon == 0);
    }
  }
  const std::vector<uint8_t> once = cts::EncodePlanetFile(planets);
  FUZZ_CHECK(once.size() == cts::kPlanetRecordSize * cts::kKingdomCount);
  FUZZ_CHECK(cts::EncodePlanetFile(cts::DecodePlanetFile(once)) == once);
}

void Parties(Input bytes) {
  cts::fuzz::CheckRecordRoundTrip(bytes, cts::kAttackPartyRecordSize, cts::DecodePartyFile,
                                  Encode<cts::AttackPartyRecord>);
}

void ReceivedRecon(Input body) {
  cts::GameRecords rec;
  cts::InboundEffects fx;
  cts::ScriptedRandom rng;
  cts::PacketContext ctx{rec, rng, 2, cts::DateTime7{}, fx};
  cts::HandleReconUpdate(ctx, body);
  cts::PlanetRecord alone;
  const bool whole = cts::DecodeRecord(body, alone);
  if (!whole || alone.Kingdom < 1 || alone.Kingdom > cts::kKingdomCount) {
    FUZZ_CHECK(fx.Recons.empty());
    return;
  }
  FUZZ_CHECK(fx.Recons.size() == 1);
  const cts::PlanetRecord& r = fx.Recons.front();
  FUZZ_CHECK(r.Kingdom == alone.Kingdom && r.HaveRecon == 1 && r.Score == alone.Score && r.Ids == alone.Ids);
  for (int slot = 0; slot < cts::kEmpireCount; ++slot) {
    FUZZ_CHECK(Plain(r.EmpireName(slot)));
    FUZZ_CHECK(r.EmpireName(slot).size() == alone.EmpireName(slot).size());
  }
  FUZZ_CHECK(Plain(r.Version) && r.Version.size() == alone.Version.size());
}

}  // namespace

CTS_FUZZ_TARGET(planet_files) {
  if (data.empty()) return;
  const Input rest = data.subspan(1);
  switch (data[0] % 9) {
    case 0: PlanetFile(rest); break;
    case 1: RoundTrip<cts::PlanetMessageBody>(rest, cts::kPlanetMessageSize); break;
    case 2: Parties(rest); break;
    case 3: ReceivedRecon(rest); break;
    case 4: RoundTrip<cts::TerroristOpBody>(rest, cts::kTerroristOpSize); break;
    case 5: RoundTrip<cts::TerroristResultBody>(rest, cts::kTerroristResultSize); break;
    case 6: RoundTrip<cts::AttackResultsBody>(rest, cts::kAttackResultsSize); break;
    case 7: RoundTrip<cts::ReconRequestBody>(rest, 9); break;
    case 8: RoundTrip<cts::ConfigUpdateBody>(rest, 230); break;
  }
}
