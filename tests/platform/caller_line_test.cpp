// Lines in front of other lines: the Enter pairs of a serial or standard
// line, and a caller's UTF-8 terminal.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/line/enter_pairs.h"
#include "platform/line/gathered_line.h"
#include "platform/line/utf8_line.h"
#include "tests/support/piece_line.h"

namespace cts {
namespace {

using namespace std::string_literals;

std::string Keys(CallerLine& line) {
  std::string keys;
  while (line.CharWaiting()) keys.push_back(static_cast<char>(line.ReadChar()));
  return keys;
}

TEST(EnterPairLineTest, TheSecondByteOfAnEnterIsNoKey) {
  const struct {
    std::string typed, keys;
  } cases[] = {
      {"12\r\n", "12\r"},
      {"\r\n\r\r\0\n"s, "\r\r\r\n"},  // CR LF, CR, CR NUL, then an LF of its own
      {"a\nb\0"s, "a\nb\0"s},         // not after a CR: keys
  };
  for (const auto& c : cases) {
    auto scripted = std::make_unique<ScriptedLine>();
    ScriptedLine& s = *scripted;
    EnterPairLine line(std::move(scripted));
    s.Type(c.typed);
    EXPECT_EQ(Keys(line), c.keys) << c.typed;
  }
  // The LF that arrives after the CR has been read is taken off as well.
  auto scripted = std::make_unique<ScriptedLine>();
  ScriptedLine& s = *scripted;
  EnterPairLine line(std::move(scripted));
  s.Type("\r");
  EXPECT_EQ(line.ReadChar(), '\r');
  s.Type("\n");
  EXPECT_FALSE(line.CharWaiting());
}

class Utf8LineTest : public ::testing::Test {
 protected:
  Utf8LineTest() {
    auto s = std::make_unique<ScriptedLine>();
    inner = s.get();
    line = std::make_unique<Utf8Line>(std::move(s));
  }
  ScriptedLine* inner;
  std::unique_ptr<Utf8Line> line;
};

TEST_F(Utf8LineTest, BoxAndBlockCharactersGoOutAsUtf8AndControlsAsTheyAre) {
  const std::string screen = "\x1B[1;34m\xDA\xC4\xC2\xBF\xB3\xC3\xC5\xB4\xC0\xC1\xD9\xCD\xBA\xC9\xBB"
                             "\xC8\xBC\xDB\xDC\xDF\xB0\xB1\xB2\xFE\xFA\xAF\xAE\r\n\b\x07";
  for (char c : screen) line->WriteChar(static_cast<uint8_t>(c));
  EXPECT_EQ(inner->Sent(),
            "\x1B[1;34m\u250C\u2500\u252C\u2510\u2502\u251C\u253C\u2524\u2514\u2534\u2518\u2550"
            "\u2551\u2554\u2557\u255A\u255D\u2588\u2584\u2580\u2591\u2592\u2593\u25A0\u00B7\u00BB"
            "\u00AB\r\n\b\x07");
}

TEST_F(Utf8LineTest, TypedUtf8ArrivesAsCp437Keys) {
  const struct {
    std::string typed, keys;
  } cases[] = {
      {"\u00E9", "\x82"},                 // e acute
      {"a\u00FC\u00C7\u00A3\r", "a\x81\x80\x9C\r"},  // u umlaut, C cedilla, pound sign
      {"\u20AC", ""},                     // the euro sign has no CP437 form
      {"\xFF" "b\x82" "c", "bc"},         // bytes that are no UTF-8
      {"\xC3" "d", "d"},                  // a character cut short
      {"\xC1\xA9", ""},                   // an overlong form
  };
  for (const auto& c : cases) {
    inner->Type(c.typed);
    EXPECT_EQ(Keys(*line), c.keys) << c.typed;
  }
  // A character split across reads.
  inner->Type("\xC3");
  EXPECT_FALSE(line->CharWaiting());
  inner->Type("\xA9");
  EXPECT_EQ(line->ReadChar(), 0x82);
}

using test::PieceLine;

TEST(GatheredLineTest, WritesGoDownAsOnePieceAtAFlushOrOnceTheyAreBigEnough) {
  auto inner = std::make_unique<PieceLine>();
  PieceLine& below = *inner;
  GatheredLine line(std::move(inner));
  line.Write("Hello, ");
  line.Write("caller\r\n");
  EXPECT_TRUE(below.pieces.empty());
  EXPECT_EQ(line.OutputQueued(), 15);  // gathered, not yet below
  line.Flush();
  EXPECT_EQ(below.pieces, std::vector<std::string>{"Hello, caller\r\n"});
  EXPECT_EQ(below.log, (std::vector<std::string>{"piece", "flush"}));
  line.Flush();  // nothing gathered: no empty piece
  EXPECT_EQ(below.pieces.size(), 1u);

  const std::string big(GatheredLine::kPieceBytes - 1, 'x');
  line.Write(big);
  EXPECT_EQ(below.pieces.size(), 1u);
  line.Write("yz");  // reaches kPieceBytes: goes at once, whole
  ASSERT_EQ(below.pieces.size(), 2u);
  EXPECT_EQ(below.pieces[1], big + "yz");

  // A byte of its own goes after what was gathered; hanging up and closing
  // send what was gathered first.
  below.log.clear();
  line.Write("a");
  line.WriteChar('b');
  line.Write("c");
  line.HangUp();
  line.Write("d");
  line.Close();
  EXPECT_EQ(below.log, (std::vector<std::string>{"piece", "flush", "byte", "piece", "flush", "hangup",
                                                 "piece", "flush", "close"}));
  EXPECT_EQ(std::vector<std::string>(below.pieces.end() - 4, below.pieces.end()),
            (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(GatheredLineTest, TheLineBelowIsWatchedAndAskedForItsQueue) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CallerLine>(std::unique_ptr<CallerLine>)> wrap;
  };
  const Case cases[] = {
      {"gathered", [](std::unique_ptr<CallerLine> l) { return std::make_unique<GatheredLine>(std::move(l)); }},
      {"enter pairs", [](std::unique_ptr<CallerLine> l) { return std::make_unique<EnterPairLine>(std::move(l)); }},
      {"utf-8", [](std::unique_ptr<CallerLine> l) { return std::make_unique<Utf8Line>(std::move(l)); }},
  };
  for (const Case& c : cases) {
    auto inner = std::make_unique<PieceLine>();
    PieceLine& below = *inner;
    std::unique_ptr<CallerLine> line = c.wrap(std::move(inner));
    below.wait_descriptor = 7;
    below.carrier_check_ms = 250;
    below.queued = 42;
    EXPECT_EQ(line->WaitDescriptor(), 7) << c.name;
    EXPECT_EQ(line->CarrierCheckMs(), 250) << c.name;
    EXPECT_EQ(line->OutputQueued(), 42) << c.name;
  }
  // A test's scripted line: asked in steps, an empty queue unless set.
  ScriptedLine scripted;
  EXPECT_EQ(scripted.WaitDescriptor(), kAskInSteps);
  EXPECT_EQ(scripted.OutputQueued(), 0);
  scripted.SetQueue([] { return int64_t{9}; });
  EXPECT_EQ(scripted.OutputQueued(), 9);
}

}  // namespace
}  // namespace cts
