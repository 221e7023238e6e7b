// The caller's terminal's bytes as keys: sequences in, keys out.
#include "platform/ansi_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace cts {
namespace {

// Keys written as text: a plain key as its character, an extended key as
// "<scan>".
std::string Keys(AnsiKeyDecoder& d, int64_t now_ms) {
  std::string out;
  while (d.KeyReady(now_ms)) {
    const AnsiKey k = d.TakeKey();
    out += k.extended ? "<" + std::to_string(k.code) + ">" : std::string(1, static_cast<char>(k.code));
  }
  return out;
}

std::string Ext(uint8_t scan_code) { return "<" + std::to_string(scan_code) + ">"; }

TEST(AnsiKeysTest, SequencesAreExtendedKeys) {
  struct Case {
    std::string bytes;
    std::string keys;
  };
  const std::vector<Case> cases = {
      {"\x1b[A\x1b[B\x1b[C\x1b[D", Ext(scan::Up) + Ext(scan::Down) + Ext(scan::Right) + Ext(scan::Left)},
      {"\x1bOA\x1bOD", Ext(scan::Up) + Ext(scan::Left)},
      {"\x1bOP\x1bOS", Ext(scan::F1) + Ext(scan::F4)},
      {"\x1b[21~\x1b[11~\x1b[24~", Ext(scan::F10) + Ext(scan::F1) + Ext(scan::F12)},
      {"\x1b[H\x1b[F\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
       Ext(scan::Home) + Ext(scan::End) + Ext(scan::PgUp) + Ext(scan::PgDn) + Ext(scan::Insert) +
           Ext(scan::Delete)},
      {"\x1b[[A\x1b[[E", Ext(scan::F1) + Ext(scan::F5)},
      {"\x1b[1;5A", Ext(scan::Up)},                  // with a modifier
      {"\x1bOM", "\r"},                              // keypad Enter
      {"a\x1b[Db", "a" + Ext(scan::Left) + "b"},     // between letters
      {"\x1b[99~x", "x"},                            // a sequence naming no key
      {"\x1bx", "\x1bx"},                            // Esc before a letter
      {"\x1b\x1b[A", "\x1b" + Ext(scan::Up)},        // Esc before a sequence
      {"\x1b[\r", "\x1b[\r"},                        // no sequence after all
      {"\xDB\xB0\x01", "\xDB\xB0\x01"},              // other bytes as they came
  };
  for (const Case& c : cases) {
    AnsiKeyDecoder d;
    for (char b : c.bytes) d.Feed(static_cast<uint8_t>(b), 0);
    EXPECT_EQ(Keys(d, 0), c.keys) << "while bytes arrive";
    // What waited for more is given up once the wait is over.
    EXPECT_EQ(Keys(d, AnsiKeyDecoder::kEscapeWaitMs), "") << "nothing left over";
    EXPECT_FALSE(d.Holding());
  }
}

TEST(AnsiKeysTest, ASequenceTooLongForAKeyIsDroppedAsItsBytesCome) {
  const std::string noise = "\x1b[1" + std::string(40, ';') + "5A";
  for (const std::string& after : {std::string("k"), std::string("\rk")}) {
    AnsiKeyDecoder at_once, one_by_one;
    std::string keys;
    int64_t now = 0;
    for (char c : noise + after) {
      at_once.Feed(static_cast<uint8_t>(c), 0);
      one_by_one.Feed(static_cast<uint8_t>(c), now);
      keys += Keys(one_by_one, now++);
    }
    keys += Keys(one_by_one, now + 1000);
    EXPECT_EQ(Keys(at_once, 1000), after);
    EXPECT_EQ(keys, after);
  }
}

TEST(AnsiKeysTest, ALoneEscWaitsForTheRestThenStaysEsc) {
  AnsiKeyDecoder d;
  d.Feed(27, 1000);
  EXPECT_FALSE(d.KeyReady(1000));
  EXPECT_FALSE(d.KeyReady(1000 + AnsiKeyDecoder::kEscapeWaitMs - 1));
  EXPECT_TRUE(d.Holding());
  EXPECT_EQ(Keys(d, 1000 + AnsiKeyDecoder::kEscapeWaitMs), "\x1b");

  // The rest of a sequence that comes in time makes one key.
  d.Feed(27, 2000);
  d.Feed('[', 2100);
  EXPECT_FALSE(d.KeyReady(2200));
  d.Feed('B', 2200);
  EXPECT_EQ(Keys(d, 2200), Ext(scan::Down));

  // Esc and "[" with nothing after them: both as typed.
  d.Feed(27, 3000);
  d.Feed('[', 3000);
  EXPECT_EQ(Keys(d, 3000 + AnsiKeyDecoder::kEscapeWaitMs), "\x1b[");
}

}  // namespace
}  // namespace cts
