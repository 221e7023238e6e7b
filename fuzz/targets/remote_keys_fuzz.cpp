// The caller's keys: the bytes of the caller's terminal decoded into keys.
// An extended key always names a key the game knows, and the keys do not
// depend on how often the door looked for one while the bytes came (within
// the wait for the rest of a sequence).
#include "base/keys.h"
#include "fuzz/fuzz_target.h"
#include "platform/ansi_keys.h"

namespace {

using cts::AnsiKey;

std::vector<std::pair<uint8_t, bool>> Drain(cts::AnsiKeyDecoder& d, int64_t now,
                                            std::vector<std::pair<uint8_t, bool>> keys) {
  while (d.KeyReady(now)) {
    const AnsiKey k = d.TakeKey();
    keys.push_back({k.code, k.extended});
  }
  return keys;
}

}  // namespace

CTS_FUZZ_TARGET(remote_keys) {
  const int64_t kLater = 1000000;
  // All at once, looked at once the line is quiet.
  cts::AnsiKeyDecoder at_once;
  for (uint8_t b : data) at_once.Feed(b, 0);
  const auto whole = Drain(at_once, kLater, {});
  FUZZ_CHECK(!at_once.Holding());

  // One byte a millisecond, looked at after every byte.
  cts::AnsiKeyDecoder byte_by_byte;
  std::vector<std::pair<uint8_t, bool>> keys;
  int64_t now = 0;
  for (uint8_t b : data) {
    byte_by_byte.Feed(b, now);
    keys = Drain(byte_by_byte, now, std::move(keys));
    ++now;
  }
  keys = Drain(byte_by_byte, now + kLater, std::move(keys));
  FUZZ_CHECK(keys == whole);

  for (const auto& [code, extended] : whole)
    if (extended) FUZZ_CHECK(cts::fuzz::kKnownScanCodes.count(code) == 1);
}
