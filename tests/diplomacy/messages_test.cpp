// Writing, addressing and reading messages between the empires of a game.
#include <gtest/gtest.h>

#include "game/diplomacy/message_editor.h"
#include "game/diplomacy/messages.h"
#include "game/records/codec.h"
#include "tests/diplomacy/messages_fixture.h"

namespace cts::msg_test {
namespace {

using MessageRecordTest = MessagesTest;
using PickerTest = MessagesTest;
using ReadingTest = MessagesTest;

class EditorTest : public MessagesTest {
 protected:
  // The edited lines as Brigadoon's message to Avalon, which Avalon reads
  // and lets wait; gives what Avalon's screen got.
  std::string ShownToA(const MessageLines& lines) {
    MessageRecord m = ClearedMessage();
    m.Sender = 'B';
    m.SenderId = 2;
    m.Recipients[LetterSlot('A')] = 1;
    m.Lines = lines;
    AppendMessage(g, m);
    Type("I");
    ReadMessages(g);
    return Sent();
  }
};

TEST_F(MessageRecordTest, FieldsStandAtTheirOffsets) {
  MessageRecord m = ClearedMessage();
  m.Sender = 'C';
  m.SenderId = 0x01020304;
  m.Recipients[LetterSlot('B')] = -1;
  m.Lines[0] = "Hi";
  m.Lines[19] = "End";
  m.Stamp = 12000;
  const auto bytes = EncodeRecord(m);
  ASSERT_EQ(bytes.size(), kMessageRecordSize);
  EXPECT_EQ(bytes[0], 'C');
  EXPECT_EQ(bytes[1], 0x04);
  EXPECT_EQ(bytes[5 + 4], 0xFF);  // Recipients['B']
  EXPECT_EQ(bytes[105], 2);       // length of line 1
  EXPECT_EQ(bytes[106], 'H');
  EXPECT_EQ(bytes[105 + 19 * 81], 3);
  const auto stamp = EncodeReal6(12000);
  EXPECT_TRUE(std::equal(stamp.begin(), stamp.end(), bytes.begin() + 1725));
  // A cleared record: a blank sender, no ids, lines of 80 blanks.
  const auto cleared = EncodeRecord(ClearedMessage());
  EXPECT_EQ(cleared[0], ' ');
  EXPECT_EQ(cleared[105], 80);
  EXPECT_EQ(cleared[106], ' ');
}

TEST_F(ReadingTest, AMessageToThreeStaysWithTheTwoThatKeepIt) {
  Post('A', {'B', 'C', 'D'}, {"Hello all"});
  Become('B');
  Type("D");
  ReadMessages(g);
  EXPECT_NE(Sent().find("Hello all"), std::string::npos);
  ReadMessages(g);  // deleted: nothing more for B
  EXPECT_EQ(Sent(), "");
  for (char reader : {'C', 'D'}) {
    Become(reader);
    Type("I");
    ReadMessages(g);
    const std::string s = Sent();
    EXPECT_NE(s.find("Message From: Avalon"), std::string::npos) << reader;
    EXPECT_NE(s.find("Hello all"), std::string::npos) << reader;
  }
  const auto m = Messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].Recipients[LetterSlot('B')], -1);
  EXPECT_EQ(m[0].Recipients[LetterSlot('C')], 3);
  EXPECT_EQ(m[0].Recipients[LetterSlot('D')], 4);
}

TEST_F(ReadingTest, ANewEmpireInAFreedSlotSeesNoneOfItsPredecessorsMail) {
  Post('A', {'B'}, {"For the old Brigadoon"});
  FreeSlot('B');
  NewEmpire('B', 9, "Newcomer");
  Become('B');
  ReadMessages(g);
  EXPECT_EQ(Sent(), "");
}

TEST_F(ReadingTest, NothingIsShownWithoutTheFile) {
  ReadMessages(g);
  EXPECT_EQ(Sent(), "");
  EXPECT_FALSE(Exists("MESSAGES.CT"));
}

TEST_F(PickerTest, ALetterToggledTwiceLeavesNoAddresseeAndIsAborted) {
  Type("yBB\rn");
  SendMessages(g);
  const std::string s = Sent();
  EXPECT_NE(s.find("(A-Y,?=List) Send to: B\b \bAborted.\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("Do you wish to send another message?"), std::string::npos);
  EXPECT_FALSE(Exists("MESSAGES.CT"));
}

TEST_F(PickerTest, ZDropsTheChosenAndAddsEveryOtherEmpireButTheOwn) {
  Type("yCDZ\r");     // C, D chosen; Z leaves B alone
  Type("hi\r/s\rn");  // the message, then no more
  SendMessages(g);
  const std::string s = Sent();
  // The letters on screen follow the list: CD, B added, C dropped, D dropped.
  EXPECT_NE(s.find(" Send to: CDB\b \b\b\bDB\b \b\bB"), std::string::npos) << s;
  const auto m = Messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].Sender, 'A');
  EXPECT_EQ(m[0].SenderId, 1);
  for (char l = 'A'; l <= 'Y'; ++l) {
    EXPECT_EQ(m[0].Recipients[LetterSlot(l)], l == 'B' ? 2 : 0) << l;
  }
  EXPECT_EQ(m[0].Lines[0], "hi");
  EXPECT_EQ(m[0].Lines[1], "/s");
  EXPECT_EQ(m[0].Stamp, RoundToReal6(g.Today));
}

TEST_F(PickerTest, TheOwnLetterAndEmptySlotsAreIgnored) {
  Type("yAEY\rn");
  SendMessages(g);
  EXPECT_NE(Sent().find(" Send to: Aborted."), std::string::npos);
}

TEST_F(EditorTest, SlashSAloneSavesAndSlashSWithTextDoesNot) {
  MessageLines lines = ClearedMessage().Lines;
  Type("/S now\r/s\r");
  EXPECT_TRUE(EditMessage(g, lines));
  EXPECT_EQ(lines[0], "/S now");
  EXPECT_EQ(lines[1], "/s");
  EXPECT_EQ(lines[2], " ");  // untouched
  EXPECT_NE(Sent().find("Saving Message...\r\n"), std::string::npos);

  lines = ClearedMessage().Lines;
  Type("\r/a  \r");
  EXPECT_FALSE(EditMessage(g, lines));
  EXPECT_EQ(lines[0], "");  // an empty line ended with Enter
  EXPECT_NE(Sent().find("Aborted...\r\n"), std::string::npos);
}

TEST_F(EditorTest, ColourCodesStoreTheirByteAndShowTheMark) {
  Ansi(true);
  MessageLines lines = ClearedMessage().Lines;
  Type("/3Lx/9L\r/s\r");
  ASSERT_TRUE(EditMessage(g, lines));
  EXPECT_EQ(lines[0], "\x0Bx\x11");
  const std::string s = Sent();
  EXPECT_NE(s.find("/3L\b\b\b\x1B[1;36m\xAF"), std::string::npos);

  // Shown to the addressee: 11 is a colour, 17 a character, never a control byte.
  const std::string shown = ShownToA(lines);
  EXPECT_NE(shown.find("\x1B[1;36mx<"), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\x11'), std::string::npos);
}

TEST_F(EditorTest, TheTwentyLineQuestionSavesAllTwentyLines) {
  MessageLines lines = ClearedMessage().Lines;
  for (int i = 1; i <= 20; ++i) Type("line " + std::to_string(i) + "\r");
  Type("y");
  ASSERT_TRUE(EditMessage(g, lines));
  EXPECT_NE(Sent().find("You have used your 20 lines.  Save?"), std::string::npos);
  EXPECT_EQ(lines[19], "line 20");

  const std::string shown = ShownToA(lines);
  for (int i = 1; i <= 20; ++i) {
    EXPECT_NE(shown.find("\xB3 line " + std::to_string(i) + "\r\n"), std::string::npos) << i;
  }
}

TEST_F(EditorTest, LongLinesWrapWithoutCarryingAWord) {
  MessageLines lines = ClearedMessage().Lines;
  Type(std::string(80, 'w') + "\r");       // past column 74
  Type(std::string(69, 'v') + " x\r");     // a blank at column 70
  Type(std::string(80, '/') + "\r/s\r");  // slashes go on to column 77
  ASSERT_TRUE(EditMessage(g, lines));
  EXPECT_EQ(lines[0], std::string(74, 'w'));
  EXPECT_EQ(lines[1], std::string(6, 'w'));
  EXPECT_EQ(lines[2], std::string(69, 'v'));
  EXPECT_EQ(lines[3], "x");
  EXPECT_EQ(lines[4], std::string(77, '/'));
  EXPECT_EQ(lines[5], "///");
  EXPECT_EQ(lines[6], "/s");
}

TEST_F(EditorTest, ControlKeysAreNotStoredAndBackspaceWorks) {
  MessageLines lines = ClearedMessage().Lines;
  Type("\x1B[2Jab\x7F" "c\x01\xFF\r/s\r");
  ASSERT_TRUE(EditMessage(g, lines));
  EXPECT_EQ(lines[0], "[2Jac");
  EXPECT_EQ(Sent().find('\x1B'), std::string::npos);
}

TEST_F(ReadingTest, AnEightyCharacterLineLosesItsLastCharacter) {
  Post('B', {'A'}, {std::string(79, 'x') + "Z"});
  Type("I");
  ReadMessages(g);
  const std::string s = Sent();
  EXPECT_EQ(Count(s, "x"), 79);
  EXPECT_EQ(s.find('Z'), std::string::npos);
}

TEST_F(ReadingTest, ALineBeginningWithSlashSEndsTheBody) {
  MessageRecord m = ClearedMessage();
  m.Sender = '@';
  m.Recipients[LetterSlot('A')] = 1;
  m.Lines[0] = "first";
  m.Lines[1] = "  /Send of it";
  m.Lines[2] = "after the end";
  AppendMessage(g, m);
  Type("I");
  ReadMessages(g);
  const std::string s = Sent();
  EXPECT_NE(s.find("Message From: The Game Itself"), std::string::npos);
  EXPECT_NE(s.find("first"), std::string::npos);
  EXPECT_EQ(s.find("end of it"), std::string::npos);
  EXPECT_EQ(s.find("after the end"), std::string::npos);
}

TEST_F(ReadingTest, RepliesGoPrivatelyOrToTheOtherAddressees) {
  Post('B', {'A', 'C'}, {"To you and C"});
  Post('B', {'A', 'C'}, {"Private, please"});
  Type("Rn" "all\r/s\r");  // not private: C (the sender is not added)
  Type("Ry" "you\r/s\r");  // private: the sender alone
  ReadMessages(g);
  const auto m = Messages();
  ASSERT_EQ(m.size(), 4u);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(m[i].Recipients[LetterSlot('A')], -1) << i;
  EXPECT_EQ(m[0].Recipients[LetterSlot('C')], 3);
  EXPECT_EQ(m[2].Sender, 'A');
  EXPECT_EQ(m[2].SenderId, 1);
  EXPECT_EQ(m[2].Lines[0], "all");
  const std::array<std::pair<size_t, char>, 2> only = {{{2, 'C'}, {3, 'B'}}};
  for (const auto& [at, to] : only) {
    for (char l = 'A'; l <= 'Y'; ++l) {
      EXPECT_EQ(m[at].Recipients[LetterSlot(l)], l == to ? g.rec.Empire(l).EmpireId : 0) << at << l;
    }
  }
}

// Not private, and no one else was addressed: the reply would reach nobody.
// It is refused before the editor opens, and the message stays.
TEST_F(ReadingTest, AReplyToNobodyIsRefusedBeforeTheEditorAndTheMessageStays) {
  Post('B', {'A'}, {"Only to you"});
  Type("Rn");
  ReadMessages(g);
  const std::string s = Sent();
  EXPECT_NE(s.find("Private Reply? (Y/n) No\r\n"
                   "Nobody else received that message: only a private reply reaches its sender.\r\n"),
            std::string::npos)
      << s;
  EXPECT_EQ(s.find("Saving Message..."), std::string::npos);
  const auto m = Messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].Recipients[LetterSlot('A')], 1);
}

// Keys typed ahead of "Private Reply?" are the text of the reply; a first
// key that answers the question answers it, any other leaves the question
// to the next key.
TEST_F(ReadingTest, KeysTypedAheadOfTheQuestionStayForTheReply) {
  Post('B', {'A', 'C'}, {"To you and C"});
  line->Type("Rnall\r/s\r");
  ReadMessages(g);  // answered "n": to C
  Post('B', {'A'}, {"Only to you"});
  line->Type("RHello\r/s\r");
  Type("y");        // the question of the second, answered after the text was typed
  ReadMessages(g);
  const auto m = Messages();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[1].Lines[0], "all");
  EXPECT_EQ(m[1].Recipients[LetterSlot('C')], 3);
  EXPECT_EQ(m[3].Lines[0], "Hello");
  EXPECT_EQ(m[3].Recipients[LetterSlot('B')], 2);
}

TEST_F(ReadingTest, RepliesToTheGameOrToAnEmpireGoneAreRefusedAndTheMessageStays) {
  Post('B', {'A'}, {"From the old B"});
  FreeSlot('B');
  NewEmpire('B', 9, "Newcomer");
  Post('@', {'A'}, {});
  Type("RR");
  ReadMessages(g);
  const std::string s = Sent();
  EXPECT_NE(s.find("Message From: >>UNKNOWN<<"), std::string::npos);
  EXPECT_NE(s.find("Sorry.  Player not existant!\r\n"), std::string::npos);
  EXPECT_NE(s.find("Sorry, message is from the Computer.\r\n"), std::string::npos);
  for (const auto& kept : Messages()) EXPECT_EQ(kept.Recipients[LetterSlot('A')], 1);
}

}  // namespace
}  // namespace cts::msg_test
