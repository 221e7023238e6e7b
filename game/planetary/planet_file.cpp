/*
 * Keeps PLANET.CTS, a run of fixed-size records in which the kingdom number alone fixes the place
 * of a record. A read loads the whole file into a byte image and decodes one record or all of them
 * from it. A write loads the same image, swaps in one record and replaces the file as a whole. The
 * record of an empty kingdom fills each gap that a short file or short list leaves, and the record
 * of this board's own kingdom is built from the live empires instead of the file.
 */
#include "game/planetary/planet_file.h"

#include <string>
#include <vector>

#include "game/context.h"
#include "game/records/codec.h"
#include "base/file.h"
#include "platform/exit.h"

namespace cts {

namespace {

constexpr size_t kPlanetFileSize = kPlanetRecordSize * kKingdomCount;

std::filesystem::path PlanetPath(const Game& g) { return g.File("PLANET.CTS"); }

}  // namespace

// On failure the buffer is emptied, so a caller never works on bytes left from an earlier read. A
// missing file ends with code 0, other read errors with their own code.
PlanetaryStatus ReadPlanetFile(const Game& g, std::vector<uint8_t>& bytes) {
  Result<std::vector<uint8_t>> read = ReadFileBytes(PlanetPath(g));
  if (!read) {
    bytes.clear();
    if (IsNotThere(read.status())) return PlanetaryStatus::End(0, std::string(kPlanetFileMissing));
    return PlanetaryStatus::Of(read.status().Within("PLANET.CTS could not be read"));
  }
  bytes = std::move(*read);
  return {};
}

PlanetaryStatus PlanetOfImage(std::span<const uint8_t> bytes, int kingdom, PlanetRecord& out) {
  // For kingdom 0 this offset wraps round to a huge value, but the range test comes first in the
  // condition below, so the offset is not used then.
  const size_t at = static_cast<size_t>(kingdom - 1) * kPlanetRecordSize;
  if (kingdom < 1 || kingdom > kKingdomCount || bytes.size() < at + kPlanetRecordSize ||
      !DecodeRecord(std::span<const uint8_t>(bytes).subspan(at, kPlanetRecordSize), out))
    return PlanetaryStatus::End(kErrDiskRead, "PLANET.CTS is too short for kingdom " + std::to_string(kingdom));
  return {};
}

PlanetaryStatus ReadPlanet(Game& g, int kingdom, PlanetRecord& out) {
  std::vector<uint8_t> bytes;
  if (PlanetaryStatus stop = ReadPlanetFile(g, bytes); !stop) return stop;
  return PlanetOfImage(bytes, kingdom, out);
}

PlanetaryStatus WritePlanet(Game& g, const PlanetRecord& record) {
  if (record.Kingdom < 1 || record.Kingdom > kKingdomCount)
    return PlanetaryStatus::End(kErrDiskWrite, "PLANET.CTS has no place for kingdom " + std::to_string(record.Kingdom));
  std::vector<uint8_t> bytes;
  if (PlanetaryStatus stop = ReadPlanetFile(g, bytes); !stop) return stop;
  // A file cut short gets the missing records as P_SETUP writes them.
  while (bytes.size() < kPlanetFileSize) {
    // A half record at the end is cut off before the empty one is added. With two and a half
    // records on disk, k is 3, the image shrinks to two records and an empty third follows; the
    // loop goes on until 50 are there.
    const int k = static_cast<int>(bytes.size() / kPlanetRecordSize) + 1;
    bytes.resize(static_cast<size_t>(k - 1) * kPlanetRecordSize);
    const auto empty = EncodeRecord(EmptyPlanetRecord(k));
    bytes.insert(bytes.end(), empty.begin(), empty.end());
  }
  const auto encoded = EncodeRecord(record);
  std::copy(encoded.begin(), encoded.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(record.Kingdom - 1) * kPlanetRecordSize));
  return PlanetaryStatus::Of(ReplaceFile(PlanetPath(g), bytes, g.faults).Within("PLANET.CTS could not be written"));
}

PlanetaryStatus ReadAllPlanets(Game& g, std::vector<PlanetRecord>& out) {
  std::vector<uint8_t> bytes;
  if (PlanetaryStatus stop = ReadPlanetFile(g, bytes); !stop) return stop;
  out = DecodePlanetFile(bytes);
  return {};
}

std::vector<PlanetRecord> DecodePlanetFile(std::span<const uint8_t> bytes) {
  std::vector<PlanetRecord> out;
  for (int k = 1; k <= kKingdomCount; ++k) {
    const size_t at = static_cast<size_t>(k - 1) * kPlanetRecordSize;
    PlanetRecord r;
    // A record cut off part way is replaced as a whole, so no half-decoded fields reach the
    // caller.
    if (bytes.size() < at + kPlanetRecordSize || !DecodeRecord(bytes.subspan(at, kPlanetRecordSize), r))
      r = EmptyPlanetRecord(k);
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<uint8_t> EncodePlanetFile(const std::vector<PlanetRecord>& planets) {
  ByteWriter w;
  for (int k = 1; k <= kKingdomCount; ++k) {
    // An empty list gives 50 empty records, which is how ResetPlanets builds its new file.
    if (static_cast<size_t>(k) <= planets.size())
      EncodeRecord(planets[static_cast<size_t>(k - 1)], w);
    else
      EncodeRecord(EmptyPlanetRecord(k), w);
  }
  return w.Take();
}

PlanetRecord EmptyPlanetRecord(int kingdom) {
  PlanetRecord r;
  r.Kingdom = static_cast<int16_t>(kingdom);
  for (int slot = 0; slot < kEmpireCount; ++slot) r.SetEmpireName(slot, "", '*');
  return r;
}

Status ResetPlanets(Game& g) { return ReplaceFile(PlanetPath(g), EncodePlanetFile({}), g.faults); }

PlanetRecord OwnPlanetRecord(const GameRecords& rec, int16_t own_kingdom, const DateTime7& now) {
  PlanetRecord r;
  r.Kingdom = own_kingdom;
  for (int slot = 0; slot < kEmpireCount; ++slot) {
    const EmpireRecord& e = rec.Empires[static_cast<size_t>(slot)];
    r.SetEmpireName(slot, e.EmpireName);
    r.Score[static_cast<size_t>(slot)] = e.Score;
    // Territory is not a stored field of the empire; it is totalled from its regions at this
    // moment.
    r.Territory[static_cast<size_t>(slot)] = TotalRegions(e);
    r.Ids[static_cast<size_t>(slot)] = e.EmpireId;
  }
  r.Taken = now;
  r.HaveRecon = 1;
  r.Version = std::string(kPlanetVersion);
  return r;
}

}  // namespace cts
