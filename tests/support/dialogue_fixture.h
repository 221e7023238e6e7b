// A game for dialogue tests: a fresh scratch directory, a scripted console,
// clock and random source, the caller's keys paced one at a time, and the
// door open on COM1 with a scripted caller's line that keeps every byte
// sent (no ANSI, no special effects). Every test types exactly the keys its
// dialogue reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/file.h"
#include "game/context.h"
#include "game/records/fields.h"
#include "game/records/report_record.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/exit.h"
#include "platform/line/line.h"
#include "platform/random.h"
#include "tests/support/count.h"
#include "tests/support/door_on_line.h"
#include "tests/support/exit_code.h"
#include "tests/support/files.h"
#include "tests/support/paced_keys.h"
#include "tests/support/scratch_dir.h"

namespace cts::test {

class DialogueTest : public ::testing::Test {
 protected:
  // tag names the scratch directory.
  explicit DialogueTest(std::string_view tag)
      : scratch_(tag), keys(clock), g(Platform{console, keys, clock, rng}, scratch_.Path()) {
    g.faults = &faults;
    g.door_settings.AnsiEnabled = false;
    g.door_settings.SpecialEffects = false;
    OpenDoorOnLine(g, line);
  }
  void TearDown() override { EXPECT_EQ(keys.Left(), 0u) << "keys left unread"; }

  // Slot letter cleared and given to the empire name (player "PLAYER
  // name") with the id.
  EmpireRecord& NamedEmpire(char letter, int32_t id, const std::string& name) {
    EmpireRecord& e = g.rec.Empire(letter);
    e = EmpireRecord{};
    e.PlayerName = "PLAYER " + name;
    e.EmpireName = name;
    e.EmpireId = id;
    return e;
  }

  // Everything the caller received since the last call.
  std::string Sent() { return line->TakeSent(); }

  std::filesystem::path File(const std::string& name) const { return scratch_ / name; }
  std::vector<uint8_t> ReadBytes(const std::string& name) const { return test::ReadBytes(File(name)); }
  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    test::WriteBytes(File(name), bytes);
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }
  // The reports queued in REPORTS.CT, in file order.
  std::vector<ReportRecord> ReportsOnDisk() const {
    return DecodeRecords<ReportRecord>(ReadBytes("REPORTS.CT"), kReportRecordSize);
  }

 private:
  ScratchDir scratch_;  // before g, which works in it

 protected:
  LocalConsole console;
  ScriptedClock clock;
  ScriptedRandom rng;
  PacedKeyboard keys;
  FaultPlan faults;  // the failures a test arranges for the game's file calls
  Game g;
  ScriptedLine* line = nullptr;
};

}  // namespace cts::test
