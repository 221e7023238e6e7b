// The records of play between boards: the planet record (PLANET.CTS and the
// body of a recon update), the packet entry header, the bodies of the recon
// request and the settings broadcast, and the stored netmail message header.
// Each has one field description serving encoding, decoding and its size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/records/fields.h"
#include "game/records/records.h"

namespace cts {

constexpr int kKingdomCount = 50;  // kingdoms 1 .. 50

// The version text a board puts into the recons it takes.
inline constexpr std::string_view kPlanetVersion = "v0.0601\xE2";

// A recon picture of one kingdom: its 25 empire slots as they stood when the
// picture was taken. The empire names are kept as their 31-byte cells (length
// byte and 30 text bytes) so that the filler of an empty name survives.
struct PlanetRecord {
  int16_t Kingdom = 0;
  std::array<std::array<uint8_t, 31>, kEmpireCount> EmpireNameCells{};
  std::array<int32_t, kEmpireCount> Score{};
  std::array<int32_t, kEmpireCount> Territory{};
  std::array<int32_t, kEmpireCount> Ids{};
  DateTime7 Taken;  // on the board the picture was taken on
  uint8_t HaveRecon = 0;
  std::string Version;  // ShortString[255]

  // The name in slot 0..24; a length byte beyond the cell is clamped.
  std::string EmpireName(int slot) const;
  // Stores the name (cut to 30 characters); the unused bytes get `fill`.
  void SetEmpireName(int slot, std::string_view name, uint8_t fill = 0);
};

template <class F, class R>
  requires SameRecord<R, PlanetRecord>
constexpr void DescribeFields(F& f, R& r) {
  f.I16(r.Kingdom);
  for (auto& cell : r.EmpireNameCells) f.Bytes(cell);
  f.Array(r.Score, &F::I32);
  f.Array(r.Territory, &F::I32);
  f.Array(r.Ids, &F::I32);
  f.DateTime(r.Taken);
  f.U8(r.HaveRecon);
  f.ShortString(r.Version, 255);
}
constexpr size_t kPlanetRecordSize = 1348;
CTS_CHECK_RECORD_SIZE(PlanetRecord, kPlanetRecordSize);

// The 24 bytes before every packet body, in the queue and in packet files.
struct PacketHeader {
  std::string Type;  // ShortString[19]
  int16_t Length = 0;
  int16_t Destination = 0;
};

template <class F, class R>
  requires SameRecord<R, PacketHeader>
constexpr void DescribeFields(F& f, R& r) {
  f.ShortString(r.Type, 19);
  f.I16(r.Length);
  f.I16(r.Destination);
}
constexpr size_t kPacketHeaderSize = 24;
CTS_CHECK_RECORD_SIZE(PacketHeader, kPacketHeaderSize);

struct ReconRequestBody {
  int32_t Requester = 0;
  int32_t Requested = 0;
  uint8_t Zero = 0;
};

template <class F, class R>
  requires SameRecord<R, ReconRequestBody>
constexpr void DescribeFields(F& f, R& r) {
  f.I32(r.Requester);
  f.I32(r.Requested);
  f.U8(r.Zero);
}
constexpr size_t kReconRequestSize = 9;
CTS_CHECK_RECORD_SIZE(ReconRequestBody, kReconRequestSize);

// The settings kingdom 1 keeps for the whole planet.
struct ConfigUpdateBody {
  DateTime7 StartDate;
  int16_t TurnsPerDay = 0;
  int16_t ProtectionTurns = 0;
  int32_t LandAtStart = 0;
  int16_t LandPerDay = 0;
  int16_t BankInterest = 0;
  int16_t PlanetaryTax = 0;
  int16_t DaysBetweenTurns = 0;
  std::array<uint8_t, 200> Zero{};
};

template <class F, class R>
  requires SameRecord<R, ConfigUpdateBody>
constexpr void DescribeFields(F& f, R& r) {
  f.DateTime(r.StartDate);
  f.I16(r.TurnsPerDay);
  f.I16(r.ProtectionTurns);
  f.I32(r.LandAtStart);
  f.I16(r.LandPerDay);
  f.I16(r.BankInterest);
  f.I16(r.PlanetaryTax);
  f.I16(r.DaysBetweenTurns);
  f.Bytes(r.Zero);
}
constexpr size_t kConfigUpdateSize = 230;
CTS_CHECK_RECORD_SIZE(ConfigUpdateBody, kConfigUpdateSize);

// --- the records of operations between kingdoms ---

struct TerroristOpBody {
  uint8_t SenderLetter = 0;
  uint8_t TargetLetter = 0;
  int32_t SenderId = 0;
  int32_t TargetId = 0;
  int16_t SenderKingdom = 0;
  int16_t TargetKingdom = 0;
  int32_t Agents = 0;
  int16_t Kind = 0;  // 1 .. 9
};

template <class F, class R>
  requires SameRecord<R, TerroristOpBody>
constexpr void DescribeFields(F& f, R& r) {
  f.U8(r.SenderLetter);
  f.U8(r.TargetLetter);
  f.I32(r.SenderId);
  f.I32(r.TargetId);
  f.I16(r.SenderKingdom);
  f.I16(r.TargetKingdom);
  f.I32(r.Agents);
  f.I16(r.Kind);
}
constexpr size_t kTerroristOpSize = 20;
CTS_CHECK_RECORD_SIZE(TerroristOpBody, kTerroristOpSize);

struct TerroristResultBody {
  std::string Title;   // ShortString[255]
  std::string Detail;  // ShortString[255]
  double Stamp = 0;    // Real6: the day the operation was decided
  uint8_t TargetLetter = 0;
  uint8_t SenderLetter = 0;
  int32_t SenderId = 0;
  int32_t TargetId = 0;
  int16_t TargetKingdom = 0;
  int16_t SenderKingdom = 0;  // where the result goes
};

template <class F, class R>
  requires SameRecord<R, TerroristResultBody>
constexpr void DescribeFields(F& f, R& r) {
  f.ShortString(r.Title, 255);
  f.ShortString(r.Detail, 255);
  f.Real6(r.Stamp);
  f.U8(r.TargetLetter);
  f.U8(r.SenderLetter);
  f.I32(r.SenderId);
  f.I32(r.TargetId);
  f.I16(r.TargetKingdom);
  f.I16(r.SenderKingdom);
}
constexpr size_t kTerroristResultSize = 532;
CTS_CHECK_RECORD_SIZE(TerroristResultBody, kTerroristResultSize);

// What one empire of the origin board put into an attack party; in a
// returned party Soldiers, Jets and Tanks are the survivors.
struct ParticipantEntry {
  int16_t Zero1 = 0;
  int32_t Soldiers = 0;
  int32_t Jets = 0;
  int32_t Tanks = 0;
  int32_t Commanders = 0;
  int32_t Carriers = 0;
  int32_t SoldiersLost = 0;
  int32_t JetsLost = 0;
  int32_t TanksLost = 0;
  int16_t Zero2 = 0;
};

template <class F, class R>
  requires SameRecord<R, ParticipantEntry>
constexpr void DescribeFields(F& f, R& r) {
  f.I16(r.Zero1);
  f.I32(r.Soldiers);
  f.I32(r.Jets);
  f.I32(r.Tanks);
  f.I32(r.Commanders);
  f.I32(r.Carriers);
  f.I32(r.SoldiersLost);
  f.I32(r.JetsLost);
  f.I32(r.TanksLost);
  f.I16(r.Zero2);
}
CTS_CHECK_RECORD_SIZE(ParticipantEntry, 36);

inline constexpr uint8_t kEntirePlanet = 'Z';

// An attack party: a group strike waiting in SENDATCK.CT, or the body of an
// ATTACK on its way.
struct AttackPartyRecord {
  uint8_t SenderLetter = 0;  // individual strikes
  int16_t OriginKingdom = 0;
  int16_t TargetKingdom = 0;
  int16_t TargetId = 0;  // the target's EmpireId, low 16 bits
  uint8_t TargetLetter = ' ';  // or 'Z' for the entire planet
  std::array<ParticipantEntry, kEmpireCount> Entries{};  // by letter at the origin
  int16_t Kind = 0;  // 1 group strike waiting, 2 individual strike, 0 sent
  double DepartureDay = 0;  // Real6
  uint8_t Zero = 0;
};

template <class F, class R>
  requires SameRecord<R, AttackPartyRecord>
constexpr void DescribeFields(F& f, R& r) {
  f.U8(r.SenderLetter);
  f.I16(r.OriginKingdom);
  f.I16(r.TargetKingdom);
  f.I16(r.TargetId);
  f.U8(r.TargetLetter);
  for (auto& e : r.Entries) DescribeFields(f, e);
  f.I16(r.Kind);
  f.Real6(r.DepartureDay);
  f.U8(r.Zero);
}
constexpr size_t kAttackPartyRecordSize = 917;
CTS_CHECK_RECORD_SIZE(AttackPartyRecord, kAttackPartyRecordSize);

// A party come back from its target: the party, then what happened.
struct AttackResultsBody {
  AttackPartyRecord Party;
  int16_t Outcome = 0;  // 1 attackers won, 2 beaten, 3 target not found
  int32_t DefenderSoldiersLost = 0;
  int32_t DefenderMissileBasesLost = 0;
  int32_t DefenderTanksLost = 0;
  int32_t RegionsTaken = 0;
};

template <class F, class R>
  requires SameRecord<R, AttackResultsBody>
constexpr void DescribeFields(F& f, R& r) {
  DescribeFields(f, r.Party);
  f.I16(r.Outcome);
  f.I32(r.DefenderSoldiersLost);
  f.I32(r.DefenderMissileBasesLost);
  f.I32(r.DefenderTanksLost);
  f.I32(r.RegionsTaken);
}
constexpr size_t kAttackResultsSize = 935;
CTS_CHECK_RECORD_SIZE(AttackResultsBody, kAttackResultsSize);

// A message between kingdoms (the MESSAGE body and a record of MESSAGES.CTF):
// the sender's kingdom, the destination kingdom and a message record.
constexpr size_t kPlanetMessageSize = 1735;

// The header of a stored netmail message; texts are zero-padded, not
// length-prefixed.
struct NetmailHeader {
  std::array<uint8_t, 36> FromName{};
  std::array<uint8_t, 36> ToName{};
  std::array<uint8_t, 72> Subject{};
  std::array<uint8_t, 20> DateTime{};
  uint16_t TimesRead = 0;
  uint16_t DestNode = 0;
  uint16_t OrigNode = 0;
  uint16_t Cost = 0;
  uint16_t OrigNet = 0;
  uint16_t DestNet = 0;
  std::array<uint8_t, 8> ZonesAndPoints{};
  uint16_t ReplyTo = 0;
  uint16_t Attribute = 0;
  uint16_t NextReply = 0;
};

template <class F, class R>
  requires SameRecord<R, NetmailHeader>
constexpr void DescribeFields(F& f, R& r) {
  f.Bytes(r.FromName);
  f.Bytes(r.ToName);
  f.Bytes(r.Subject);
  f.Bytes(r.DateTime);
  f.U16(r.TimesRead);
  f.U16(r.DestNode);
  f.U16(r.OrigNode);
  f.U16(r.Cost);
  f.U16(r.OrigNet);
  f.U16(r.DestNet);
  f.Bytes(r.ZonesAndPoints);
  f.U16(r.ReplyTo);
  f.U16(r.Attribute);
  f.U16(r.NextReply);
}
constexpr size_t kNetmailHeaderSize = 190;
CTS_CHECK_RECORD_SIZE(NetmailHeader, kNetmailHeaderSize);

// Text into a zero-padded field, cut to leave at least one zero byte.
template <size_t N>
std::array<uint8_t, N> ZeroPadded(std::string_view text) {
  std::array<uint8_t, N> out{};
  for (size_t i = 0; i < text.size() && i + 1 < N; ++i) out[i] = static_cast<uint8_t>(text[i]);
  return out;
}

}  // namespace cts
