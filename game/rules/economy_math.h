// Whole-number helpers the formulas of every subsystem share. Counts and coins are
// signed 32-bit; products are taken in 64 bits and results that would not
// fit are held at the nearest end of the range instead of wrapping.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace cts {

inline int32_t ClampToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

inline int16_t ClampToInt16(int64_t v) {
  if (v > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (v < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(v);
}

// A real value cut toward zero into the 64-bit range; not-a-number gives 0.
inline int64_t TruncToInt64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (v <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(std::trunc(v));
}

// A real value cut toward zero into the 32-bit range; not-a-number gives 0.
inline int32_t TruncToInt32(double v) { return ClampToInt32(TruncToInt64(v)); }

// percent per cent of count, cut toward zero, held within the 32-bit range.
inline int32_t PercentOf(int32_t count, int64_t percent) {
  return ClampToInt32(static_cast<int64_t>(count) * percent / 100);
}

// An amount held far beyond what any count can take, so that adding it to a
// 32-bit value cannot leave the 64-bit range.
inline int64_t Bounded(int64_t amount) {
  constexpr int64_t kLimit = int64_t{1} << 40;
  return amount > kLimit ? kLimit : amount < -kLimit ? -kLimit : amount;
}

// How much more a field can take before it passes the top of the 32-bit
// range: what a transfer into it may move at most.
inline int32_t RoomIn(int32_t field) {
  return ClampToInt32(int64_t{std::numeric_limits<int32_t>::max()} - field);
}

// field += amount, held within the 32-bit range.
inline void AddClamped(int32_t& field, int64_t amount) {
  field = ClampToInt32(static_cast<int64_t>(field) + Bounded(amount));
}

inline void AddClamped(int16_t& field, int64_t amount) {
  field = ClampToInt16(static_cast<int64_t>(field) + Bounded(amount));
}

}  // namespace cts
