/*
 * Reads the text of CTNODES.DAT and PLANDATA.BBS into g.planet and decides whether planetary play
 * is on. LoadPlanetaryConfig clears the old state and parses the node list first, because
 * DecideOwnKingdom looks up the address and name from PLANDATA.BBS in that table. When either file
 * can't be read, no kingdom is matched and the load still succeeds.
 */
#include "game/planetary/planet_config.h"

#include <vector>

#include "game/context.h"
#include "base/file.h"
#include "base/text.h"
#include "platform/exit.h"

namespace cts {

namespace {

bool IsBlank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// An index past the end gives an empty string, so a file that stops early yields empty fields.
std::string Line(const std::vector<std::string>& lines, size_t i, int width = 255) {
  return i < lines.size() ? LeftText(lines[i], width) : std::string();
}

// A line holding a whole number, blanks around it allowed.
bool NumberLine(std::string line, int32_t& out) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  return TextToInt(line, out);
}

// Drops one trailing separator of either kind ("C:\MAIL\IN\" or "/srv/in/").
std::string WithoutTrailingSeparator(std::string dir) {
  // The size check keeps a lone "/", which would otherwise become an empty path.
  if (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  return dir;
}

// Reads a file as text; nothing when it cannot be opened.
std::optional<std::string> ReadText(const std::filesystem::path& p) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(p, bytes) != ReadStatus::Ok) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::vector<std::string> TextLines(std::string_view text) {
  // 0x1A is the DOS end-of-file mark; it and whatever follows are dropped.
  if (size_t eof = text.find('\x1A'); eof != std::string_view::npos) text = text.substr(0, eof);
  std::vector<std::string> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    // A last line without a newline is kept, while a final newline adds no empty line: "a\r\nb"
    // and "a\r\nb\r\n" both give two lines.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string FormatAddress(const Kingdom& k) { return IntToText(k.Net) + "/" + IntToText(k.Node); }

// Replaces byte for byte, so the length stays the same; 128 to 254 pass, which keeps accented
// letters of DOS code pages.
void CleanTextBytes(std::span<uint8_t> text) {
  for (uint8_t& b : text)
    if (b < 32 || b == 127 || b == 255) b = '?';
}

std::string CleanText(std::string_view text, size_t limit) {
  std::string out(text.substr(0, limit));
  CleanTextBytes(std::span<uint8_t>(reinterpret_cast<uint8_t*>(out.data()), out.size()));
  return out;
}

// An entry takes seven lines: number, name, net/node, city, region, country, separator. On false,
// out still holds the entries before the bad number, so the caller has to clear it.
bool ParseNodeList(std::string_view text, KingdomTable& out) {
  out = KingdomTable{};
  const std::vector<std::string> lines = TextLines(text);
  size_t i = 0;
  for (;;) {
    while (i < lines.size() && IsBlank(lines[i])) ++i;  // blank lines before a number are read over
    if (i >= lines.size()) return true;
    int32_t number = 0;
    if (!NumberLine(lines[i], number)) return false;
    Kingdom k;
    k.Listed = true;
    k.Name = CleanText(Line(lines, i + 1, 30));
    const std::string address = Line(lines, i + 2, 20);
    const size_t slash = address.find('/');
    k.Net = TextToIntOrZero(address.substr(0, slash));
    // "10/5" gives Net 10 and Node 5; without a slash the whole line is read as Net.
    k.Node = slash == std::string::npos ? 0 : TextToIntOrZero(address.substr(slash + 1));
    k.City = CleanText(Line(lines, i + 3, 20));
    k.Region = CleanText(Line(lines, i + 4, 2));
    k.Country = CleanText(Line(lines, i + 5, 20));
    i += 7;  // the separator line is read over
    // Numbers outside the table are skipped, and a repeated number replaces the earlier entry.
    if (number >= 1 && number <= kKingdomCount) out[number] = std::move(k);
  }
}

PlanDataOutcome DecideOwnKingdom(const std::optional<std::string>& plandata, PlanetaryState& state) {
  PlanDataOutcome result;
  PlanetarySettings& s = state.Settings;
  s = PlanetarySettings{};
  if (!plandata) return result;
  const std::vector<std::string> lines = TextLines(*plandata);
  const std::string name = Line(lines, 1);
  const std::string address = Line(lines, 2);
  s.Inbound = Line(lines, 3);
  s.Netmail = Line(lines, 4);
  const std::string game = Line(lines, 5);
  s.FlowOutbound = WithoutTrailingSeparator(Line(lines, 6));
  int32_t number = 0;
  // A blank line means game 0. The limit of 999 fits the three digits that packet file names have
  // for it.
  if (!IsBlank(game) && (!NumberLine(game, number) || number < 0 || number > 999)) {
    result.Outcome = PlanetaryStatus::End(kErrInvalidNumeric, "PLANDATA.BBS: the game number on line 6 is not a number from 0 to 999");
    return result;
  }
  s.GameNumber = static_cast<int16_t>(number);

  int own = 0;
  // Counts down, so the highest kingdom wins when two share an address.
  for (int k = kKingdomCount; k >= 1 && own == 0; --k) {
    if (state.Kingdoms[k].Listed && FormatAddress(state.Kingdoms[k]) == address) own = k;
  }
  if (own == 0) return result;
  const std::string& listed = state.Kingdoms[own].Name;
  // Only the start has to match, because the listed name was cut to 30 characters and the line
  // here may be longer.
  if (name.compare(0, listed.size(), listed) != 0) return result;
  s.OwnKingdom = static_cast<int16_t>(own);
  s.Inbound = WithoutTrailingSeparator(s.Inbound);
  s.Netmail = WithoutTrailingSeparator(s.Netmail);
  result.PlanetaryPlay = 1;
  return result;
}

PlanetaryStatus LoadPlanetaryConfig(Game& g) {
  g.rec.Data.PlanetaryPlay = 0;
  g.planet = PlanetaryState{};
  if (std::optional<std::string> nodes = ReadText(g.File("CTNODES.DAT"))) {
    if (!ParseNodeList(*nodes, g.planet.Kingdoms)) {
      // Drops the entries parsed before the bad line, so no partial list stays in use.
      g.planet.Kingdoms = KingdomTable{};
      return PlanetaryStatus::End(0, std::string(kInvalidNodeList));
    }
  }
  PlanDataOutcome decided = DecideOwnKingdom(ReadText(g.File("PLANDATA.BBS")), g.planet);
  if (!decided.Outcome) return decided.Outcome;
  g.rec.Data.PlanetaryPlay = decided.PlanetaryPlay;
  return {};
}

bool PlanetaryActive(const Game& g) {
  return g.rec.Data.PlanetaryPlay != 0 && g.planet.Settings.OwnKingdom != 0;
}

}  // namespace cts
