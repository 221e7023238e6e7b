// Asking the caller's terminal what it is: the cursor reports read out of
// what the caller sends, and what the probe sends and keeps.
#include "platform/line/terminal_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/line/line.h"

namespace cts {
namespace {

// What the probe sends to a terminal that answers: the report asked, é, the
// report asked again, then the cell blanked and the cursor put back.
std::string Answered(int row, int col) {
  const std::string back = "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  return "\x1b[6n\xC3\xA9\x1b[6n" + back + "\x1b[K" + back;
}

TEST(TerminalProbe, TheColumnsMovedTellUtf8FromCp437AndKeysTypedMeanwhileAreKept) {
  const struct {
    const char* name;
    std::string answers;
    bool answered, utf8;
    std::string sent, typed;
    std::string left = "";  // still on the line, for the game
  } cases[] = {
      {"UTF-8", "\x1b[3;7R\x1b[3;8R", true, true, Answered(3, 7), ""},
      {"CP437: two glyphs", "\x1b[3;7R\x1b[3;9R", true, false, Answered(3, 7), ""},
      {"keys around the reports", "y\x1b[12;1Rab\x1b[12;2Rc", true, true, Answered(12, 1), "yab", "c"},
      {"an arrow key is no report", "\x1b[A\x1b[1;1R\x1b[1;2R", true, true, Answered(1, 1), "\x1b[A"},
      {"a report cut short is the caller's", "\x1b[5;R\x1b[5;1R\x1b[5;3R", true, false, Answered(5, 1),
       "\x1b[5;R"},
      {"no answer: nothing but the first question", "", false, false, "\x1b[6n", ""},
      {"no answer, a key typed", "\r", false, false, "\x1b[6n", "\r"},
      {"the first report only", "\x1b[2;4R", true, false, Answered(2, 4), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedClock clock;
    ScriptedLine line;
    line.Type(c.answers);
    const int64_t start = clock.MonotonicMs();
    const TerminalProbe p = ProbeTerminal(line, clock, 1000);
    EXPECT_EQ(p.Answered, c.answered);
    EXPECT_EQ(p.Utf8, c.utf8);
    EXPECT_EQ(p.TypedAhead, c.typed);
    EXPECT_EQ(line.Sent(), c.sent);
    std::string left;
    while (line.CharWaiting()) left += static_cast<char>(line.ReadChar());
    EXPECT_EQ(left, c.left);
    // Each report waits a second at most.
    EXPECT_LE(clock.MonotonicMs() - start, 2 * 1000 + 10);
  }
}

TEST(TerminalProbe, ADroppedLineEndsTheWaitAtOnce) {
  ScriptedClock clock;
  ScriptedLine line;
  line.DropCarrier();
  const int64_t start = clock.MonotonicMs();
  EXPECT_FALSE(ProbeTerminal(line, clock, 1000).Answered);
  EXPECT_EQ(clock.MonotonicMs(), start);
}

TEST(ReplayLine, GivesItsBytesFirstThenTheLines) {
  auto inner = std::make_unique<ScriptedLine>();
  inner->Type("cd");
  ReplayLine line(std::move(inner), "ab");
  std::string read;
  while (line.CharWaiting()) read += static_cast<char>(line.ReadChar());
  EXPECT_EQ(read, "abcd");
}

}  // namespace
}  // namespace cts
