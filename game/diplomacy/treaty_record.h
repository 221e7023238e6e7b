// TREATY.CT: the treaty proposals and formal breaks waiting for the empire
// they are addressed to. One 14-byte record per proposal, appended when it is
// made and emptied in place once its addressee has answered it; the daily
// maintenance drops the empty ones.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/fields.h"

namespace cts {

// What a treaty record asks for: a relation code 1..7 to be agreed, or the
// formal break of whatever treaty there is. 0 marks a handled record.
constexpr int32_t kTreatyHandled = 0;
constexpr int32_t kTreatyFormalBreak = 8;

struct TreatyRecord {
  int32_t SenderId = 0;     // EmpireId of the proposing empire
  int32_t RecipientId = 0;  // EmpireId of the empire asked
  uint8_t SenderLetter = ' ';
  uint8_t RecipientLetter = ' ';
  int32_t TreatyKind = kTreatyHandled;
  bool operator==(const TreatyRecord&) const = default;
};

template <class F, class R>
  requires SameRecord<R, TreatyRecord>
constexpr void DescribeFields(F& f, R& r) {
  f.I32(r.SenderId);
  f.I32(r.RecipientId);
  f.U8(r.SenderLetter);
  f.U8(r.RecipientLetter);
  f.I32(r.TreatyKind);
}

constexpr size_t kTreatyRecordSize = 14;
CTS_CHECK_RECORD_SIZE(TreatyRecord, kTreatyRecordSize);

}  // namespace cts
