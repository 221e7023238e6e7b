// Dialogue tests of treaties and covert operations: the economy's scripted
// game (keys, line, clock, random draws, a temporary game directory) with
// three founded empires, and readers of the pending files and the reports.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/files/news.h"
#include "game/diplomacy/covert.h"
#include "game/diplomacy/treaty.h"
#include "tests/economy/econ_dialogue.h"

namespace cts::diplo_test {

class DiploTest : public econ_test::EconDialogue {
 protected:
  DiploTest() {
    NewEmpire('B', 2, "Bravo");
    NewEmpire('C', 3, "Cairn");
    for (char l : {'A', 'B', 'C'}) g.rec.Empire(l).Year = 0;  // out of protection
  }

  EmpireRecord& E(char letter) { return g.rec.Empire(letter); }

  std::vector<TreatyRecord> Treaties() { return DecodeTreatyFile(ReadBytes("TREATY.CT")); }
  std::vector<CovertOpRecord> CovertOps() { return DecodeCovertFile(ReadBytes("COVERT.CT")); }
  void WriteTreaties(const std::vector<TreatyRecord>& r) { WriteBytes("TREATY.CT", EncodeTreatyFile(r)); }
  void WriteCovertOps(const std::vector<CovertOpRecord>& r) {
    WriteBytes("COVERT.CT", EncodeCovertFile(r));
  }

  // Every report line in REPORTS.CT with its recipient, in file order.
  std::vector<std::pair<int32_t, std::string>> Reports() {
    std::vector<std::pair<int32_t, std::string>> out;
    for (const ReportRecord& r : ReportsOnDisk()) out.emplace_back(r.RecipientId, r.ReportLines[0]);
    return out;
  }

  static TreatyRecord Proposal(int32_t from_id, char from, int32_t to_id, char to, int32_t kind) {
    return TreatyRecord{from_id, to_id, static_cast<uint8_t>(from), static_cast<uint8_t>(to), kind};
  }
  static CovertOpRecord Op(int32_t from_id, char from, int32_t to_id, char to, int32_t op,
                           int32_t second_id = 0, char second = ' ') {
    return CovertOpRecord{from_id,
                          to_id,
                          second_id,
                          static_cast<uint8_t>(from),
                          static_cast<uint8_t>(to),
                          static_cast<uint8_t>(second),
                          op};
  }
};

}  // namespace cts::diplo_test
