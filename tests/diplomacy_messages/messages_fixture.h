// A game of several empires in a temporary game directory, on a scripted
// clock, keyboard and caller's line, for the dialogue tests of messages and
// trade deals. One Game plays every caller in turn: Become(letter) makes
// that empire the current one.
#pragma once

#include <gtest/gtest.h>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/context.h"
#include "tests/support/scratch_dir.h"
#include "game/diplomacy/message_record.h"
#include "game/diplomacy/trade_deal_record.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/line/line.h"
#include "platform/random.h"

namespace cts::msg_test {

// Keys handed over one at a time: a key only counts as waiting once the game
// has begun to wait for it, so rows skipped while a key is typed ahead are
// still drawn.
class PacedKeyboard final : public Keyboard {
 public:
  explicit PacedKeyboard(Clock& clock) : clock_(clock) {}
  void Push(std::string_view keys) {
    for (char c : keys) keys_.push_back(static_cast<uint8_t>(c));
  }
  bool KeyPressed() override { return !keys_.empty() && clock_.MonotonicMs() > last_read_ms_; }
  uint8_t ReadKey() override {
    if (keys_.empty()) return 0;
    const uint8_t k = keys_.front();
    keys_.pop_front();
    last_read_ms_ = clock_.MonotonicMs();
    return k;
  }
  size_t Left() const { return keys_.size(); }

 private:
  Clock& clock_;
  std::deque<uint8_t> keys_;
  int64_t last_read_ms_ = 0;
};

class MessagesTest : public ::testing::Test {
 protected:
  MessagesTest() : keys(clock), g(Platform{console, keys, clock, rng}, scratch_.Path()) {
    g.door_settings.AnsiEnabled = false;
    g.door_settings.SpecialEffects = false;
    g.door.SetLineOpener([this](const LineSpec&, std::string*) {
      auto l = std::make_unique<ScriptedLine>();
      line = l.get();
      return l;
    });
    g.door.AssignDoor(1, 2400);
    g.door.OpenForOutput();
    g.Today = 12000.5;
    g.rec.Data.TurnsPerDay = 5;
    for (auto& e : g.rec.Empires) e.EmpireId = -1;
    NewEmpire('A', 1, "Avalon");
    NewEmpire('B', 2, "Brigadoon");
    NewEmpire('C', 3, "Camelot");
    NewEmpire('D', 4, "Dunmore");
    Become('A');
  }
  void TearDown() override { EXPECT_EQ(keys.Left(), 0u) << "keys left unread"; }

  EmpireRecord& NewEmpire(char letter, int32_t id, const std::string& name) {
    EmpireRecord& e = g.rec.Empire(letter);
    e = EmpireRecord{};
    e.PlayerName = "PLAYER " + name;
    e.EmpireName = name;
    e.EmpireId = id;
    e.Population = 100;
    e.MountainRegions = 2;
    e.TurnsLeft = 5;
    e.LastPlayDay = g.Today;
    return e;
  }
  // A freed slot, as the maintenance leaves it.
  void FreeSlot(char letter) {
    g.rec.Empire(letter) = EmpireRecord{};
    g.rec.Empire(letter).EmpireId = -1;
  }
  void Become(char letter) { g.CurrentLetter = letter; }
  void Ansi(bool on) { g.door_settings.AnsiEnabled = on; }
  void Type(std::string_view k) { keys.Push(k); }
  std::string Sent() { return line->TakeSent(); }

  std::filesystem::path File(const std::string& name) const { return scratch_ / name; }
  std::vector<uint8_t> ReadBytes(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }
  std::vector<MessageRecord> Messages() const { return DecodeMessageFile(ReadBytes("MESSAGES.CT")); }
  std::vector<TradeDealRecord> DealsOnDisk() const {
    return DecodeTradeDeals(ReadBytes("TRADE.CT"));
  }
  // A message from one empire to others, appended as the game would.
  void Post(char from, std::initializer_list<char> to, std::initializer_list<std::string> text) {
    MessageRecord m = ClearedMessage();
    m.Sender = static_cast<uint8_t>(from);
    m.SenderId = from == kGameSender ? 0 : g.rec.Empire(from).EmpireId;
    for (char l : to) m.Recipients[static_cast<size_t>(LetterIndex(l))] = g.rec.Empire(l).EmpireId;
    size_t i = 0;
    for (const auto& t : text) m.Lines[i++] = t;
    m.Lines[i] = "/S";
    AppendMessage(g, m);
  }

 private:
  test::ScratchDir scratch_{"cts_msg"};

 protected:
  LocalConsole console;
  ScriptedClock clock;
  ScriptedRandom rng;
  PacedKeyboard keys;
  Game g;
  ScriptedLine* line = nullptr;
};

inline int Count(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

}  // namespace cts::msg_test
