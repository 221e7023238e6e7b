// The dialogue game of tests/support with several empires, for the
// dialogue tests of messages and trade deals. One Game plays every caller in
// turn: Become(letter) makes that empire the current one.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "game/context.h"
#include "game/diplomacy/message_record.h"
#include "game/diplomacy/trade_deal_record.h"
#include "tests/support/dialogue_fixture.h"

namespace cts::msg_test {

class MessagesTest : public test::DialogueTest {
 protected:
  MessagesTest() : DialogueTest("cts_msg") {
    g.Today = 12000.5;
    g.rec.Data.TurnsPerDay = 5;
    for (auto& e : g.rec.Empires) e.EmpireId = -1;
    NewEmpire('A', 1, "Avalon");
    NewEmpire('B', 2, "Brigadoon");
    NewEmpire('C', 3, "Camelot");
    NewEmpire('D', 4, "Dunmore");
    Become('A');
  }

  EmpireRecord& NewEmpire(char letter, int32_t id, const std::string& name) {
    EmpireRecord& e = NamedEmpire(letter, id, name);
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
  std::vector<MessageRecord> Messages() const { return DecodeMessageFile(ReadBytes("MESSAGES.CT")); }
  std::vector<TradeDealRecord> DealsOnDisk() const {
    return DecodeTradeDeals(ReadBytes("TRADE.CT"));
  }
  // A message from one empire to others, appended as the game would.
  void Post(char from, std::initializer_list<char> to, std::initializer_list<std::string> text) {
    MessageRecord m = ClearedMessage();
    m.Sender = static_cast<uint8_t>(from);
    m.SenderId = from == kGameSender ? 0 : g.rec.Empire(from).EmpireId;
    for (char l : to) m.Recipients[LetterSlot(l)] = g.rec.Empire(l).EmpireId;
    size_t i = 0;
    for (const auto& t : text) m.Lines[i++] = t;
    m.Lines[i] = "/S";
    AppendMessage(g, m);
  }
};

using test::Count;

}  // namespace cts::msg_test
