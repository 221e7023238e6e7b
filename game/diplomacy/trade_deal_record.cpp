#include "game/diplomacy/trade_deal_record.h"

#include <cmath>

#include "game/context.h"
#include "game/data/codec.h"
#include "game/data/file_io.h"
#include "game/economy/pending_file.h"
#include "platform/exit.h"

namespace cts {

namespace {

constexpr std::string_view kTradeFile = "TRADE.CT";
constexpr std::string_view kTradeScratch = "TRADE.PAK";
constexpr std::string_view kTradeNext = "TRADE.NEW";
constexpr size_t kFingerprintSize = 8;

// Slot in Offered / Demanded of item keys '1'..'9'.
constexpr std::array<size_t, 9> kSlotOfItem = {0, 1, 2, 4, 8, 7, 3, 5, 6};
constexpr size_t kSoldiers = 0, kMissileBases = 2, kCommanders = 4, kFood = 8;

uint64_t Fingerprint(std::span<const uint8_t> bytes) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h ^ bytes.size();
}

std::array<uint8_t, kFingerprintSize> FingerprintBytes(std::span<const uint8_t> bytes) {
  const uint64_t h = Fingerprint(bytes);
  std::array<uint8_t, kFingerprintSize> out{};
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(h >> (8 * i));
  return out;
}

int32_t CarriersFor(const std::array<int32_t, 9>& a, double commanders_per_carrier) {
  const double need = a[kSoldiers] / 1000.0 + a[kMissileBases] / 100.0 +
                      a[kCommanders] / commanders_per_carrier + a[kFood] / 100000.0 + 0.9999;
  return static_cast<int32_t>(std::trunc(need));
}

void PutInPlace(Game& g, std::span<const uint8_t> image) {
  ReplacePendingFile(g.File(kTradeFile), g.File(kTradeScratch), image);
}

void DeleteOrEnd(const std::filesystem::path& p) {
  if (int err = DeleteFileIfExists(p)) EndProgram(err);
}

}  // namespace

size_t TradeSlot(char item) { return kSlotOfItem[static_cast<size_t>(ItemIndex(item))]; }

int32_t& EmpireGoods(EmpireRecord& e, char item) {
  switch (item) {
    case ItemSoldiers: return e.Soldiers;
    case ItemJets: return e.Jets;
    case ItemMissileBases: return e.MissileBases;
    case ItemCommanders: return e.Commanders;
    case ItemFood: return e.Food;
    case ItemCoins: return e.Coins;
    case ItemAgents: return e.Agents;
    case ItemTanks: return e.Tanks;
    default: return e.Carriers;
  }
}

int32_t CarriersNeeded(const TradeDealRecord& deal) {
  return std::max(CarriersFor(deal.Offered, 500.0), CarriersFor(deal.Demanded, 2000.0));
}

std::vector<uint8_t> EncodeTradeDeals(const std::vector<TradeDealRecord>& deals) {
  ByteWriter w;
  for (const auto& d : deals) EncodeRecord(d, w);
  return w.Take();
}

std::vector<TradeDealRecord> DecodeTradeDeals(std::span<const uint8_t> bytes) {
  std::vector<TradeDealRecord> out;
  for (size_t at = 0; at + kTradeDealRecordSize <= bytes.size(); at += kTradeDealRecordSize) {
    TradeDealRecord r;
    if (DecodeRecord(bytes.subspan(at, kTradeDealRecordSize), r)) out.push_back(r);
  }
  return out;
}

std::optional<std::vector<TradeDealRecord>> CurrentTradeDeals(Game& g) {
  if (g.AfterSave.TradeDeals) return DecodeTradeDeals(*g.AfterSave.TradeDeals);
  const auto image = ReadPendingFile(g.File(kTradeFile));
  if (!image) return std::nullopt;
  return DecodeTradeDeals(*image);
}

void KeepTradeDeals(Game& g, std::vector<TradeDealRecord> deals) {
  g.AfterSave.TradeDeals = EncodeTradeDeals(deals);
}

void PrepareTradeDealsSave(Game& g, std::span<const uint8_t> empires_image) {
  if (!g.AfterSave.TradeDeals) return;
  const auto print = FingerprintBytes(empires_image);
  std::vector<uint8_t> next(print.begin(), print.end());
  next.insert(next.end(), g.AfterSave.TradeDeals->begin(), g.AfterSave.TradeDeals->end());
  WriteFileAtomicallyOrEnd(g.File(kTradeNext), next);
}

void FinishTradeDealsSave(Game& g) {
  if (!g.AfterSave.TradeDeals) return;
  std::vector<uint8_t> image;
  image.swap(*g.AfterSave.TradeDeals);
  g.AfterSave.TradeDeals.reset();
  PutInPlace(g, image);
  DeleteOrEnd(g.File(kTradeNext));
}

void RecoverTradeDealsSave(Game& g, std::span<const uint8_t> empires_image) {
  const auto next = ReadPendingFile(g.File(kTradeNext));
  if (!next) return;
  const auto print = FingerprintBytes(empires_image);
  if (next->size() >= kFingerprintSize && std::equal(print.begin(), print.end(), next->begin())) {
    PutInPlace(g, std::span<const uint8_t>(*next).subspan(kFingerprintSize));
  }
  DeleteOrEnd(g.File(kTradeNext));
}

}  // namespace cts
