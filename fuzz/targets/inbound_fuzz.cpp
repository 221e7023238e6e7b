// A packet file from another board handed to the handlers of its entries, as
// the PLANETARY run does, on a board of three empires. Whatever the entries
// hold, what comes of them stays in range: no count of an empire goes below
// zero, every answer queued goes to a kingdom of the planet with a body as
// long as its type needs, every report goes to an empire of this board,
// every recon kept is of a kingdom of the planet, every message kept is one
// whole record, and no line of the news or of a report holds a control byte
// or a line break.
#include "fuzz/fuzz_target.h"
#include "game/planetary/packet_inbound.h"
#include "game/planetary/packet_outbound.h"
#include "game/planetary/packet_queue.h"
#include "game/planetary/planet_file.h"

namespace {

bool Plain(std::string_view s) {
  for (char c : s) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 32 || b == 127 || b == 255) return false;
  }
  return true;
}

std::vector<int32_t*> Counts(cts::EmpireRecord& e) {
  return {&e.Soldiers, &e.Jets, &e.Tanks, &e.MissileBases, &e.Agents, &e.Commanders, &e.Carriers,
          &e.CoastalRegions, &e.RiverRegions, &e.AgriculturalRegions, &e.DesertRegions,
          &e.IndustrialRegions, &e.UrbanRegions, &e.MountainRegions, &e.UnassignedRegions,
          &e.WastelandRegions};
}

}  // namespace

CTS_FUZZ_TARGET(inbound) {
  const cts::PacketScan scan = cts::ScanPackets(data);

  cts::GameRecords rec;
  for (auto& e : rec.Empires) e.EmpireId = -1;
  const char* names[] = {"Northmark", "Southreach", "Eastvale"};
  for (int i = 0; i < 3; ++i) {
    cts::EmpireRecord& e = rec.Empires[static_cast<size_t>(i)];
    e.EmpireId = i + 1;
    e.EmpireName = names[i];
    e.PlayerName = "PLAYER";
    for (int32_t* c : Counts(e)) *c = 100 * (i + 1);
    e.Population = 5000;
  }
  cts::KingdomTable kingdoms;
  for (int k : {1, 2, 3, 9}) {
    kingdoms[k].Listed = true;
    kingdoms[k].Name = "Kingdom " + std::to_string(k);
  }
  std::vector<cts::PlanetRecord> planets = cts::DecodePlanetFile({});
  planets[2].SetEmpireName(0, "Ironhold");
  planets[2].Ids[0] = 17;
  planets[2].HaveRecon = 1;

  cts::InboundEffects fx;
  // Seeded by the input: the same input draws the same numbers. (A scripted
  // source that runs dry would draw 0 for ever, which no real one does.)
  uint32_t seed = 1;
  for (uint8_t b : data.first(std::min<size_t>(data.size(), 16))) seed = seed * 31 + b;
  cts::StdRandom rng(seed);
  cts::PacketContext ctx{rec, rng, 2, cts::DateTime7{2026, 12, 31, 4, 10, 0, 0}, fx, &kingdoms, &planets, 12000.4};
  cts::HandlePacketEntries(ctx, scan.Entries);

  for (cts::EmpireRecord& e : rec.Empires)
    for (int32_t* c : Counts(e)) FUZZ_CHECK(*c >= 0);
  for (const cts::PacketEntry& q : fx.Queue) {
    FUZZ_CHECK(cts::IsKingdomNumber(q.Destination));
    const int needed = cts::RequiredBodyLength(q.Type);
    FUZZ_CHECK(needed >= 0 && q.Body.size() == static_cast<size_t>(needed));
  }
  for (const cts::ReportRecord& r : fx.Reports) {
    bool ours = false;
    for (int i = 0; i < 3; ++i) ours = ours || r.RecipientId == i + 1;
    FUZZ_CHECK(ours);
    // (Colour codes stay: the game's own reports use them.)
    for (const std::string& line : r.ReportLines) FUZZ_CHECK(line.find_first_of("\r\n\x1B\xFF") == std::string::npos);
  }
  for (const std::string& line : fx.News) FUZZ_CHECK(Plain(line));
  for (const cts::PlanetRecord& r : fx.Recons) FUZZ_CHECK(cts::IsKingdomNumber(r.Kingdom));
  for (const auto& m : fx.Messages) FUZZ_CHECK(m.size() == cts::kPlanetMessageSize);
}
