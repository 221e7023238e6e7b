// The telnet line's decoder: what a client sends, in any chunks. The keys
// and the answers do not depend on how the bytes were split between reads,
// every answer is a telnet command (it begins with IAC), and the game's own
// bytes, encoded for the wire, come back as the same keys.
#include "fuzz/fuzz_target.h"
#include "platform/line/telnet_line.h"

CTS_FUZZ_TARGET(telnet) {
  if (data.empty()) return;
  const std::string_view bytes = cts::fuzz::AsText(data.subspan(1));
  const size_t split = data[0] % (bytes.size() + 1);

  cts::TelnetDecoder whole;
  std::string keys, replies;
  whole.Receive(bytes, &keys, &replies);
  cts::TelnetDecoder parts;
  std::string keys2, replies2;
  parts.Receive(bytes.substr(0, split), &keys2, &replies2);
  parts.Receive(bytes.substr(split), &keys2, &replies2);
  FUZZ_CHECK(keys2 == keys);
  FUZZ_CHECK(replies2 == replies);
  FUZZ_CHECK(replies.empty() || static_cast<uint8_t>(replies[0]) == cts::telnet::kIac);

  // Printable text with IAC bytes in it, as the game writes it, reads back
  // as itself.
  std::string text;
  for (char c : bytes)
    if (static_cast<uint8_t>(c) >= 32) text.push_back(c);
  std::string wire;
  for (char c : text) cts::TelnetDecoder::Encode(static_cast<uint8_t>(c), &wire);
  cts::TelnetDecoder fresh;
  std::string back, answers;
  fresh.Receive(wire, &back, &answers);
  FUZZ_CHECK(back == text);
}
