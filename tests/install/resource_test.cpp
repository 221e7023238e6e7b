/*
 * Pins down how SetResource rewrites RESOURCE.DAT, and how ResourceLine lays out one setting. Each
 * fixture test works in its own scratch directory: it puts a file there or leaves it out, calls
 * SetResource with a value or with nullopt to remove the key, and compares the whole file. Several
 * also check RESOURCE.BAK, the previous contents, and RESOURCE.$$$, the new copy in the making.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "install/resource.h"
#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"

namespace cts::install {
namespace {

namespace fs = std::filesystem;

class ResourceDat : public ::testing::Test {
 protected:
  cts::test::ScratchDir scratch_{"resource_dat"};
  void SetUp() override {
    // The slash is needed because file names are appended to dir_ directly.
    dir_ = scratch_.Path().string() + "/";
  }
  void Put(const std::string& name, const std::string& bytes) {
    // Binary mode keeps "\r\n" and a missing last line end just as the test wrote them.
    std::ofstream out(dir_ + name, std::ios::binary);
    out << bytes;
  }
  std::string Read(const std::string& name) { return cts::test::ReadText(dir_ + name); }
  std::string dir_;
};

TEST(ResourceLineTest, KeyColumnIsTwentyThreeWide) {
  // 14 letters and 9 blanks make 23, then one blank separates the value. The 26-letter key below
  // is not cut.
  EXPECT_EQ(ResourceLine("SpecialEffects", "yes"), "SpecialEffects" + std::string(9, ' ') + " yes");
  EXPECT_EQ(ResourceLine("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "1"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ 1");
}

TEST_F(ResourceDat, ReplacesALowerCaseKeyAndKeepsOtherLines) {
  Put("RESOURCE.DAT", "; settings\r\nspecialeffects yes\r\nOther 1\r\n");
  SetResource(dir_, "SpecialEffects", "no");
  // The line takes the caller's spelling of the key, and every line end becomes "\n"; the backup
  // keeps the old bytes.
  EXPECT_EQ(Read("RESOURCE.DAT"), "; settings\nSpecialEffects          no\nOther 1\n");
  EXPECT_EQ(Read("RESOURCE.BAK"), "; settings\r\nspecialeffects yes\r\nOther 1\r\n");
  EXPECT_FALSE(fs::exists(dir_ + "RESOURCE.$$$"));
}

TEST_F(ResourceDat, KeyTwiceKeepsOnlyTheFirstPlace) {
  Put("RESOURCE.DAT", "BIOS yes\nA 1\nbios no\nB 2\n");
  SetResource(dir_, "BIOS", "no");
  EXPECT_EQ(Read("RESOURCE.DAT"), "BIOS                    no\nA 1\nB 2\n");
}

TEST_F(ResourceDat, RemovingAMissingKeyRewritesTheFileUnchangedWithABackup) {
  const std::string text = "SpecialEffects          yes\nBIOS                    no\n";
  Put("RESOURCE.DAT", text);
  Put("RESOURCE.BAK", "old backup\n");
  SetResource(dir_, "LockBaudRate", std::nullopt);
  EXPECT_EQ(Read("RESOURCE.DAT"), text);
  // An earlier backup is replaced even when no setting changed.
  EXPECT_EQ(Read("RESOURCE.BAK"), text);
}

TEST_F(ResourceDat, AKeyThatBeginsALongerKeyMatchesThatLineToo) {
  Put("RESOURCE.DAT", "BIOSMODE fast\nLockBaudRate 2400\n");
  // Only the beginning of the line is compared, so setting BIOS replaces the whole BIOSMODE line.
  SetResource(dir_, "BIOS", "yes");
  EXPECT_EQ(Read("RESOURCE.DAT"), "BIOS                    yes\nLockBaudRate 2400\n");
  SetResource(dir_, "lockbaudrate", std::nullopt);
  EXPECT_EQ(Read("RESOURCE.DAT"), "BIOS                    yes\n");
}

TEST_F(ResourceDat, MissingFileGetsJustTheNewSetting) {
  SetResource(dir_, "SpecialEffects", "yes");
  EXPECT_EQ(Read("RESOURCE.DAT"), "SpecialEffects          yes\n");
  EXPECT_FALSE(fs::exists(dir_ + "RESOURCE.BAK"));
  fs::remove(dir_ + "RESOURCE.DAT");
  SetResource(dir_, "SpecialEffects", std::nullopt);
  EXPECT_EQ(Read("RESOURCE.DAT"), "");
}

TEST_F(ResourceDat, AppendsANewKeyAndEndsAnUnendedLastLine) {
  Put("RESOURCE.DAT", "BIOS                    no\nComment without end");
  SetResource(dir_, "SpecialEffects", "no");
  // The unended comment gets its line end first, or the new setting would run on from it.
  EXPECT_EQ(Read("RESOURCE.DAT"),
            "BIOS                    no\nComment without end\nSpecialEffects          no\n");
}

TEST_F(ResourceDat, ACopyThatCannotBeWrittenLeavesTheSettingsAlone) {
  // A directory where the new copy should go: it cannot be created, even by root.
  Put("RESOURCE.DAT", "BIOS no\n");
  fs::create_directory(dir_ + "RESOURCE.$$$");
  SetResource(dir_, "BIOS", "yes");
  EXPECT_EQ(Read("RESOURCE.DAT"), "BIOS no\n");
  // The backup is not made either when the new copy fails.
  EXPECT_FALSE(fs::exists(dir_ + "RESOURCE.BAK"));
}

}  // namespace
}  // namespace cts::install
