// The sysop's keyboard: the terminal's bytes decoded into the PC's keys.
// Every 0 is followed by a scan code the game knows, no LF or DEL reaches
// the game (they become Enter and Backspace), and the keys do not depend on
// how the bytes were split between reads.
#include "fuzz/fuzz_target.h"
#include "platform/keyboard.h"
#include "platform/terminal_keyboard.h"

namespace {

std::vector<uint8_t> Keys(std::string_view first, std::string_view second) {
  cts::TerminalKeyboard kb(-1);
  kb.Feed(first);
  kb.Feed(second);
  std::vector<uint8_t> keys;
  while (kb.KeyPressed()) keys.push_back(kb.ReadKey());
  return keys;
}

}  // namespace

CTS_FUZZ_TARGET(terminal_keys) {
  if (data.empty()) return;
  const std::string_view bytes = cts::fuzz::AsText(data.subspan(1));
  const size_t split = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
  const std::vector<uint8_t> whole = Keys(bytes, "");
  FUZZ_CHECK(Keys(bytes.substr(0, split), bytes.substr(split)) == whole);

  for (size_t i = 0; i < whole.size(); ++i) {
    FUZZ_CHECK(whole[i] != 10 && whole[i] != 127);
    if (whole[i] == 0) {
      FUZZ_CHECK(i + 1 < whole.size());
      FUZZ_CHECK(cts::fuzz::kKnownScanCodes.count(whole[i + 1]) == 1);
      ++i;
    }
  }
}
