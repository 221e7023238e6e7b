/*
 * Converts trade deals to and from the bytes of TRADE.CT and works out the carriers a deal takes.
 * KeepTradeDeals replaces the whole list, so a caller reads all the deals, edits them and hands
 * all of them back.
 */
#include "game/diplomacy/trade_deal_record.h"

#include <algorithm>
#include <cmath>

#include "game/files/pending_file.h"
#include "game/records/codec.h"

namespace cts {

namespace {

constexpr std::string_view kTradeFile = "TRADE.CT";

// Slot in Offered / Demanded of item keys '1'..'9'.
constexpr std::array<size_t, 9> kSlotOfItem = {0, 1, 2, 4, 8, 7, 3, 5, 6};
constexpr size_t kSoldiers = 0, kMissileBases = 2, kCommanders = 4, kFood = 8;

// Loads share carriers because the fractions are summed before rounding up: 1500 soldiers and 20
// missile bases give 1.5 + 0.2 + 0.9999 = 2.6999, cut to 2. An empty load gives 0. The five other
// items take no room.
int32_t CarriersFor(const std::array<int32_t, 9>& a, double commanders_per_carrier) {
  const double need = a[kSoldiers] / 1000.0 + a[kMissileBases] / 100.0 +
                      a[kCommanders] / commanders_per_carrier + a[kFood] / 100000.0 + 0.9999;
  return static_cast<int32_t>(std::trunc(need));
}

}  // namespace

size_t TradeSlot(char item) { return kSlotOfItem[static_cast<size_t>(ItemIndex(item))]; }

int32_t CarriersNeeded(const TradeDealRecord& deal) {
  // Commanders are rated differently by direction: 1000 of them take 2 carriers when offered but 1
  // when demanded.
  return std::max(CarriersFor(deal.Offered, 500.0), CarriersFor(deal.Demanded, 2000.0));
}

std::vector<uint8_t> EncodeTradeDeals(const std::vector<TradeDealRecord>& deals) {
  return EncodeRecords(deals);
}

std::vector<TradeDealRecord> DecodeTradeDeals(std::span<const uint8_t> bytes) {
  return DecodeRecords<TradeDealRecord>(bytes, kTradeDealRecordSize);
}

std::optional<std::vector<TradeDealRecord>> CurrentTradeDeals(Game& g) {
  const auto image = ReadPendingFile(g, kTradeFile);
  if (!image) return std::nullopt;
  return DecodeTradeDeals(*image);
}

void KeepTradeDeals(Game& g, const std::vector<TradeDealRecord>& deals) {
  PutPendingFile(g, kTradeFile, EncodeTradeDeals(deals));
}

}  // namespace cts
