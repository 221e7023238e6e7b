// Trade deals between empires: TRADE.CT holds one 92-byte record per deal in
// the order sent; a deal is settled in place when it is answered or goes
// home, and the daily maintenance drops the settled ones.
//
// No goods are made or lost on the way: the goods of a deal are counted in
// EMPIRES.CT, so TRADE.CT changes only in the game's pending commit, which
// puts it on disk together with the records and the reports that tell of
// the deal. A deal sent and each deal answered is committed at once; a
// program that ends before that commit has neither sent nor settled
// anything, nor told of it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "game/records/fields.h"
#include "game/records/records.h"

namespace cts {

struct Game;

constexpr char kSettledLetter = '@';

struct TradeDealRecord {
  int32_t SenderId = -1;     // -1 once settled
  int32_t RecipientId = -1;  // -1 once settled
  uint8_t SenderLetter = kSettledLetter;
  uint8_t RecipientLetter = kSettledLetter;
  // Soldiers, jets, missile bases, agents, commanders, tanks, carriers,
  // coins, food (see TradeSlot for the item keys).
  std::array<int32_t, 9> Offered{};
  std::array<int32_t, 9> Demanded{};
  int32_t Reserved82 = 0;
  double SentDay = 0;  // Real6

  static TradeDealRecord Settled() { return {}; }
  bool Open() const { return SenderId > 0; }
};

template <class F, class R>
  requires SameRecord<R, TradeDealRecord>
constexpr void DescribeFields(F& f, R& r) {
  f.I32(r.SenderId);
  f.I32(r.RecipientId);
  f.U8(r.SenderLetter);
  f.U8(r.RecipientLetter);
  f.Array(r.Offered, &F::I32);
  f.Array(r.Demanded, &F::I32);
  f.I32(r.Reserved82);
  f.Real6(r.SentDay);
}

constexpr size_t kTradeDealRecordSize = 92;
CTS_CHECK_RECORD_SIZE(TradeDealRecord, kTradeDealRecordSize);

// Where the amount of item key '1'..'9' stands in Offered and Demanded.
size_t TradeSlot(char item);

// The carriers a deal needs: the larger of what its offer and its demand take.
int32_t CarriersNeeded(const TradeDealRecord& deal);

std::vector<uint8_t> EncodeTradeDeals(const std::vector<TradeDealRecord>& deals);
// Every whole record of a file image (a torn end is left out).
std::vector<TradeDealRecord> DecodeTradeDeals(std::span<const uint8_t> bytes);

// The deals as the next commit leaves TRADE.CT; nothing when there is no file.
std::optional<std::vector<TradeDealRecord>> CurrentTradeDeals(Game& g);
// Makes deals what the next commit puts in place.
void KeepTradeDeals(Game& g, const std::vector<TradeDealRecord>& deals);

}  // namespace cts
