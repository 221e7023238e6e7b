// COVERT.CT: the covert operations filed against other empires, waiting for
// the next daily maintenance to settle them. One 19-byte record each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/fields.h"

namespace cts {

// The operations that are filed (the others are settled at once). The value
// is the key of the covert menu; 0 marks an empty or settled record.
enum CovertOperationKey : int32_t {
  CovertNone = 0,
  CovertSendSpy = 1,
  CovertStirRevolts = 2,
  CovertSetUp = 3,
  CovertDissensions = 4,
  CovertDemoralize = 5,
  CovertSpyRelations = 6,
  CovertBombing = 7,
  CovertBribery = 8,
  CovertExpose = 9,
};

struct CovertOpRecord {
  int32_t SenderId = 0;
  int32_t TargetId = 0;
  int32_t SecondId = 0;  // the second empire of a set-up; otherwise 0
  uint8_t SenderLetter = ' ';
  uint8_t TargetLetter = ' ';
  uint8_t SecondLetter = ' ';
  int32_t Operation = CovertNone;
  bool operator==(const CovertOpRecord&) const = default;
};

template <class F, class R>
  requires SameRecord<R, CovertOpRecord>
constexpr void DescribeFields(F& f, R& r) {
  f.I32(r.SenderId);
  f.I32(r.TargetId);
  f.I32(r.SecondId);
  f.U8(r.SenderLetter);
  f.U8(r.TargetLetter);
  f.U8(r.SecondLetter);
  f.I32(r.Operation);
}

constexpr size_t kCovertOpRecordSize = 19;
CTS_CHECK_RECORD_SIZE(CovertOpRecord, kCovertOpRecordSize);

}  // namespace cts
