// Messages between kingdoms: sending from the recon, keeping what arrives,
// reading it after the local messages, replies and the daily compaction.
#include <gtest/gtest.h>

#include "game/planetary/planet_messages.h"
#include "tests/planetary/ops_fixture.h"
#include "tests/support/divider.h"

namespace cts::test {
namespace {

// Exercises messages between kingdoms from both ends: what SendPlanetMessage and replies put in
// the queue, and what ReadPlanetMessages shows from MESSAGES.CTF. Arrive appends a record straight
// to that file, skipping the inbound run, and ReadAs then reads as a chosen empire with scripted
// keys. A stored message is one record shared by its addressees, with an empire id in each
// recipient slot, so the tests watch those slots as well as the screen.
class PlanetMessageTest : public OpsTest {
 protected:
  void Arrive(const PlanetMessageBody& b) {
    const auto bytes = EncodeRecord(b);
    WriteFileBytes(File("MESSAGES.CTF"), ReadFileBytes(File("MESSAGES.CTF")) + std::string(bytes.begin(), bytes.end()));
  }
  std::vector<PlanetMessageBody> Stored() {
    return DecodeRecords<PlanetMessageBody>(ReadBytes(File("MESSAGES.CTF")), kPlanetMessageSize);
  }
  // Relies on Sent() giving only the output since it was last asked; otherwise the comparisons
  // with an empty string would fail after an earlier read. Empty keys suit a read where no prompt
  // should appear.
  std::string ReadAs(char letter, const char* keys) {
    g().CurrentLetter = letter;
    keys_.Remote(keys);
    ReadPlanetMessages(g());
    return Sent();
  }
};

TEST_F(PlanetMessageTest, AMessageToThreeArrivesOnceAndIsShownToEach) {
  // B and C must exist before FromIronhold is called, since it copies their ids into the recipient
  // slots.
  Found('B', "BOB", "Southwatch");
  Found('C', "CID", "Eastreach");
  SaveGameFiles(g());
  const InboundEffects fx = Handle(StoreArrivedMessage, EncodeRecord(FromIronhold({'A', 'B', 'C'})));
  ASSERT_EQ(fx.Messages.size(), 1u);
  Arrive(FromIronhold({'A', 'B', 'C'}));
  // Ignoring leaves the message in place, so the same record can be shown to the next reader and
  // again to A below.
  for (char c : {'A', 'B', 'C'}) {
    const std::string out = ReadAs(c, "I");
    EXPECT_NE(out.find("Message From: Ironhold on Gamma\r\n"), std::string::npos) << c << out;
    EXPECT_NE(out.find("\xB3 Greetings"), std::string::npos) << out;
    EXPECT_NE(out.find("Ignore"), std::string::npos);
  }
  EXPECT_EQ(ReadAs('A', "D").find("Delete") != std::string::npos, true);
  EXPECT_EQ(ReadAs('A', ""), "") << "deleted for A";
  EXPECT_NE(ReadAs('B', "I").find("Greetings"), std::string::npos) << "still there for B";
}

TEST_F(PlanetMessageTest, ASlotTakenByANewerEmpireNeverSeesIt) {
  PlanetMessageBody b = FromIronhold({'A'});
  // Slot A still matches, but 999 is not the id of the empire now in it. Both have to agree.
  b.Message.Recipients[0] = 999;
  Arrive(b);
  EXPECT_EQ(ReadAs('A', ""), "");
  // Nobody can read it: the daily compaction drops it.
  Arrive(FromIronhold({'A'}));
  ASSERT_TRUE(CompactPlanetMessages(g()));
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Stored()[0].Message.Recipients[0], g().rec.Empire('A').EmpireId);
}

TEST_F(PlanetMessageTest, AnUnknownSenderAndControlBytesFromAnotherBoard) {
  PlanetMessageBody b = FromIronhold({'A'}, "Hi\x1b[2J there\x07");
  // The recon has id 17 in slot A, so 18 stands for another empire that held the letter, and the
  // name must not be shown.
  b.Message.SenderId = 18;  // not who the recon shows in slot A
  Arrive(b);
  const std::string out = ReadAs('A', "I");
  EXPECT_NE(out.find("Message From: Unknown on Gamma\r\n"), std::string::npos) << out;
  // The divider counts the name the record holds for the slot (Ironhold)
  // and the kingdom's, and 19.
  EXPECT_NE(out.find("Gamma\r\n\xC3" + Divider(8 + 5 + 19)), std::string::npos) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(out.find('\x07'), std::string::npos);
}

TEST_F(PlanetMessageTest, TheSendersOwnLetterCanBeChosenAtTheOtherKingdom) {
  // Kingdom, recipient letter, one line of text, then /S to finish. The letter A is also the
  // sender's own, but here it means the other kingdom's empire.
  keys_.Remote("3\r" "A\r" "Hello Ironhold\r" "/S\r");
  ASSERT_TRUE(SendPlanetMessage(g(), View()));
  const auto q = Queue();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].Type, "MESSAGE");
  EXPECT_EQ(q[0].Destination, 3);
  const auto b = Decoded<PlanetMessageBody>(q[0].Body);
  EXPECT_EQ(b.SenderKingdom, 2);
  EXPECT_EQ(b.DestinationKingdom, 3);
  EXPECT_EQ(b.Message.Sender, 'A');
  EXPECT_EQ(b.Message.SenderId, g().CurrentEmpire().EmpireId);
  EXPECT_EQ(b.Message.Recipients[0], 17);
  // Slot C has an empire in the recon, with id 23, yet stays 0 because it was not chosen.
  EXPECT_EQ(b.Message.Recipients[2], 0);
  EXPECT_EQ(b.Message.Lines[0].substr(0, 14), "Hello Ironhold");
  // Nobody chosen (B was never founded there): aborted, nothing queued.
  keys_.Remote("3\r" "B\r");
  ASSERT_TRUE(SendPlanetMessage(g(), View()));
  EXPECT_NE(Sent().find("Aborted.\r\n"), std::string::npos);
  EXPECT_EQ(Queue().size(), 1u);
}

TEST_F(PlanetMessageTest, APublicReplyGoesToEveryEmpireOfTheSendingKingdom) {
  Arrive(FromIronhold({'A'}));
  // R answers the message and n leads to the public form of reply.
  keys_.Remote("R" "n" "Thanks all\r" "/S\r");
  g().CurrentLetter = 'A';
  ReadPlanetMessages(g());
  const auto q = Queue();
  ASSERT_EQ(q.size(), 1u);
  const auto reply = Decoded<PlanetMessageBody>(q[0].Body);
  EXPECT_EQ(q[0].Destination, 3);
  EXPECT_EQ(reply.Message.Recipients[0], 17);
  EXPECT_EQ(reply.Message.Recipients[2], 23) << "Sandvale, known from the recon, not an addressee";
  EXPECT_EQ(reply.Message.Recipients[1], 0);
  // Deleting writes -1 over the reader's slot and leaves the record in the file, which is why
  // Stored() still finds it.
  EXPECT_EQ(Stored()[0].Message.Recipients[0], -1) << "the message answered is deleted";
}

}  // namespace
}  // namespace cts::test
