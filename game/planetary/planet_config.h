// The node list CTNODES.DAT and this board's settings PLANDATA.BBS, read once
// at every start of the game program, and what stops a planetary step.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "game/records/planet_records.h"
#include "game/records/planet_state.h"

namespace cts {

struct Game;

// How a planetary step came out, in the sense of Status: ok (the default)
// goes on; anything else ends the program with its exit code and the line for
// the sysop's screen (may be empty; code 0 ends it normally). A refusal is no
// run-time error: its line is shown and logged as it is, with its own code.
struct PlanetaryStatus {
  bool Ended = false;
  int ExitCode = 0;
  std::string Message;
  bool Refusal = false;
  bool ok() const { return !Ended; }
  explicit operator bool() const { return ok(); }
  static PlanetaryStatus Ok() { return {}; }
  static PlanetaryStatus End(int code, std::string message = {}) { return {true, code, std::move(message)}; }
  static PlanetaryStatus Refuse(int code, std::string message) { return {true, code, std::move(message), true}; }
  // A failure of a file call ends with its code and reason; success goes on.
  static PlanetaryStatus Of(const Status& st) { return st ? Ok() : End(st.code, st.reason); }
};

// What a planetary step has to tell the sysop (each line goes to the screen and to
// ERRORS.LOG), and whether it has to stop the run.
struct PlanetaryReport {
  std::vector<std::string> Problems;
  PlanetaryStatus Outcome;
};

inline constexpr std::string_view kInvalidNodeList = "INVALID NODELIST!  CTS will not function properly!";

// "net/node" of a kingdom.
std::string FormatAddress(const Kingdom& k);

// Text from another board with every control byte (and the line-break byte
// of stored texts) made harmless, cut to `limit` characters. The node list
// comes from kingdom 1 and every packet from another board: their texts are
// made harmless as they are read, so no screen, report or news line gets a
// control byte from them.
std::string CleanText(std::string_view text, size_t limit = 255);
// The same, in place, for the bytes of a stored text.
void CleanTextBytes(std::span<uint8_t> text);

// Reads a node list; false when an entry's number line is not a number.
bool ParseNodeList(std::string_view text, KingdomTable& out);

// Decides this board's kingdom from the node list and PLANDATA.BBS (nothing
// when the file is missing). Returns the planetary-play switch, or a stop for
// a game number that is not a number.
struct PlanDataOutcome {
  uint8_t PlanetaryPlay = 0;
  PlanetaryStatus Outcome;
};
PlanDataOutcome DecideOwnKingdom(const std::optional<std::string>& plandata, PlanetaryState& state);

// Reads CTNODES.DAT and PLANDATA.BBS of the game directory into g.planet and
// sets g.rec.Data.PlanetaryPlay; a stop for a malformed node list.
PlanetaryStatus LoadPlanetaryConfig(Game& g);

// Planetary play is in force: the switch is set and the own kingdom known.
bool PlanetaryActive(const Game& g);

// The text lines of a DOS text file: CR LF or LF ends, a Ctrl-Z ends the text.
std::vector<std::string> TextLines(std::string_view text);

}  // namespace cts
