// Keys and prompts: dialogues driven by scripted keys, checked on the bytes
// sent to the caller and on the local screen.
#include <string>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/support/divider.h"

namespace cts::test {
namespace {

using InputTest = DoorTest;

TEST_F(InputTest, GetKeyTakesLocalKeysFirstThenTheLine) {
  OpenRemote();
  line->Type("r");
  keyboard.Push("l");
  // The caller's r was there first, but the local keyboard is looked at before the line.
  EXPECT_EQ(door.GetKey(), 'l');
  EXPECT_FALSE(door.LastKeyRemote());
  EXPECT_EQ(door.GetKey(), 'r');
  EXPECT_TRUE(door.LastKeyRemote());
  // With keys ready in both places GetKey returns without a single sleep on the clock.
  EXPECT_EQ(clock.SleptMs(), 0);
}

TEST_F(InputTest, GetKeyInLocalModeIgnoresTheLine) {
  // Port 0 is local mode. No scripted line is made here, so the fixture's line pointer stays null
  // and Sent() must not be called.
  door.AssignDoor(0, 2400);
  door.OpenForOutput();
  keyboard.Push("k");
  EXPECT_EQ(door.GetKey(), 'k');
}

TEST_F(InputTest, ExtendedKeysGiveZero) {
  OpenRemote();
  keyboard.PushExtended(scan::Up);
  EXPECT_EQ(door.GetKey(), 0);
  EXPECT_EQ(keyboard.Left(), 0u);  // the scan code was read with it
}

TEST_F(InputTest, FiveMinutesWithoutAKeyEndTheProgram) {
  OpenRemote();
  EXPECT_EQ(ExitCodeOf([&] { door.GetKey(); }), 1);
  EXPECT_GE(clock.MonotonicMs(), Door::kKeyTimeoutMs);
  // The wait goes in steps of kPollMs, so the end may be noticed up to one step after the limit.
  EXPECT_LE(clock.MonotonicMs(), Door::kKeyTimeoutMs + Door::kPollMs);
  EXPECT_EQ(line->HangUps(), 1);
  EXPECT_EQ(Sent(), "");  // the caller is told nothing
  EXPECT_EQ(Row(1), "5 MIN TIMEOUT");
  // 207 is 128 + 64 + 15: blinking, red background, white text. The next check makes sure that the
  // colour does not stay behind after the exit.
  EXPECT_EQ(console.At(1, 1).attr, 207);
  EXPECT_EQ(console.TextAttr(), 7);
}

TEST_F(InputTest, TheTimeLimitAlsoHoldsInLocalMode) {
  door.AssignDoor(0, 2400);
  door.OpenForOutput();
  EXPECT_EQ(ExitCodeOf([&] { door.GetKey(); }), 1);
  EXPECT_EQ(Row(1), "5 MIN TIMEOUT");
}

TEST_F(InputTest, AKeyJustBeforeTheLimitIsTaken) {
  TimedKeyboard timed(clock);
  Door d(console, timed, clock, settings);
  timed.At(Door::kKeyTimeoutMs - 10, 'z');
  EXPECT_EQ(d.GetKey(), 'z');
}

// The five minutes are measured on the monotonic clock: a wall clock set a
// day ahead (a time server's correction, a machine woken from suspend) ends
// no wait, and one set back lengthens none.
TEST_F(InputTest, AChangeOfTheWallClockDoesNotMoveTheTimeLimit) {
  struct WallJumper final : Keyboard {
    explicit WallJumper(ScriptedClock& c) : clock(c) {}
    bool KeyPressed() override {
      // The jump comes with the first poll and the key only with poll 101, so a hundred polls see
      // the changed wall clock and must not end the wait.
      if (++polls == 1) clock.Set(WallTime{1990, 1, 2, 2, 0, 0, 0, 0});
      return polls > 100;
    }
    uint8_t ReadKey() override { return 'w'; }
    ScriptedClock& clock;
    int polls = 0;
  } jumper(clock);
  Door d(console, jumper, clock, settings);
  EXPECT_EQ(d.GetKey(), 'w');
  EXPECT_LT(clock.MonotonicMs(), Door::kKeyTimeoutMs);

  ScriptedClock back(WallTime{1990, 1, 2, 2, 0, 0, 0, 0});
  // This keyboard has no key at any time and resets the wall clock at each poll. Measured by wall
  // time the wait would not end, so the exit has to come from the monotonic clock.
  struct WallBack final : Keyboard {
    explicit WallBack(ScriptedClock& c) : clock(c) {}
    bool KeyPressed() override {
      clock.Set(WallTime{1990, 1, 2, 2, 0, 0, 0, 0});  // the wall clock keeps being set back
      return false;
    }
    uint8_t ReadKey() override { return 0; }
    ScriptedClock& clock;
  } setter(back);
  Door late(console, setter, back, settings);
  EXPECT_EQ(ExitCodeOf([&] { late.GetKey(); }), 1);
  EXPECT_LE(back.MonotonicMs(), Door::kKeyTimeoutMs + Door::kPollMs);
}

TEST_F(InputTest, LostCarrierEndsTheProgramAtOnce) {
  OpenRemote();
  line->DropCarrier();
  line->Type("x");  // bytes still in the ring do not help
  EXPECT_EQ(ExitCodeOf([&] { door.GetKey(); }), 1);
  // The carrier is checked before the waiting x is read and before any sleep, so no time passes.
  EXPECT_EQ(clock.MonotonicMs(), 0);
  EXPECT_EQ(line->HangUps(), 1);
  EXPECT_EQ(Row(1), "5 MIN TIMEOUT");
}

TEST_F(InputTest, F10RunsTheChatAndThePromptKeepsWaiting) {
  TimedKeyboard timed(clock);
  Door d(console, timed, clock, settings);
  settings.SpecialEffects = false;
  int chats = 0;
  d.ChatHook = [&] { ++chats; };
  // An extended key takes two reads, a 0 and then its scan code, so F10 needs two entries at the
  // same moment.
  timed.At(0, 0);
  timed.At(0, scan::F10);
  timed.At(1000, 'n');
  EXPECT_EQ(d.GetChoice("YN", 'Y'), 'N');
  EXPECT_EQ(chats, 1);
  EXPECT_GE(clock.MonotonicMs(), 1000);
}

TEST_F(InputTest, GetKeyReturnsZeroAfterTheChat) {
  OpenRemote();
  int chats = 0;
  door.ChatHook = [&] { ++chats; };
  keyboard.PushExtended(scan::F10);
  // GetKey does not go on waiting after a chat; it hands back 0, and a prompt such as GetChoice
  // takes that as no answer and asks for the next key.
  EXPECT_EQ(door.GetKey(), 0);
  EXPECT_EQ(chats, 1);
}

TEST_F(InputTest, KeyWaiting) {
  OpenRemote();
  EXPECT_FALSE(door.KeyWaiting());
  keyboard.Push("a");
  EXPECT_TRUE(door.KeyWaiting());
  door.GetKey();
  line->Type("b");
  EXPECT_TRUE(door.KeyWaiting());
  door.GetKey();
  EXPECT_FALSE(door.KeyWaiting());
  EXPECT_TRUE(keyboard.Left() == 0 && !line->CharWaiting());
}

TEST_F(InputTest, GetChoiceUpperCasesAndMapsEnterToTheDefault) {
  OpenRemote();
  // The literal is split because b is a hex digit and would otherwise become part of the \x1B
  // escape. The keys x, q and Esc are passed over, then b is taken as B.
  line->Type("xq\x1B" "b");
  EXPECT_EQ(door.GetChoice("AB", 'A'), 'B');
  line->Type("\r");
  EXPECT_EQ(door.GetChoice("AB", 'A'), 'A');
  EXPECT_EQ(Sent(), "");  // nothing echoed, no spinner while a key waits
}

TEST_F(InputTest, GetChoiceSpinsUntilAKeyArrives) {
  TimedKeyboard timed(clock);
  Door d(console, timed, clock, settings);
  OpenRemote(d);
  timed.At(200, 'y');
  EXPECT_EQ(d.GetChoice("YN", 'N'), 'Y');
  // Each sign is followed by a backspace, so the next one is drawn over it; the blank and
  // backspace near the end wipe out the last.
  EXPECT_EQ(Sent(), kEsc + "[1;33m\xB3\b" + kEsc + "[0;40;37m/\b" + kEsc + "[1;37m\xC4\b" + kEsc +
                        "[1;30m\\\b \b" + kEsc + "[1;37m");
  // The four frames start at 0, 60, 120 and 180 ms. A key at 200 ms arrives during the fourth and
  // is taken when that frame is over, at 240.
  EXPECT_EQ(clock.MonotonicMs(), 240);
}

TEST_F(InputTest, TheSpinnerStopsWhenTheCallerIsGone) {
  OpenRemote();
  EXPECT_EQ(ExitCodeOf([&] { door.GetChoice("YN", 'Y'); }), 1);
  EXPECT_GE(clock.MonotonicMs(), Door::kKeyTimeoutMs);
  // The limit is checked between frames, which are longer than a plain poll, hence the wider
  // margin than in the GetKey test.
  EXPECT_LT(clock.MonotonicMs(), Door::kKeyTimeoutMs + 100);
  EXPECT_EQ(line->HangUps(), 1);

  OpenRemote();
  line->DropCarrier();
  // The clock has already run through the first five minutes, so the second half compares with
  // this moment and not with zero.
  const int64_t before = clock.MonotonicMs();
  EXPECT_EQ(ExitCodeOf([&] { door.GetChoice("YN", 'Y'); }), 1);
  EXPECT_EQ(clock.MonotonicMs(), before);
}

TEST_F(InputTest, AskNoYes) {
  OpenRemote();
  line->Type("\r");
  EXPECT_EQ(door.AskNoYes(), 'N');
  // The capital letter in the question shows what Enter gives: N here, Y in AskYesNo. The answer
  // is echoed as a whole word, not as the key typed.
  EXPECT_EQ(Sent(), " " + kEsc + "[36m(" + kEsc + "[1;36my" + kEsc + "[0;40;36m/" + kEsc +
                        "[1;36mN" + kEsc + "[0;40;36m) " + kEsc + "[1;37mNo\r\n" + kEsc +
                        "[0;40;37m");
  line->Type("xy");
  EXPECT_EQ(door.AskNoYes(), 'Y');
  EXPECT_EQ(StripAnsi(Sent()), " (y/N) Yes\r\n");
}

TEST_F(InputTest, AskYesNo) {
  settings.AnsiEnabled = false;
  OpenRemote();
  line->Type("\r");
  EXPECT_EQ(door.AskYesNo(), 'Y');
  EXPECT_EQ(Sent(), " (Y/n) Yes\r\n");
  line->Type("n");
  EXPECT_EQ(door.AskYesNo(), 'N');
  EXPECT_EQ(Sent(), " (Y/n) No\r\n");
}

TEST_F(InputTest, ReadLineKeepsToItsLengthAndPrintableKeys) {
  OpenRemote();
  // Tab and Esc are dropped without using up any of the three places, so c still fits and d is the
  // fourth character and refused. The literal is split because d is a hex digit.
  line->Type("ab\tc\x1B" "d\r");
  EXPECT_EQ(door.ReadLine(3), "abc");
  EXPECT_EQ(Sent(), kEsc + "[1;37m" + kEsc + "[40mabc\r\n" + kEsc + "[0;40;37m");
}

TEST_F(InputTest, ReadLineBackspace) {
  settings.AnsiEnabled = false;
  OpenRemote();
  // The first backspace meets an empty answer and sends nothing. The second removes b by stepping
  // back, writing a blank and stepping back again.
  line->Type("\bab\bc\r");
  EXPECT_EQ(door.ReadLine(10), "ac");
  EXPECT_EQ(Sent(), "ab\b \bc\r\n");
  // With this flag off ReadLine leaves out the line end, so that more text can follow the answer
  // on the same row.
  door.NewLineAfterInput = false;
  line->Type("z\r");
  EXPECT_EQ(door.ReadLine(10), "z");
  EXPECT_EQ(Sent(), "z");
}

TEST_F(InputTest, ReadNumberRefusesBadAndNegativeAnswers) {
  settings.AnsiEnabled = false;
  OpenRemote();
  struct Case {
    std::string typed;
    int32_t result;
    std::string echo;
  };
  const std::vector<Case> cases = {
      {"12x\r5\r", 5, "12xHuh? 5\r\n"},
      {"-5\r7\r", 7, "-5Huh? 7\r\n"},
      {"\r", 0, "0\r\n"},
      {"0\r", 0, "0\r\n"},
      {"2147483647\r", 2147483647, "2147483647\r\n"},
      // the eleventh digit cannot be typed; ten nines do not fit
      {"99999999999\r3\r", 3, "9999999999Huh? 3\r\n"},
      {"1 2\r12\r", 12, "1 2Huh? 12\r\n"},
  };
  for (const Case& c : cases) {
    line->Type(c.typed);
    EXPECT_EQ(door.ReadNumber(0), c.result) << c.typed;
    EXPECT_EQ(Sent(), c.echo) << c.typed;
    // No line end stands between a refused answer and "Huh? ", but the flag must be on again
    // afterwards, or later ReadLine calls would lose theirs.
    EXPECT_TRUE(door.NewLineAfterInput);
  }
}

TEST_F(InputTest, ReadNumberEchoesTheDefaultInWhite) {
  OpenRemote();
  line->Type("\r");
  EXPECT_EQ(door.ReadNumber(250), 250);
  // The first three sequences are those ReadLine puts around an answer, here an empty one without
  // its line end. The default follows in white, and the line end comes after the colour is reset.
  EXPECT_EQ(Sent(), kEsc + "[1;37m" + kEsc + "[40m" + kEsc + "[0;40;37m" + kEsc + "[1;37m250" +
                        kEsc + "[0;40;37m\r\n");
}

TEST_F(InputTest, PauseWithoutAnsiIsPlainEvenWithEffects) {
  settings.AnsiEnabled = false;
  // The animation needs ANSI as well as this setting; with ANSI off the plain mark is sent. Pause
  // also takes the key that ends it.
  settings.SpecialEffects = true;
  OpenRemote();
  line->Type("x");
  door.Pause();
  EXPECT_EQ(Sent(), "-=<Paused>=-" + std::string(12, '\b'));
  EXPECT_FALSE(line->CharWaiting());
}

TEST_F(InputTest, PauseWithAnsiAndNoEffects) {
  settings.SpecialEffects = false;
  OpenRemote();
  line->Type("x");
  door.Pause();
  // The sequences take up no columns: the visible text is 3 + 6 + 3 characters, so twelve
  // backspaces again lead to its start.
  EXPECT_EQ(Sent(), kEsc + "[36m\xC4\xAF>" + kEsc + "[1;36mPaused" + kEsc + "[0;40;36m<\xAE\xC4" +
                        kEsc + "[37m" + std::string(12, '\b'));
}

TEST_F(InputTest, AnimatedPauseWithAKeyAlreadyWaiting) {
  OpenRemote();
  door.Write("\r\n\r\n");
  Sent();
  line->Type("x");
  door.Pause();
  // the cursor's own row, reached by going left
  EXPECT_EQ(Sent(), kEsc + "[80D" + kEsc + "[K\r\n" + kEsc + "[37m");
}

TEST_F(InputTest, AnimatedPauseRunsUntilAKeyArrives) {
  TimedKeyboard timed(clock);
  Door d(console, timed, clock, settings);
  OpenRemote(d);
  timed.At(100, 'k');
  d.Pause();
  const std::string sent = Sent();
  // The growing dots, each cleared away again.
  std::string dots;
  // Going left 80 columns stops at the margin wherever the cursor is, and the clearing then covers
  // the whole row. Six rows of dots at 10 ms each make up the first 60 ms.
  for (int i = 1; i <= 6; ++i)
    dots += " " + std::string(i, '\xFA') + kEsc + "[80D" + kEsc + "[K";
  ASSERT_EQ(sent.substr(0, dots.size()), dots);
  // Then " Paused " in white and the frames in red at columns 1 and 8.
  const std::string paused = kEsc + "[1;37m Paused " + kEsc + "[0;40;31m";
  ASSERT_EQ(sent.substr(dots.size(), paused.size()), paused);
  // " Paused " is eight characters wide, so columns 1 and 8 are its two blanks and the signs do
  // not touch the word. Column 8 is reached from the margin by seven steps to the right.
  const std::string col1 = kEsc + "[80D";
  const std::string col8 = col1 + kEsc + "[7C";
  const std::string frame =
      col1 + "\xFA" + col8 + "\xFA" + col1 + "\xFE" + col8 + "\xFE" + col1 + "*" + col8 + "*";
  EXPECT_EQ(sent.substr(dots.size() + paused.size(), frame.size()), frame);
  // 60 ms of dots, then 10 ms per frame until the key at 100 ms.
  const std::string tail = kEsc + "[80D" + kEsc + "[K\r\n" + kEsc + "[37m";
  // Without this check a short output would make the subtraction below wrap round to a huge
  // position, and substr would throw.
  ASSERT_GE(sent.size(), tail.size());
  EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail);
  EXPECT_EQ(sent.size(), dots.size() + paused.size() + 4 * frame.size() + tail.size());
  EXPECT_EQ(timed.Left(), 0u);
}

// A line that still holds earlier output gets no frame: the frames it could
// not send yet are skipped, the key is taken at the same moment.
TEST_F(InputTest, AnAnimatedPauseSkipsTheFramesOfABusyLine) {
  struct Case {
    int64_t busy_until;  // ms of the scripted clock
    int first_dots;      // the first row of dots shown (7: none)
    int frames;
  };
  // Rows of dots are due at 0 to 50 ms and frames at 60, 70, 80 and 90. Busy until 30, the line
  // misses rows 1 to 3 and shows 4 to 6. Busy until 80, it misses every row and two frames, which
  // leaves two.
  const Case cases[] = {{0, 1, 4}, {30, 4, 4}, {80, 7, 2}, {1000000, 7, 0}};
  const std::string col1 = kEsc + "[80D";
  const std::string col8 = col1 + kEsc + "[7C";
  const std::string frame =
      col1 + "\xFA" + col8 + "\xFA" + col1 + "\xFE" + col8 + "\xFE" + col1 + "*" + col8 + "*";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.busy_until);
    // Each case needs a clock of its own, because busy_until and the key's moment count from zero.
    ScriptedClock clk;
    TimedKeyboard timed(clk);
    Door d(console, timed, clk, settings);
    OpenRemote(d);
    line->SetQueue([&] { return clk.MonotonicMs() < c.busy_until ? int64_t{100} : int64_t{0}; });
    timed.At(100, 'k');
    d.Pause();
    std::string want;
    for (int i = c.first_dots; i <= 6; ++i) want += " " + std::string(i, '\xFA') + kEsc + "[80D" + kEsc + "[K";
    // The word and the final clearing are sent even while the line is busy; what gets skipped is
    // the dots and the frames.
    want += kEsc + "[1;37m Paused " + kEsc + "[0;40;31m";
    for (int f = 0; f < c.frames; ++f) want += frame;
    want += kEsc + "[80D" + kEsc + "[K\r\n" + kEsc + "[37m";
    EXPECT_EQ(Sent(), want);
    EXPECT_EQ(clk.MonotonicMs(), 100);
  }
}

TEST_F(InputTest, TheSpinnerSkipsTheFramesOfABusyLine) {
  TimedKeyboard timed(clock);
  Door d(console, timed, clock, settings);
  OpenRemote(d);
  // Any queued byte counts as busy, 30 here as well as 100 above. Steps at 0 and 60 ms are
  // skipped, those at 120 and 180 are shown, and the timing stays that of an idle line.
  line->SetQueue([&] { return clock.MonotonicMs() < 100 ? int64_t{30} : int64_t{0}; });
  timed.At(200, 'y');
  EXPECT_EQ(d.GetChoice("YN", 'N'), 'Y');
  // The first two steps find the line busy; the third and fourth are shown.
  EXPECT_EQ(Sent(), kEsc + "[1;37m\xC4\b" + kEsc + "[1;30m\\\b \b" + kEsc + "[1;37m");
  EXPECT_EQ(clock.MonotonicMs(), 240);
}

TEST_F(InputTest, TheAnimatedPauseStopsWhenTheCallerIsGone) {
  OpenRemote();
  EXPECT_EQ(ExitCodeOf([&] { door.Pause(); }), 1);
  EXPECT_GE(clock.MonotonicMs(), Door::kKeyTimeoutMs);
  EXPECT_LT(clock.MonotonicMs(), Door::kKeyTimeoutMs + 100);

  OpenRemote();
  line->DropCarrier();
  const int64_t before = clock.MonotonicMs();
  EXPECT_EQ(ExitCodeOf([&] { door.Pause(); }), 1);
  EXPECT_LE(clock.MonotonicMs(), before + 60);  // only the growing dots
  // OpenRemote has put a new scripted line in place, so this counts the second call's hang-up
  // alone.
  EXPECT_EQ(line->HangUps(), 1);
}

TEST_F(InputTest, DelayWaitsOnTheClock) {
  door.Delay(250);
  EXPECT_EQ(clock.SleptMs(), 250);
}

MenuItem Item(const std::string& name, int32_t cost, int32_t number, const std::string& note = "") {
  return MenuItem{name, cost, number, note};
}

TEST_F(InputTest, DrawMenuItem) {
  settings.AnsiEnabled = false;
  OpenRemote();
  const MenuColours colours;
  door.DrawMenuItem('1', Item("Soldiers", 1500, 12, "each"), colours);
  // The name is filled up to 20 characters (8 + 12), and the cost and the number are each set to
  // the right in nine.
  EXPECT_EQ(Sent(), "(1) Soldiers" + std::string(12, ' ') + "     1500" + "       12" + "each\r\n");
  door.DrawMenuItem('2', Item("A name longer than twenty", 5, -1), colours);
  // A name over 20 characters is not cut to the column but pushes the cost along. A number of -1
  // leaves its column out.
  EXPECT_EQ(Sent(), "(2) A name longer than twenty        5\r\n");
  door.DrawMenuItem('3', Item("Spy", 0, 0), colours);
  // With both values at zero a single column of nine follows, directly after the name without its
  // filling.
  EXPECT_EQ(Sent(), "(3) Spy        0\r\n");
  // an entry holds 30 characters of name and 10 of note
  door.DrawMenuItem('4', Item(std::string(35, 'n'), -1, -1, "a note too long"), colours);
  EXPECT_EQ(Sent(), "(4) " + std::string(30, 'n') + "a note too\r\n");
}

TEST_F(InputTest, DrawMenuItemColours) {
  OpenRemote();
  MenuColours colours;
  colours.Bracket = 1;
  colours.Key = 14;
  colours.Name = 2;
  colours.Cost = 12;
  door.DrawMenuItem('4', Item("Jets", 9, -1), colours);
  // The colours are DOS attributes, whose red and blue are swapped against ANSI: 1 becomes 34 and
  // 12 becomes 1;31. Going from a bright colour back to a normal one needs the reset 0;40 first,
  // as at the closing bracket.
  EXPECT_EQ(Sent(), kEsc + "[34m(" + kEsc + "[1;33m4" + kEsc + "[0;40;34m) " + kEsc + "[32mJets" +
                        std::string(16, ' ') + kEsc + "[1;31m        9\r\n");
}

class ItemMenuTest : public DoorTest {
 protected:
  ItemMenuTest() {
    settings.AnsiEnabled = false;
    items[0] = Item("Soldiers", 100, -1);
    items[1] = Item("Jets", 250, -1);
    items[2] = Item("Tanks", 400, -1);
    // This entry lies beyond the last key '3' that the tests pass, so it must neither be drawn nor
    // be chosen by 4.
    items[3] = Item("Not shown", 1, -1);
  }
  std::array<MenuItem, 9> items;
};

TEST_F(ItemMenuTest, DrawsTheMenuAndEchoesTheChoice) {
  OpenRemote();
  const MenuStatus status{12345, 7};
  line->Type("4x2");
  EXPECT_EQ(door.ItemMenu("Buy what?", MenuColours{}, '3', true, &status, items), '2');
  // width: "Soldiers" 8 + 6 + 10 for a cost
  const std::string divider = Divider(24);
  // The 24 in this helper is "(1) " with 4 characters plus the name column of 20. It only happens
  // to equal the width of the divider.
  auto row = [](const std::string& key_and_name, const std::string& cost) {
    return key_and_name + std::string(24 - key_and_name.size(), ' ') + cost + "\r\n";
  };
  EXPECT_EQ(Sent(), "Buy what?\r\n" + divider + row("(1) Soldiers", "      100") +
                        row("(2) Jets", "      250") + row("(3) Tanks", "      400") +
                        "(?) Help\r\n" + "(0) Quit\r\n" + divider +
                        "You have 12345 coins and 7 Turns left.\r\n" + "Choice> Jets\r\n");
}

TEST_F(ItemMenuTest, AcceptsItsKeysOnly) {
  OpenRemote();
  struct Case {
    std::string typed;
    char key;
    std::string echo;
  };
  // Enter counts as 0. In the last case 9, 4, a and * are refused without an echo before 2 is
  // taken.
  const std::vector<Case> cases = {{"0", '0', "Done"},  {"1", '1', "Soldiers"}, {"3", '3', "Tanks"},
                                   {"?", '?', "Help Me!"}, {"\r", '0', "Done"},  {"94a*2", '2', "Jets"}};
  for (const Case& c : cases) {
    line->Type(c.typed);
    EXPECT_EQ(door.ItemMenu("T", MenuColours{}, '3', true, nullptr, items), c.key) << c.typed;
    const std::string sent = Sent();
    EXPECT_TRUE(sent.ends_with("(0) Quit\r\n" + Divider(24) + "Choice> " + c.echo + "\r\n"))
        << c.typed;
    // Every typed key has been used, so nothing is left over to answer the next case's menu.
    EXPECT_FALSE(line->CharWaiting()) << c.typed;
  }
}

TEST_F(ItemMenuTest, WithoutHelpTheQuestionMarkIsRefused) {
  OpenRemote();
  line->Type("?1");
  EXPECT_EQ(door.ItemMenu("T", MenuColours{}, '1', false, nullptr, items), '1');
  const std::string sent = Sent();
  EXPECT_EQ(sent.find("(?)"), std::string::npos);
  EXPECT_EQ(sent.find("You have"), std::string::npos);
}

TEST_F(ItemMenuTest, ACountOfZeroOffersOnlyQuit) {
  OpenRemote();
  line->Type("1\r");
  // With '0' as the last key no entry can be chosen: the typed 1 is refused and Enter quits.
  EXPECT_EQ(door.ItemMenu("T", MenuColours{}, '0', false, nullptr, items), '0');
  const std::string sent = Sent();
  EXPECT_EQ(sent.find("(1)"), std::string::npos);
  EXPECT_NE(sent.find("(0) Quit\r\n"), std::string::npos);
  EXPECT_TRUE(sent.ends_with("Choice> Done\r\n"));
}

TEST_F(ItemMenuTest, WidthCountsNumbersAndTheLongestName) {
  OpenRemote();
  items[0] = Item("Spy", -1, 3);
  items[1] = Item("Saboteur team", -1, 0);
  line->Type("0");
  door.ItemMenu("T", MenuColours{}, '2', false, nullptr, items);
  // "Saboteur team" has 13 letters, and a number adds 12 where a cost adds 10. Tanks still has its
  // cost of 400 but stands after the last key '2', so it does not count.
  const std::string divider = Divider(13 + 6 + 12);
  const std::string sent = Sent();
  // The title T and its line end are three characters, and the divider follows them.
  EXPECT_EQ(sent.substr(3, divider.size()), divider);
}

// A caller's terminal sends its arrow and function keys as escape sequences:
// each is one extended key (0), never the letters of the sequence.
TEST_F(InputTest, ACallersArrowAndFunctionKeysAreNoLetters) {
  OpenRemote();
  settings.SpecialEffects = false;
  // Left (ESC [ D) at a prompt that takes D, Up (ESC [ A) at one that takes
  // A, F1 (ESC O P) at one that takes P, then the letter the caller meant.
  line->Type("\x1b[D" "\x1b[A" "\x1bOP" "\x1b[21~" "\x1b[1;5C" "Q");
  // D is among the choices, so a Left key taken apart into letters would answer D here. Q is the
  // first real key, and the next check shows that no rest of a sequence is left.
  EXPECT_EQ(door.GetChoice("DILQW", 'Q'), 'Q');
  EXPECT_FALSE(line->CharWaiting());

  line->Type("\x1b[A");
  EXPECT_EQ(door.GetKey(), 0);
  EXPECT_TRUE(door.LastKeyRemote());
}

TEST_F(InputTest, ALoneEscFromTheCallerStaysEsc) {
  OpenRemote();
  line->Type("\x1b");
  EXPECT_EQ(door.GetKey(), 27);
  // After an Esc the door has to wait a moment to see whether a sequence follows; only when that
  // time is over is it given as a key.
  EXPECT_GE(clock.MonotonicMs(), AnsiKeyDecoder::kEscapeWaitMs);
  EXPECT_LT(clock.MonotonicMs(), AnsiKeyDecoder::kEscapeWaitMs + 100);
  // Esc and a letter typed together are both keys.
  line->Type("\x1bx");
  EXPECT_EQ(door.GetKey(), 27);
  EXPECT_EQ(door.GetKey(), 'x');
}

// In local mode the keyboard is the only way in: its input at an end is the
// caller gone, as a lost carrier is.
TEST_F(InputTest, TheEndOfTheLocalInputEndsTheCall) {
  door.AssignDoor(0, 2400);
  door.OpenForOutput();
  keyboard.Push("k");
  keyboard.EndInput();
  // A key typed before the input ended is still delivered; the end counts once nothing is left to
  // read.
  EXPECT_EQ(door.GetKey(), 'k');
  EXPECT_EQ(ExitCodeOf([&] { door.GetKey(); }), 1);
  EXPECT_LT(clock.MonotonicMs(), 100);
  EXPECT_EQ(Row(1), "5 MIN TIMEOUT");
  // A caller on the line goes on when the sysop's keyboard has no input.
  OpenRemote();
  // The keyboard is still at its end here, but with a caller on the line that no longer ends the
  // call.
  line->Type("r");
  EXPECT_EQ(door.GetKey(), 'r');
}

}  // namespace
}  // namespace cts::test
