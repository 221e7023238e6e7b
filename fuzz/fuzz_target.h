// Fuzz targets: one per parser of outside input. A target is a function of
// the input bytes that runs the parser and checks a property of what it
// gives (a round trip, a bound, an invariant), not only that nothing
// crashed. A property that does not hold throws CheckFailed: libFuzzer
// reports that as a crash, the replay test (tests/fuzz) as a failure.
//
// A new target is one file, fuzz/targets/<name>_fuzz.cpp:
//
//   #include "fuzz/fuzz_target.h"
//   CTS_FUZZ_TARGET(name) {
//     ... parse data, FUZZ_CHECK(property) ...
//   }
//
// with its seed files in fuzz/corpus/<name>/. The build makes fuzz_<name>
// of it, the scripts run it, and the normal test run replays its seeds and
// every input kept in fuzz/regressions/<name>/.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/keys.h"

namespace cts::fuzz {

using Input = std::span<const uint8_t>;

struct Target {
  const char* Name;
  void (*Run)(Input);
};
std::vector<Target>& Targets();

struct Registrar {
  Registrar(const char* name, void (*run)(Input)) { Targets().push_back({name, run}); }
};

struct CheckFailed : std::logic_error {
  using std::logic_error::logic_error;
};
[[noreturn]] void Fail(const char* file, int line, const char* what);

// Takes the input apart: choices and numbers from the front, text after.
class Reader {
 public:
  explicit Reader(Input data) : data_(data) {}
  uint8_t Byte() { return pos_ < data_.size() ? data_[pos_++] : 0; }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  // Up to n bytes.
  std::string Text(size_t n) {
    const size_t take = std::min(n, data_.size() - pos_);
    std::string s(reinterpret_cast<const char*>(data_.data() + pos_), take);
    pos_ += take;
    return s;
  }
  std::string Rest() { return Text(data_.size() - pos_); }
  bool AtEnd() const { return pos_ >= data_.size(); }

 private:
  Input data_;
  size_t pos_ = 0;
};

inline std::string_view AsText(Input data) {
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

// A scratch directory for targets that need files, made once per process
// and removed at its end (ends with "/").
const std::filesystem::path& ScratchDir();

// The scan codes the game knows after a 0 key: F1..F12, the arrows, Home,
// End, PgUp, PgDn, Insert, Delete and shift-tab (15).
inline const std::set<uint8_t> kKnownScanCodes = {
    scan::F1,   scan::F2,    scan::F3,   scan::F4,  scan::F5,   scan::F6,   scan::F7,
    scan::F8,   scan::F9,    scan::F10,  scan::F11, scan::F12,  scan::Up,   scan::Down,
    scan::Left, scan::Right, scan::Home, scan::End, scan::PgUp, scan::PgDn, scan::Insert,
    scan::Delete, 15 /* shift-tab */};

}  // namespace cts::fuzz

#define FUZZ_CHECK(cond)                                         \
  do {                                                           \
    if (!(cond)) ::cts::fuzz::Fail(__FILE__, __LINE__, #cond);   \
  } while (0)

namespace cts::fuzz {

// A file of size-byte records: its whole records are decoded (a torn end
// left out), encoded to exactly their bytes, and decode to them again.
template <typename Decode, typename Encode>
void CheckRecordRoundTrip(Input bytes, size_t size, Decode decode, Encode encode) {
  const auto records = decode(bytes);
  FUZZ_CHECK(records.size() == bytes.size() / size);
  const std::vector<uint8_t> once = encode(records);
  FUZZ_CHECK(once.size() == records.size() * size);
  FUZZ_CHECK(encode(decode(Input(once))) == once);
}

}  // namespace cts::fuzz

#define CTS_FUZZ_TARGET(name)                                                          \
  static void FuzzTarget_##name(::cts::fuzz::Input data);                              \
  static const ::cts::fuzz::Registrar fuzz_registrar_##name(#name, FuzzTarget_##name); \
  static void FuzzTarget_##name(::cts::fuzz::Input data)
