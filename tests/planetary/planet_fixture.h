// A board of a planet in a temporary game directory: a node list, its own
// PLANDATA.BBS with inbound and netmail folders, the record files and
// PLANET.CTS, on the scripted clock of the session tests (Thursday
// 31 December 2026, 10:00).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/records/codec.h"
#include "game/planetary/attack_parties.h"
#include "game/planetary/packet_inbound.h"
#include "game/planetary/packet_outbound.h"
#include "game/planetary/packet_queue.h"
#include "game/planetary/planet_config.h"
#include "game/planetary/planet_file.h"
#include "game/planetary/planet_messages.h"
#include "tests/session/session_fixture.h"

namespace cts::test {

namespace fs = std::filesystem;

struct NodeEntry {
  int Number;
  std::string Name;
  std::string Address;
};

inline std::string NodeListText(const std::vector<NodeEntry>& entries) {
  std::string s;
  for (const NodeEntry& e : entries)
    s += std::to_string(e.Number) + "\r\n" + e.Name + "\r\n" + e.Address + "\r\nSpringfield\r\nIL\r\nUSA\r\n-----\r\n";
  return s;
}

class PlanetTest : public SessionTest {
 protected:
  // Kingdoms 1 (99/1), 2 (99/2), 3 (99/3), 9 (99/9) and 12 (99/12); this board is `own`.
  void JoinPlanet(int own = 2, int game = 7, std::string flow_outbound = "") {
    fs::create_directories(Inbound());
    fs::create_directories(Netmail());
    WriteFileBytes(File("CTNODES.DAT"), NodeListText({{1, "Alpha Kingdom", "99/1"},
                                                       {2, "Beta Realm", "99/2"},
                                                       {3, "Gamma", "99/3"},
                                                       {9, "Delta", "99/9"},
                                                       {12, "Epsilon", "99/12"}}));
    const std::string names[] = {"", "Alpha Kingdom", "Beta Realm", "Gamma"};
    WriteFileBytes(File("PLANDATA.BBS"), "Our board\r\n" + names[own] + " of the north\r\n99/" +
                                             std::to_string(own) + "\r\n" + Inbound().string() +
                                             "/\r\n" + Netmail().string() + "\r\n" +
                                             std::to_string(game) + "\r\n" + flow_outbound + "\r\n");
    g().rec.Data.PlanetaryPlay = 1;
    ASSERT_TRUE(LoadPlanetaryConfig(g()));
    ASSERT_EQ(g().planet.Settings.OwnKingdom, own);
    SaveGameFiles(g());
    ASSERT_TRUE(ResetPlanets(g()));
  }

  // A job as the program runs it: the node lock it takes goes when the
  // program ends, whichever way it ends.
  PlanetaryStatus RunJob(PlanetaryStatus (*job)(Game&)) {
    PlanetaryStatus stop;
    try {
      stop = job(g());
    } catch (...) {
      g().exits.RunAll();
      throw;
    }
    g().exits.RunAll();
    return stop;
  }

  fs::path Inbound() { return dir_ / "mail" / "in"; }
  fs::path Netmail() { return dir_ / "mail" / "netmail"; }
  fs::path Quarantined(const std::string& name) { return dir_ / "mail" / "CTSBAD" / name; }
  // A file the mail brought in.
  void Deliver(const std::string& name, const std::string& bytes) { WriteFileBytes(Inbound() / name, bytes); }

  // The recon kingdom k would send: one empire in slot A.
  static PlanetRecord ReconOf(int kingdom, const std::string& empire, int32_t score) {
    PlanetRecord r = EmptyPlanetRecord(kingdom);
    r.SetEmpireName(0, empire);
    r.Score[0] = score;
    r.Territory[0] = 40;
    r.Ids[0] = 17;
    r.Taken = DateTime7{2026, 12, 30, 3, 8, 0, 0};
    r.HaveRecon = 1;
    r.Version = std::string(kPlanetVersion);
    return r;
  }

  static std::string Entry(std::string_view type, int destination, const std::vector<uint8_t>& body) {
    const auto bytes = EncodePacketEntry({std::string(type), static_cast<int16_t>(destination), body});
    return std::string(bytes.begin(), bytes.end());
  }
  static std::string ReconEntry(int kingdom, const std::string& empire, int32_t score, int destination = 2) {
    return Entry("RECON_UPDATE", destination, EncodeRecord(ReconOf(kingdom, empire, score)));
  }

  // A message from Ironhold (slot A, id 17) of kingdom 3 to our empires.
  PlanetMessageBody FromIronhold(std::initializer_list<char> to, const std::string& text = "Greetings") {
    PlanetMessageBody b;
    b.SenderKingdom = 3;
    b.DestinationKingdom = 2;
    b.Message = ClearedMessage();
    b.Message.Sender = 'A';
    b.Message.SenderId = 17;
    b.Message.Lines[0] = text;
    b.Message.Lines[1] = "/S";
    for (char c : to) b.Message.Recipients[LetterSlot(c)] = g().rec.Empire(c).EmpireId;
    return b;
  }

  // Kingdom 3's individual strike on our empire A, sent by its empire A.
  AttackPartyRecord StrikeFromKingdom3(int32_t soldiers) {
    AttackPartyRecord p;
    p.OriginKingdom = 3;
    p.TargetKingdom = 2;
    p.TargetLetter = 'A';
    p.TargetId = static_cast<int16_t>(g().rec.Empire('A').EmpireId);
    p.SenderLetter = 'A';
    p.Kind = 2;
    p.Entries[0].Soldiers = soldiers;
    return p;
  }
  // Our group strike on kingdom 3's empire in that slot (or the entire
  // planet), with the soldiers of our empire `from`.
  static AttackPartyRecord GroupStrikeOnKingdom3(uint8_t letter, int16_t id, double departure, int32_t soldiers = 0,
                                                 char from = 'A') {
    AttackPartyRecord p;
    p.OriginKingdom = 2;
    p.TargetKingdom = 3;
    p.TargetLetter = letter;
    p.TargetId = id;
    p.Kind = 1;
    p.DepartureDay = departure;
    p.Entries[LetterSlot(from)].Soldiers = soldiers;
    return p;
  }
  // The group strikes waiting in SENDATCK.CT.
  void WriteParties(const std::vector<AttackPartyRecord>& parties) {
    WriteBytes(File("SENDATCK.CT"), EncodeParties(parties));
  }

  PlanetRecord Planet(int k) {
    PlanetRecord r;
    EXPECT_TRUE(ReadPlanet(g(), k, r));
    return r;
  }

  std::vector<PacketEntry> FileEntries(const fs::path& p) {
    PacketScan scan = ScanPackets(ReadBytes(p));
    EXPECT_FALSE(scan.Damaged) << scan.Reason;
    return scan.Entries;
  }

  // What waits in the queue CTS.LOC.
  std::vector<PacketEntry> Queue() {
    if (!fs::exists(File("CTS.LOC"))) return {};
    return FileEntries(File("CTS.LOC"));
  }

  std::vector<fs::path> FilesOf(const fs::path& d) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(d, ec), end; !ec && it != end; it.increment(ec)) out.push_back(it->path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  // The packet files handed over for a kingdom (game 7, made on a Thursday),
  // each in its spool folder, in the order they were made.
  std::vector<fs::path> AllSpooled(int kingdom) {
    std::vector<std::pair<int, fs::path>> found;
    std::error_code ec;
    for (fs::directory_iterator it(dir_ / "OUTBOUND" / "SPOOL", ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path f = it->path() / PacketFileName(7, kingdom, 4);
      if (fs::exists(f)) found.push_back({std::stoi(it->path().filename().string()), f});
    }
    std::sort(found.begin(), found.end());
    std::vector<fs::path> out;
    for (auto& [n, f] : found) out.push_back(f);
    return out;
  }
  // The last of them (or a path that is not there).
  fs::path Spooled(int kingdom) {
    const auto all = AllSpooled(kingdom);
    return all.empty() ? dir_ / "OUTBOUND" / "SPOOL" / "none" : all.back();
  }
};

}  // namespace cts::test
