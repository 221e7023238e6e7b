// The game's one random generator, behind an interface so that tests can
// script every draw.
#pragma once

#include <cstdint>
#include <deque>
#include <random>

namespace cts {

class Clock;

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniform whole number 0 .. n-1; 0 when n <= 0.
  virtual int32_t Random(int32_t n) = 0;
  // Uniform in [0, 1).
  virtual double RandomReal() = 0;
  virtual void Reseed(uint32_t seed) = 0;
};

// Mersenne twister; the programs seed it from the time of day.
class StdRandom final : public RandomSource {
 public:
  explicit StdRandom(uint32_t seed = 1) : engine_(seed) {}
  int32_t Random(int32_t n) override;
  double RandomReal() override;
  void Reseed(uint32_t seed) override { engine_.seed(seed); }

 private:
  std::mt19937 engine_;
};

// Returns queued values in order. A queued whole number is reduced into range
// (value mod n) so a script can say "the highest draw" with a large number;
// a real is clamped into [0, 1). When a queue runs dry the draw is 0 (or 0.0).
// Random(n) with n <= 0 still uses up one queued value (and gives 0), so a
// script lines up with the calls made.
class ScriptedRandom final : public RandomSource {
 public:
  void PushInt(int32_t v) { ints_.push_back(v); }
  void PushReal(double v) { reals_.push_back(v); }
  int32_t Random(int32_t n) override;
  double RandomReal() override;
  void Reseed(uint32_t) override {}
  size_t IntsLeft() const { return ints_.size(); }
  size_t RealsLeft() const { return reals_.size(); }
  // The n of every Random(n) call so far, in order, for tests that check ranges.
  const std::deque<int32_t>& Ranges() const { return ranges_; }

 private:
  std::deque<int32_t> ints_;
  std::deque<double> reals_;
  std::deque<int32_t> ranges_;
};

// A seed taken from the clock's date and time of day (to the hundredth of a
// second), as the programs use at start and before every battle:
// rng.Reseed(SeedFromClock(clock)).
uint32_t SeedFromClock(Clock& clock);

}  // namespace cts
