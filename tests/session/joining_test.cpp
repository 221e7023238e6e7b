// Finding the caller's empire and founding a new one.
#include "game/session/joining.h"

#include <gtest/gtest.h>

#include "tests/session/session_fixture.h"

namespace cts::test {
namespace {

using JoiningTest = SessionTest;

TEST_F(JoiningTest, OwnerMatchesOnTheFirst28Characters) {
  const std::string owner = "ABCDEFGHIJKLMNOPQRSTUVWXYZ12";  // 28 characters
  Found('B', "SOMEONE ELSE", "Brigadoon");
  // Slot B belongs to someone else, so the match has to come from comparing names and not from
  // taking the first used slot.
  Found('C', owner, "Camelot");
  g().door_settings.UserName = owner + "345";
  FindOrFoundEmpire(g());
  EXPECT_EQ(g().CurrentLetter, 'C');
  // No keys are queued and nothing is sent: a match on the first 28 of the caller's 31 characters
  // skips the founding dialogue altogether.
  EXPECT_EQ(Sent(), "");
}

TEST_F(JoiningTest, DifferenceWithinThe28CharactersFoundsANewEmpire) {
  Found('A', "ABCDEFGHIJKLMNOPQRSTUVWXYZ12", "Avalon");
  // Only the 28th character differs, X against 2, so a comparison one character shorter would
  // wrongly hand this caller Avalon.
  g().door_settings.UserName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1X";
  keys_.Remote("Xanadu\rYN");
  FindOrFoundEmpire(g());
  EXPECT_EQ(g().CurrentLetter, 'B');
  EXPECT_EQ(g().CurrentEmpire().PlayerName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1X");
}

TEST_F(JoiningTest, FoundingAnEmpireAsksAgainAfterNo) {
  Found('A', "ANNE", "Avalon");
  g().rec.Data.NextEmpireId = 7;
  g().door_settings.UserName = "JOHN SMITH THE THIRD OF THE NORTHERN HILLS";
  // The n refuses the first name, the bare Enter after the second takes the default Yes, and the
  // last N declines the instructions.
  keys_.Remote("Old Name\rnNew Name\r\rN");
  FindOrFoundEmpire(g());
  EXPECT_EQ(g().CurrentLetter, 'B');
  const EmpireRecord& e = g().CurrentEmpire();
  EXPECT_EQ(e.EmpireName, "New Name");
  // The 28th character is the space after THE, and it is kept. Only the record is cut; the prompts
  // below still address the caller by the full name.
  EXPECT_EQ(e.PlayerName, "JOHN SMITH THE THIRD OF THE ");  // first 28 characters
  EXPECT_EQ(e.EmpireId, 7);
  EXPECT_EQ(g().rec.Data.NextEmpireId, 8);
  EXPECT_EQ(e.Soldiers, 50);
  const std::string ask = "Name your Dominion, JOHN SMITH THE THIRD OF THE NORTHERN HILLS: ";
  EXPECT_EQ(Sent(), "Welcome to Cinder Thrones Supreme!\r\n" + ask + "Old Name\r\n" +
                        "Name Your Empire Old Name? (Y/n) No\r\n" + ask + "New Name\r\n" +
                        "Name Your Empire New Name? (Y/n) Yes\r\n"
                        "Would you like Instructions? (y/N) No\r\n");
}

TEST_F(JoiningTest, ADamagedIdCounterDoesNotWrap) {
  g().rec.Data.NextEmpireId = INT32_MAX;
  keys_.Remote("Avalon\r\r\r");
  FindOrFoundEmpire(g());
  // The new empire takes the counter's value as its id, and the counter then stays at the top of
  // the range. One more step would overflow a signed 32-bit number.
  EXPECT_EQ(g().CurrentEmpire().EmpireId, INT32_MAX);
  EXPECT_EQ(g().rec.Data.NextEmpireId, INT32_MAX);
}

TEST_F(JoiningTest, InstructionsAreShownOnRequest) {
  // The code at the start of the first line must not reach the caller as text: the expected output
  // goes straight from the echoed Yes to "How to rule".
  WriteFileBytes(File("CTSINS.TXT"), "^\\0FHow to rule\r\nTax wisely.\r\n");
  keys_.Remote("Avalon\r\rY");
  FindOrFoundEmpire(g());
  EXPECT_NE(Sent().find("(y/N) Yes\r\nHow to rule\r\nTax wisely.\r\n"), std::string::npos);
}

TEST_F(JoiningTest, TheTwentySixthPlayerIsRefused) {
  for (int i = 0; i < kEmpireCount; ++i)
    Found(IndexLetter(i), "PLAYER " + std::to_string(i), "Empire " + std::to_string(i));
  // This name matches none of the owners above and no slot is free, so neither finding nor
  // founding can succeed.
  g().door_settings.UserName = "NEWCOMER";
  EXPECT_PROGRAM_EXIT(FindOrFoundEmpire(g()), 0);
  EXPECT_EQ(Sent(), "Sorry.  This game is currently full!\r\n");
  EXPECT_EQ(ReadFileBytes(File("EMPIRES.CT")).size(), kEmpiresFileSize);  // saved
}

TEST_F(JoiningTest, AnEmptyNameExitsWithoutSaving) {
  Found('A', "ANNE", "Avalon");
  SaveGameFiles(g());
  // Both files are compared byte for byte, so a changed id counter would show up as well as a
  // changed empire.
  const std::string before = ReadFileBytes(File("EMPIRES.CT"));
  const std::string data_before = ReadFileBytes(File("GAMEDATA.CT"));
  keys_.Remote("\r");
  EXPECT_PROGRAM_EXIT(FindOrFoundEmpire(g()), 0);
  EXPECT_NE(Sent().find(": \r\nExiting...\r\n"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(File("EMPIRES.CT")), before);
  EXPECT_EQ(ReadFileBytes(File("GAMEDATA.CT")), data_before);
}

TEST_F(JoiningTest, AFreedSlotIsNotTakenForTheCallersEmpire) {
  // An empty user name must not be matched with an empty (free) slot.
  g().door_settings.UserName = "";
  keys_.Remote("Nowhere\r\r\r");
  FindOrFoundEmpire(g());
  // The welcome line belongs to the founding dialogue. Had the empty name matched a free slot, the
  // call would have gone on without it.
  EXPECT_NE(Sent().find("Welcome to"), std::string::npos);
}

}  // namespace
}  // namespace cts::test
