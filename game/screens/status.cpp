/*
 * Draws the shared status, score and seller screens and runs the prompt that picks a target
 * empire. ChooseTarget loops until it has an acceptable letter or Enter, and '?' sends it through
 * ShowTargetList to one of the lists. For a hostile choice it may call ConfirmDoubleCross, which
 * changes both empires' records at once, so picking a target is not always free of effects.
 * Everything else here only reads the records. Loops over empires use the slot number, which also
 * indexes each Relation array.
 */
#include "game/screens/status.h"

#include <string>

#include "base/text.h"
#include "game/context.h"
#include "game/screens/relations.h"

namespace cts {

namespace {

// One candidate for a bracketed list. The label is held as a pointer, so its text must outlive the
// entry; the tables in ShowStatus use literals.
struct Entry {
  int32_t count;
  const char* label;  // written after the count, closing bracket and blank included
  bool break_before;  // a new line before it when exactly four entries stand
};

// Writes the bracketed entries whose count is above 0; returns how many.
int WriteEntries(Door& d, const Entry* entries, size_t n) {
  int written = 0;
  for (size_t i = 0; i < n; ++i) {
    const Entry& e = entries[i];
    if (e.count <= 0) continue;
    // Counts entries written, not table positions. With soldiers, jets, tanks, commanders and
    // carriers but no missile bases, commanders are the fourth entry and stay on the line, and
    // carriers open the next. The count then passes 4, so a list breaks once at most.
    if (e.break_before && written == 4) {
      d.NewLine();
      // Ten blanks, the width of "Military: " and "Regions:  ", put the second line under the
      // first entry.
      d.Write("          ");
    }
    d.Write("[");
    d.Write(d.HighlightNumber(e.count));
    d.Write(e.label);
    ++written;
  }
  return written;
}

}  // namespace

void ShowStatus(Game& g, char letter, bool full) {
  Door& d = g.door;
  const EmpireRecord& e = g.rec.Empire(letter);
  d.WriteDivider(70, 1);
  d.WriteDashTitle(e.EmpireName, 11);
  d.SetColour(7);
  d.NewLine();
  if (full) d.WriteLine("Turns: " + d.HighlightNumber(e.TurnsLeft));
  d.WriteLine("Score: " + d.HighlightNumber(e.Score));
  if (e.Coins > 0) d.WriteLine("Coins: " + d.HighlightNumber(e.Coins));
  if (full && e.Bank > 0) d.WriteLine("Bank: " + d.HighlightNumber(e.Bank));
  d.WriteLine("Population: " + d.HighlightNumber(e.Population) +
              " Million (Tax Rate: " + d.HighlightNumber(e.TaxRate) + "%)");
  d.WriteLine("Popular Support: " + d.HighlightNumber(e.PopularSupport) + "%");
  if (e.Food > 0) d.WriteLine("Food: " + d.HighlightNumber(e.Food));
  if (e.Agents > 0) d.WriteLine("Agents: " + d.HighlightNumber(e.Agents));
  if (e.Headquarters > 0)
    d.WriteLine("Headquarters: " + d.HighlightNumber(e.Headquarters) + "% Complete");

  // Only the last two entries may break the line, since four must already stand before them.
  const Entry military[] = {
      {e.Soldiers, " Soldiers] ", false},   {e.Jets, " Jets] ", false},
      {e.MissileBases, " Missile Bases] ", false}, {e.Tanks, " Tanks] ", false},
      {e.Commanders, " Commanders] ", true}, {e.Carriers, " Carriers] ", true},
  };
  d.Write("Military: ");
  int units = WriteEntries(d, military, std::size(military));
  if (units == 0) d.Write("None");
  d.NewLine();
  // Morale is shown only when at least one kind of unit was listed.
  if (units > 0) d.WriteLine("          [" + d.HighlightNumber(e.Morale) + "% Morale]");

  const Entry regions[] = {
      {e.RiverRegions, " Rivers] ", false},     {e.AgriculturalRegions, " Agricultural] ", false},
      {e.DesertRegions, " Desert] ", false},    {e.IndustrialRegions, " Industrial] ", false},
      {e.UrbanRegions, " Urban] ", true},       {e.MountainRegions, " Mountains] ", true},
      {e.CoastalRegions, " Coastal] ", true},   {e.WastelandRegions, " Wasteland] ", true},
  };
  d.Write("Regions:  ");
  WriteEntries(d, regions, std::size(regions));
  d.NewLine();

  if (full) {
    // A negative year is protection still left, so -5 shows 5 years; ChooseTarget refuses hostile
    // picks by the same sign.
    if (e.Year < 0) {
      // The magnitude of a negative 32-bit year, without overflowing.
      int32_t left = e.Year == INT32_MIN ? INT32_MAX : -e.Year;
      d.WriteLine("You have " + d.HighlightNumber(left) + " Years of Protection Left.");
    } else {
      d.WriteLine("This is year " + d.HighlightNumber(e.Year) + " of your freedom.");
    }
  }
  d.WriteDivider(70, 1);
}

void WriteScoreTable(Door& d, const GameRecords& rec, char current, bool plain) {
  bool has_current = IsEmpireLetter(current);
  d.SetColour(15);
  d.NewLine();
  d.WriteDashTitle("Cinder Thrones Supreme", 4);
  d.NewLine();
  d.NewLine();
  d.SetColour(15);
  d.Write("Id   Empire Name                          Territory     Score    Net Worth");
  d.NewLine();
  d.WriteDivider(75, 6);
  for (int i = 0; i < kEmpireCount; ++i) {
    if (d.KeyWaiting()) break;
    const EmpireRecord& e = rec.Empires[static_cast<size_t>(i)];
    if (e.EmpireId < 0) continue;
    uint8_t letter_colour = 15;
    // The order of the tests matters: has_current must hold before Empire(current) is looked up,
    // because the letter may name no slot.
    if (!plain && has_current && rec.Empire(current).Relation[static_cast<size_t>(i)] != RelationNone)
      letter_colour = 7;
    d.SetColour(6);
    d.Write("(");
    d.SetColour(letter_colour);
    d.Write(IndexLetter(i));
    d.SetColour(6);
    d.Write(")  ");
    d.SetColour(7);
    std::string name = e.EmpireName;
    if (name.size() < 40) name.append(40 - name.size(), ' ');
    d.Write(name);
    d.SetColour(14);
    int32_t regions = TotalRegions(e);
    // An empire without regions keeps its row, with DEAD in place of the number.
    d.Write(RightAligned(regions > 0 ? std::to_string(regions) : std::string("DEAD"), 6));
    d.SetColour(15);
    d.Write(RightAligned(std::to_string(e.Score), 10));
    d.SetColour(4);
    d.Write(RightAligned(std::to_string(NetWorth(e)), 12));
    d.NewLine();
  }
  d.WriteDivider(75, 6);
}

void ShowScores(Game& g, bool plain) { WriteScoreTable(g.door, g.rec, g.CurrentLetter, plain); }

namespace {

// A question written where the line already holds text: it breaks between
// words rather than at the 80th column, its answer hint kept on the line of
// its last word.
void WriteQuestionBetweenWords(Door& d, std::string_view text, size_t hint_width) {
  // Starts from the real cursor column, as the line already holds text, and is then counted by
  // hand with every word and blank.
  int col = d.Console().CursorCol();
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    // The hint's width is charged to the last word alone, so "ally?" needs 5 + 7 = 12 columns. On
    // an 80-column screen it stays at column 68 (67 + 12 + 1 = 80) and moves to a new line from
    // column 69. The extra 1 is the blank before the word, which is left out after a break.
    const size_t needed = word.size() + (end == text.size() ? hint_width : 0);
    if (col > 1 && col - 1 + static_cast<int>(needed) + 1 > kScreenCols) {
      d.NewLine();
      col = 1;
    } else if (at > 0) {
      d.Write(' ');
      ++col;
    }
    d.Write(word);
    col += static_cast<int>(word.size());
    at = end + 1;
  }
}

}  // namespace

// The penalty and the end of the treaty take effect here, as soon as the answer is 'Y', before the
// caller does anything with the target. Any other answer leaves the records as they were.
char ConfirmDoubleCross(Game& g, char letter) {
  Door& d = g.door;
  WriteQuestionBetweenWords(d, "Are you sure you wish to double-cross your ally?", 7);
  char answer = d.AskYesNo();
  if (answer == 'Y') {
    EmpireRecord& own = g.CurrentEmpire();
    own.PopularSupport /= 2;
    own.Morale /= 2;
    // Each empire holds its own copy of the treaty, so both must be cleared; otherwise the former
    // ally's relations list would still show it.
    own.Relation[LetterSlot(letter)] = RelationNone;
    g.rec.Empire(letter).Relation[LetterSlot(g.CurrentLetter)] = RelationNone;
    d.WriteLine("Treaty broken!  Revolts break out throughout your empire!  Military morale");
    d.WriteLine("drops severly!  Your people are upset being ruled by a dishonest baron(ess)!");
  }
  return answer;
}

namespace {

// What '?' shows at the target prompt.
void ShowTargetList(Game& g, char listKind) {
  switch (listKind) {
    case 'N':
      ShowScores(g, true);
      break;
    case '1': case '2': case '3': case '4': case '5':
    case '6': case '7': case '8': case '9':
      ShowSellers(g, listKind);  // the sellers of that item on the trading market
      break;
    case 'R':
      ShowRelations(g, g.CurrentLetter);
      break;
    default:
      break;
  }
}

}  // namespace

char ChooseTarget(Game& g, bool hostile, char listKind) {
  Door& d = g.door;
  // Any answer other than '?' and Enter is used below as a slot letter, so a new key added here
  // needs its own branch before the lookup.
  const std::string allowed = std::string("ABCDEFGHIJKLMNOPQRSTUVWXY?") + '\r';
  for (;;) {
    d.SetColour(7);
    d.Write("Choose a Target ");
    d.SetColour(4);
    d.Write("[");
    d.SetColour(14);
    d.Write("A");
    d.SetColour(7);
    d.Write("-");
    d.SetColour(14);
    d.Write("Y");
    d.SetColour(7);
    d.Write(",");
    d.SetColour(14);
    d.Write("?");
    d.SetColour(7);
    d.Write("=List");
    d.SetColour(4);
    d.Write(" RETURN to Abort] ");
    d.SetColour(15);
    char answer = d.GetChoice(allowed, '\r');
    if (answer == '?') {
      ShowTargetList(g, listKind);
      continue;
    }
    d.SetColour(7);
    if (answer != '\r') {
      const EmpireRecord& target = g.rec.Empire(answer);
      if (target.PlayerName.empty()) {  // a free slot: the prompt again, on a line of its own
        d.NewLine();
        continue;
      }
      if (answer == g.CurrentLetter) {
        d.WriteLine("My lord, that is my, your, empire!");
        continue;
      }
      if (hostile) {
        int16_t relation = g.CurrentEmpire().Relation[LetterSlot(answer)];
        // Protection is tested before the double-cross question; the other way round, a player
        // could lose the treaty, support and morale over a target that is then refused.
        if (target.Year < 0) {
          d.WriteLine("That empire is in protection.");
          continue;
        }
        if (relation == RelationPeaceTreaty) {
          d.WriteLine("You have a Peace Treaty with that");
          d.WriteLine("empire!  Peace treaties can only be broken formally!");
          continue;
        }
        // The question is asked only for an alliance. Refusing it returns to the prompt with the
        // treaty intact; 'Y' falls through and the target is accepted.
        if (IsAlliance(relation) && ConfirmDoubleCross(g, answer) != 'Y') continue;
      }
    }
    d.SetColour(14);
    // Enter is handled apart because it names no slot to look up.
    d.Write(answer == '\r' ? std::string("None") : g.rec.Empire(answer).EmpireName);
    d.NewLine();
    d.SetColour(7);
    return answer;
  }
}

void WriteArrows(Game& g, uint8_t c1, uint8_t c2, uint8_t c3) {
  Door& d = g.door;
  d.SetColour(c1);
  d.Write('\xAF');
  d.SetColour(c2);
  d.Write('\xAF');
  d.SetColour(c3);
  d.Write('\xAF');
  d.SetColour(15);
}

void ShowSellers(Game& g, char key) {
  Door& d = g.door;
  // Must come before ItemIndex, whose result indexes MarketStock and MarketPrice unchecked.
  if (key < '1' || key > '9') return;
  const size_t i = static_cast<size_t>(ItemIndex(key));
  d.SetColour(15);
  d.NewLine();
  d.WriteLine("Id   Empire Name                          For Sale      Price");
  d.WriteDivider(75, 6);
  for (int s = 0; s < kEmpireCount; ++s) {
    const char letter = IndexLetter(s);
    const EmpireRecord& e = g.rec.Empire(letter);
    // A price alone does not list an empire: it needs stock above 0.
    if (e.EmpireId < 0 || e.MarketStock[i] <= 0) continue;
    if (d.KeyWaiting()) continue;
    d.SetColour(6);
    d.Write("[");
    d.SetColour(15);
    d.Write(letter);
    d.SetColour(6);
    d.Write("]");
    d.SetColour(7);
    // Five columns for the letter, 38 for the name and 7 for the stock end at column 50, under the
    // end of "For Sale"; 11 more for the price end at 61, under "Price". Change the widths and the
    // heading together.
    d.Write("  " + PadTo(e.EmpireName, 38));
    d.SetColour(14);
    d.Write(RightAligned(e.MarketStock[i], 7) + RightAligned(e.MarketPrice[i], 11));
    d.NewLine();
  }
  d.WriteDivider(75, 6);
}

}  // namespace cts
