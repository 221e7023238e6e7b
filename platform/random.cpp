/*
 * Supplies random numbers from a Mersenne twister or from queued values, and derives a seed from
 * the clock. For n <= 0 both sources give 0, but only the scripted one consumes a value.
 */
#include "platform/random.h"

#include <cmath>

#include "platform/clock.h"

namespace cts {

int32_t StdRandom::Random(int32_t n) {
  if (n <= 0) return 0;
  std::uniform_int_distribution<int32_t> dist(0, n - 1);
  return dist(engine_);
}

double StdRandom::RandomReal() {
  // 53 random bits over 2^53: always below 1.
  const uint64_t hi = engine_() >> 5;  // 27 bits
  const uint64_t lo = engine_() >> 6;  // 26 bits
  return static_cast<double>((hi << 26) | lo) / 9007199254740992.0;
}

int32_t ScriptedRandom::Random(int32_t n) {
  ranges_.push_back(n);
  int32_t v = 0;
  if (!ints_.empty()) {
    v = ints_.front();
    ints_.pop_front();
  }
  if (n <= 0) return 0;
  int32_t r = v % n;
  // The remainder keeps the sign of v: for n = 6, -1 % 6 is -1, which becomes 5.
  if (r < 0) r += n;
  return r;
}

double ScriptedRandom::RandomReal() {
  double v = 0.0;
  if (!reals_.empty()) {
    v = reals_.front();
    reals_.pop_front();
  }
  if (!(v >= 0.0)) return 0.0;  // also NaN
  if (v >= 1.0) return std::nextafter(1.0, 0.0);
  return v;
}

uint32_t SeedFromClock(Clock& clock) {
  const WallTime t = clock.Now();
  const uint32_t centis =
      static_cast<uint32_t>(((t.Hour * 60 + t.Minute) * 60 + t.Second) * 100 + t.Hundredths);
  // Months stay below 13 and days below 32, so different dates give different numbers.
  const uint32_t date = static_cast<uint32_t>((t.Year * 13 + t.Month) * 32 + t.Day);
  return centis ^ (date * 2654435761u);
}

}  // namespace cts
