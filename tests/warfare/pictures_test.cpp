// The pictures of the warfare screens that come with the game (data/), and
// how the screens show them: byte for byte when present, nothing at all when
// the sysop removed one.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "game/warfare/attack_menu.h"
#include "game/warfare/pirates.h"
#include "tests/support/shipped.h"
#include "tests/warfare/war_fixture.h"

namespace cts::war_test {
namespace {

constexpr const char* kPictures[] = {"WINATTAC.ANS", "LOSATTAC.ANS", "CTCRUSH.DSP", "CTWIN.DSP",
                                     "CTLOSE.DSP",   "CTNUKE.DSP",   "CTCHEM.DSP",  "CTBIO.DSP",
                                     "CTPIRATE.DSP", "CTRAID.DSP"};

using test::Shipped;

TEST(WarPictures, SmallCp437PicturesInColourThatFitTheScreen) {
  for (const char* name : kPictures) {
    SCOPED_TRACE(name);
    const std::string bytes = Shipped(name);
    ASSERT_FALSE(bytes.empty());
    const std::vector<std::string> lines = test::CrLfLines(bytes);
    bool coloured = false;
    for (size_t n = 0; n < lines.size(); ++n) {
      const std::string& line = lines[n];
      EXPECT_LT(test::Columns(line), 80u) << "line " << n + 1;
      for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == '\x1b') {
          // Only colour sequences: ESC [ digits and semicolons m.
          ASSERT_LT(i + 1, line.size());
          ASSERT_EQ(line[i + 1], '[');
          size_t j = i + 2;
          while (j < line.size() && (std::isdigit(static_cast<unsigned char>(line[j])) || line[j] == ';')) ++j;
          ASSERT_LT(j, line.size());
          EXPECT_EQ(line[j], 'm');
          coloured = true;
          i = j;
        } else {
          // CR and LF only as a pair, at the end of a line.
          EXPECT_GE(c, 0x20) << "a control byte in line " << n + 1;
          EXPECT_NE(c, 0x7F);
        }
      }
    }
    EXPECT_TRUE(coloured);
    EXPECT_LE(test::Count(bytes, "\r\n"), 23);  // room for the next line of text on 24 rows
  }
}

using PictureShown = WarDialogue;

TEST_F(PictureShown, TheCrushPictureComesWithAnsiAndIsSentAsItStands) {
  g.door_settings.AnsiEnabled = true;
  const std::string picture = Shipped("CTCRUSH.DSP");
  test::WriteText(File("CTCRUSH.DSP"), picture);
  Foe().Soldiers = 0;
  Foe().MountainRegions = 1;
  keys.Push("RB\r\r\r");
  keys.Push("M1\r");
  for (int v : {0, 0, 0, 0, 0, 0, 6}) rng.PushInt(v);
  RunAttackMenu(g);
  const std::string out = Sent();
  EXPECT_NE(out.find(picture), std::string::npos);
  // WINATTAC.ANS is missing from this game: nothing shows in its place.
  EXPECT_NE(out.find("begins\r\n\r\n"), std::string::npos);
}

TEST_F(PictureShown, APiratesPictureOneTimeInSixWithAnsiOnly) {
  const std::string picture = Shipped("CTPIRATE.DSP");
  test::WriteText(File("CTPIRATE.DSP"), picture);
  for (bool ansi : {false, true}) {
    g.door_settings.AnsiEnabled = ansi;
    for (int v : {0, 0, 0, 0}) rng.PushInt(v);  // team, chance, (picture), soldiers
    PirateCapture(g);
    const std::string out = Sent();
    EXPECT_EQ(out.find(picture) != std::string::npos, ansi);
    EXPECT_EQ(rng.IntsLeft(), ansi ? 0u : 1u);
    while (rng.IntsLeft() > 0) rng.Random(1);
  }
}

}  // namespace
}  // namespace cts::war_test
