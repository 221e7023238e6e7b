// The display files: raw screens, coloured instructions, templates and
// sections of help files.
#include <string>

#include "tests/door/door_fixture.h"

namespace cts::test {
namespace {

const std::filesystem::path kFixtures = CTS_FIXTURE_DIR;

// A keyboard whose key appears only after it has been asked a number of times.
class LateKeyboard final : public Keyboard {
 public:
  LateKeyboard(int asks, uint8_t key) : asks_(asks), key_(key) {}
  // The counter drops at each poll until the key is read. With asks at 1 the first poll compares 1
  // and says no, the second compares 0 and says yes. Testing read_ first leaves the counter alone
  // once the key has been taken.
  bool KeyPressed() override { return !read_ && asks_-- <= 0; }
  uint8_t ReadKey() override {
    read_ = true;
    return key_;
  }

 private:
  int asks_;
  uint8_t key_;
  bool read_ = false;
};

using DisplayFileTest = DoorTest;

TEST_F(DisplayFileTest, RawFileIsSentUnchanged) {
  OpenRemote();
  std::string bytes = "AB\r\nC" + kEsc + "[1;31mD\nE";
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>('a' + i % 26);
  door.ShowRawFile(TempFile("CTS.ANS", bytes));
  // the line never carries a bare LF; no new line at the end
  std::string expected = "AB\r\nC" + kEsc + "[1;31mDE" + bytes.substr(bytes.size() - 5000);
  EXPECT_EQ(Sent(), expected);
  // Bright (1) plus red (31) is attribute 0x0C. The file sets no other colour, so the letters
  // after D carry it too, and the cell has it even if the long text has scrolled the screen.
  EXPECT_EQ(console.At(2, 2).attr, 0x0C);
}

TEST_F(DisplayFileTest, MissingFilesShowNothing) {
  OpenRemote();
  // Writing x creates the test's directory, so that what is missing is the file and not its
  // folder.
  const std::filesystem::path missing = TempFile("x", "").parent_path() / "NOFILE.ANS";
  door.ShowRawFile(missing);
  door.ShowCodedFile(missing);
  door.ShowTemplateFile(missing, "a");
  door.ShowFileSection(missing, "1");
  EXPECT_EQ(Sent(), "");
}

TEST_F(DisplayFileTest, AWaitingKeyStopsARawFileAndIsLeftForThePrompt) {
  OpenRemote();
  const auto file = TempFile("WINATTAC.ANS", "You won the battle!");
  keyboard.Push("y");
  door.ShowRawFile(file);
  EXPECT_EQ(Sent(), "\r\n");
  EXPECT_EQ(door.AskNoYes(), 'Y');
  // Throws away the bytes of the prompt, so the next check sees only what the second showing
  // sends.
  Sent();

  line->Type("n");
  door.ShowRawFile(file);
  EXPECT_EQ(Sent(), "\r\n");
  EXPECT_TRUE(door.KeyWaiting());
  EXPECT_EQ(door.GetKey(), 'n');  // left for the next prompt
}

// Files copied from DOS arrive in any case: the exact name first, then the
// same name in another case.
TEST_F(DisplayFileTest, FilesAreFoundWhateverTheirCase) {
  settings.AnsiEnabled = false;
  OpenRemote();
  // TempFile keeps to one directory per test, so this path also finds the files written further
  // down.
  const auto dir = TempFile("cts.ans", "lower ").parent_path();
  door.ShowRawFile(dir / "CTS.ANS");
  EXPECT_EQ(Sent(), "lower ");
  TempFile("CtRegion.Hlp", "^SOLDIERS\r\nMarch on.\r\n^END\r\n");
  door.ShowFileSection(dir / "CTREGION.HLP", "SOLDIERS");
  EXPECT_EQ(Sent(), "March on.\r\n");
  // Two names that differ only in case need a file system that tells them apart; elsewhere the
  // second write would replace the first and "other" would be shown.
  TempFile("NEWS.TOD", "exact\r\n");
  TempFile("news.tod", "other\r\n");
  door.ShowTemplateFile(dir / "NEWS.TOD", "");
  EXPECT_EQ(Sent(), "exact\r\n");
  door.ShowRawFile(dir / "MISSING.ANS");
  EXPECT_EQ(Sent(), "");
}

TEST_F(DisplayFileTest, AKeyInTheMiddleStopsARawFileBeforeItsNextBlock) {
  LateKeyboard late(1, 'q');  // pressed while the first block goes out
  Door d(console, late, clock, settings);
  d.SetLineOpener([this](const LineSpec&) -> std::unique_ptr<CallerLine> {
    auto l = std::make_unique<ScriptedLine>();
    line = l.get();
    return l;
  });
  d.AssignDoor(2, 9600);
  d.OpenForOutput();
  // The letters fill one block of 4096 exactly. The poll before it finds no key, the next one
  // finds q, so the seven letters left over are not sent.
  const std::string first(4096, 'a');
  d.ShowRawFile(TempFile("SPECIAL.ANS", first + "bcdefgh"));
  EXPECT_EQ(Sent(), first + "\r\n");
  EXPECT_EQ(d.GetKey(), 'q');
}

TEST_F(DisplayFileTest, CodedFileColours) {
  OpenRemote();
  door.ShowCodedFile(kFixtures / "CODED.TXT");
  EXPECT_EQ(Sent(), kEsc + "[1;33mHello" + kEsc + "[1;37m!\r\n" +  // 1E = 30, 0F = 15
                        kEsc + "[5;30mlow" + kEsc + "[30m\r\n" +     // 9z = 144, a lone 1 = 16
                        "plain line\r\n");
}

TEST_F(DisplayFileTest, CodedFileWithoutAnsiDropsTheCodes) {
  settings.AnsiEnabled = false;
  OpenRemote();
  door.ShowCodedFile(kFixtures / "CODED.TXT");
  EXPECT_EQ(Sent(), "Hello!\r\nlow\r\nplain line\r\n");
}

TEST_F(DisplayFileTest, CodedFilePausesAfterEvery22Lines) {
  settings.AnsiEnabled = false;
  OpenRemote();
  std::string text;
  for (int i = 1; i <= 45; ++i) text += "line " + std::to_string(i) + "\r\n";
  line->Type("ab");  // keys on the line do not stop the file; the pauses take them
  door.ShowCodedFile(TempFile("CTSINS.TXT", text));
  // The mark is 3 + 6 + 3 = 12 characters long, so twelve backspaces bring the cursor back to its
  // start and the next line is written over it.
  const std::string pause = "-=<Paused>=-" + std::string(12, '\b');
  std::string expected;
  for (int i = 1; i <= 45; ++i) {
    expected += "line " + std::to_string(i) + "\r\n";
    if (i % 22 == 0) expected += pause;
  }
  EXPECT_EQ(Sent(), expected);
  EXPECT_FALSE(line->CharWaiting());
}

TEST_F(DisplayFileTest, ALocalKeyStopsTheCodedFile) {
  OpenRemote();
  keyboard.Push("s");
  door.ShowCodedFile(kFixtures / "CODED.TXT");
  // Unlike a raw file, a coded file that is stopped sends no line end.
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(keyboard.Left(), 1u);
}

TEST_F(DisplayFileTest, TemplateValuesAndPauseMarks) {
  settings.AnsiEnabled = false;
  TimedKeyboard timed(clock);
  Door d(console, timed, clock, settings);
  OpenRemote(d);
  // The key has to come later than the start, because a key already waiting would stop the
  // template instead of ending its pause.
  timed.At(5, ' ');  // pressed while the pause waits
  d.ShowTemplateFile(kFixtures / "NEWS.TOD", "Bob%%12");
  EXPECT_EQ(Sent(), "Hi Bob, you have 12 and .\r\n-=<Paused>=-" + std::string(12, '\b') +
                        "News !\r\n");
}

TEST_F(DisplayFileTest, TemplateWithAnEmptyListRemovesTheMarks) {
  settings.AnsiEnabled = false;
  OpenRemote();
  door.ShowTemplateFile(TempFile("CTNEWS.YES", "a%%b%%%c\r\n%%"), "");
  // Of three percent signs the first two are the mark and the third stays as text. The last line
  // holds nothing but a mark and still goes out as an empty line.
  EXPECT_EQ(Sent(), "ab%c\r\n\r\n");
}

TEST_F(DisplayFileTest, TemplatePausesBeforeThe25thLine) {
  settings.AnsiEnabled = false;
  TimedKeyboard timed(clock);
  Door d(console, timed, clock, settings);
  OpenRemote(d);
  timed.At(5, ' ');
  timed.At(10, ' ');
  std::string text;
  for (int i = 1; i <= 50; ++i) text += std::to_string(i) + "\r\n";
  d.ShowTemplateFile(TempFile("CTNEWS.TOD", text), "");
  const std::string pause = "-=<Paused>=-" + std::string(12, '\b');
  std::string expected;
  for (int i = 1; i <= 50; ++i) {
    if (i == 25 || i == 50) expected += pause;
    expected += std::to_string(i) + "\r\n";
  }
  EXPECT_EQ(Sent(), expected);
}

TEST_F(DisplayFileTest, AWaitingKeyStopsTheTemplate) {
  OpenRemote();
  // A key from the caller's line stops a template, whereas a coded file leaves such a key to its
  // pauses.
  line->Type("x");
  door.ShowTemplateFile(kFixtures / "NEWS.TOD", "");
  EXPECT_EQ(Sent(), "");
  EXPECT_TRUE(door.KeyWaiting());
  EXPECT_EQ(door.GetKey(), 'x');  // left for the next prompt
}

TEST_F(DisplayFileTest, FileSections) {
  OpenRemote();
  door.ShowFileSection(kFixtures / "SECTION.HLP", "2");
  EXPECT_EQ(Sent(), "two a\r\ntwo b\r\nagain\r\n");
  door.ShowFileSection(kFixtures / "SECTION.HLP", "1");
  EXPECT_EQ(Sent(), "one\r\n");
  door.ShowFileSection(kFixtures / "SECTION.HLP", "3");
  EXPECT_EQ(Sent(), "");
}

TEST_F(DisplayFileTest, ALastSectionWithoutEndRunsToTheEndOfTheFile) {
  OpenRemote();
  door.ShowFileSection(TempFile("BULLETIN.LST", "^A\nfirst\nsecond"), "A");
  // The file has bare line feeds and none after its last line, yet each line reaches the caller
  // with CR and LF.
  EXPECT_EQ(Sent(), "first\r\nsecond\r\n");
}

}  // namespace
}  // namespace cts::test
