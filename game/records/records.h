// The three record files of a game, held wholly in memory while it runs:
// EMPIRES.CT (25 empires), GAMEDATA.CT (settings and shared state) and
// PIRATES.CT (nine computer-run pirate teams). Field names are the game's own.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace cts {

constexpr int kEmpireCount = 25;  // letters 'A' .. 'Y'
constexpr int kPirateCount = 9;
constexpr size_t kEmpireRecordSize = 1489;
constexpr size_t kEmpiresFileSize = kEmpireRecordSize * kEmpireCount;  // 37225
constexpr size_t kGameDataSize = 813;
constexpr size_t kPirateTeamSize = 91;
constexpr size_t kPiratesFileSize = kPirateTeamSize * kPirateCount;  // 819

// Index 0..24 of an empire letter 'A'..'Y'.
inline int LetterIndex(char letter) { return letter - 'A'; }
inline char IndexLetter(int index) { return static_cast<char>('A' + index); }
// The same index for the arrays kept per empire.
inline size_t LetterSlot(char letter) { return static_cast<size_t>(LetterIndex(letter)); }
// A letter that names an empire's slot (bytes read from a file may not).
inline bool IsEmpireLetter(int letter) { return letter >= 'A' && letter < 'A' + kEmpireCount; }

// Seven 16-bit date and time words.
struct DateTime7 {
  int16_t Year = 0;
  int16_t Month = 0;
  int16_t Day = 0;
  int16_t DayOfWeek = 0;  // 0 = Sunday
  int16_t Hour = 0;
  int16_t Minute = 0;
  int16_t Second = 0;
  bool operator==(const DateTime7&) const = default;
};

// Goods of the trading market, trade deals and pirate captures: '1'..'9'.
enum ItemKind : char {
  ItemSoldiers = '1',
  ItemJets = '2',
  ItemMissileBases = '3',
  ItemCommanders = '4',
  ItemFood = '5',
  ItemCoins = '6',
  ItemAgents = '7',
  ItemTanks = '8',
  ItemCarriers = '9',
};
inline int ItemIndex(char item) { return item - '1'; }
extern const std::array<const char*, 9> kItemNames;  // "Soldiers" .. "Carriers"

// The codes of an empire's Relation with another empire, kept equal on both
// sides. Every code from a trade agreement up counts as an alliance.
enum RelationCode : int16_t {
  RelationNone = 0,
  RelationPeaceTreaty = 1,
  RelationTradeAgreement = 2,
  RelationDefenseAgreement = 3,
  RelationProtectiveAlliance = 4,
  RelationSoldierAlliance = 5,
  RelationTankDefensePlan = 6,
  RelationFullDefenseAlliance = 7,
};
constexpr int16_t kRelationCodeCount = 8;  // 0 .. 7 are stored
inline bool IsAlliance(int16_t code) { return code >= RelationTradeAgreement; }

// Real6 fields are held as double in memory and converted by the codec.
struct EmpireRecord {
  std::string PlayerName;  // ShortString[30]
  std::string EmpireName;  // ShortString[30]
  int32_t EmpireId = -1;
  int16_t TaxRate = 0;
  int32_t Population = 0;
  int32_t Coins = 0;
  int32_t Bank = 0;
  int32_t Food = 0;
  int32_t Soldiers = 0;
  int32_t Commanders = 0;
  int32_t Jets = 0;
  int32_t MissileBases = 0;
  int32_t Tanks = 0;
  int32_t Carriers = 0;
  int32_t Morale = 0;
  int32_t PopularSupport = 0;
  int32_t CoastalRegions = 0;
  int32_t RiverRegions = 0;
  int32_t AgriculturalRegions = 0;
  int32_t DesertRegions = 0;
  int32_t IndustrialRegions = 0;
  int32_t UrbanRegions = 0;
  int32_t MountainRegions = 0;
  int32_t UnassignedRegions = 0;
  int32_t WastelandRegions = 0;
  std::array<uint8_t, 9> CovertTriedThisTurn{};  // [0] = operation 1
  std::array<int32_t, 6> UnitPrice{};  // Soldiers, Commanders, Jets, MissileBases, Tanks, Carriers
  std::array<uint8_t, 6> Reserved185{};
  std::array<int32_t, 25> Reserved191{};
  std::array<uint8_t, 4> Gap291{};  // not used, not set: kept as found
  std::array<int16_t, 5> IndustryShare{};  // Soldiers, Jets, MissileBases, Tanks, Carriers
  std::array<int16_t, 25> Relation{};      // by letter
  std::array<uint8_t, 25> BribedAgent{};   // by letter
  std::array<double, 25> BribeTime{};      // Real6 by letter
  std::array<int32_t, 9> MarketStock{};    // by item
  std::array<int32_t, 9> MarketPrice{};    // by item
  std::array<uint8_t, 25> Reserved602{};
  std::array<int16_t, 5> Reserved627{};
  std::array<uint8_t, 7> RegionHelpSeen{};  // by position in "CRADIUM"
  std::array<uint8_t, 9> TreatyHelpSeen{};
  int32_t Headquarters = 0;
  int32_t Agents = 0;
  int32_t Year = 0;
  int16_t TurnsLeft = 0;
  int32_t Score = 0;
  double LastPlayDay = 0;  // Real6
  int32_t TerrorOpsToday = 0;
  int32_t SingleStrikesToday = 0;
  int32_t GroupStrikesToday = 0;
  std::array<uint8_t, 800> Reserved689{};
};

struct GameData {
  DateTime7 StartDate;
  int32_t MarketFood = 0;
  int32_t MarketLand = 0;
  int32_t RoyalTreasury = 0;
  int32_t NextEmpireId = 0;
  double LastMaintenanceDay = 0;  // Real6
  std::array<int32_t, 25> Reserved36{};
  std::array<int32_t, 26> Reserved136{};
  std::array<int16_t, 26> Reserved240{};
  int32_t NodeListTime = 0;
  uint8_t PlanetaryPlay = 0;
  int16_t TurnsPerDay = 0;
  int16_t ProtectionTurns = 0;
  int32_t LandAtStart = 0;
  int16_t LandPerDay = 0;
  int16_t BankInterest = 0;
  int16_t PlanetaryTax = 0;
  int16_t DaysBetweenTurns = 0;
  std::array<uint8_t, 500> Reserved313{};
};

struct PirateTeam {
  std::string TeamName;  // ShortString[30]
  uint8_t TeamColour = 0;
  int32_t Reserved32 = -1;
  std::array<uint8_t, 25> ReservedByLetter{};
  int32_t Soldiers = 0;
  int32_t Tanks = 0;
  int32_t Jets = 0;
  int32_t MissileBases = 0;
  int16_t Regions = 0;
  int32_t Agents = 0;
  int32_t Reserved83 = 0;
  int32_t Coins = 0;
};

// The empire's field that goods item '1'..'9' stands for.
inline int32_t& EmpireGoods(EmpireRecord& e, char item) {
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

using EmpireTable = std::array<EmpireRecord, kEmpireCount>;
using PirateTable = std::array<PirateTeam, kPirateCount>;  // [0] = team 1

// The records of one game as they stand in memory.
struct GameRecords {
  EmpireTable Empires;
  GameData Data;
  PirateTable Pirates;
  EmpireRecord& Empire(char letter) { return Empires[LetterSlot(letter)]; }
  const EmpireRecord& Empire(char letter) const {
    return Empires[LetterSlot(letter)];
  }
  // The slot of the letter (a byte from a file or a packet, checked here)
  // still holds the empire with this id.
  bool Holds(int letter, int32_t id) const {
    return IsEmpireLetter(letter) && Empire(static_cast<char>(letter)).EmpireId == id;
  }
};

// Derived values every part of the game uses.
int32_t TotalRegions(const EmpireRecord& e);
int32_t NetWorth(const EmpireRecord& e);

}  // namespace cts
