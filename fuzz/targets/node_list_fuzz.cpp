// The node list CTNODES.DAT and this board's PLANDATA.BBS (the input: the
// node list, then a NUL and PLANDATA.BBS when there is one). Every kingdom
// kept has its number's slot and its fields within their widths; the same
// bytes read twice give the same result; a list that is accepted, written
// out again entry by entry, is accepted again with the same kingdoms; and
// the board's own kingdom, when one is decided, is a listed one.
#include "fuzz/fuzz_target.h"
#include "base/text.h"
#include "game/planetary/planet_config.h"

namespace {

using cts::Kingdom;
using cts::KingdomTable;

bool Same(const Kingdom& a, const Kingdom& b) {
  return a.Listed == b.Listed && a.Net == b.Net && a.Node == b.Node && a.Name == b.Name &&
         a.City == b.City && a.Region == b.Region && a.Country == b.Country;
}

bool Same(const KingdomTable& a, const KingdomTable& b) {
  for (int k = 1; k <= cts::kKingdomCount; ++k)
    if (!Same(a[k], b[k])) return false;
  return true;
}

bool Same(const cts::PlanetarySettings& a, const cts::PlanetarySettings& b) {
  return a.OwnKingdom == b.OwnKingdom && a.Inbound == b.Inbound && a.Netmail == b.Netmail &&
         a.GameNumber == b.GameNumber && a.FlowOutbound == b.FlowOutbound;
}

// The kingdoms as a node list of our own.
std::string Written(const KingdomTable& t) {
  std::string out;
  for (int k = 1; k <= cts::kKingdomCount; ++k) {
    if (!t[k].Listed) continue;
    out += cts::IntToText(k) + "\r\n" + t[k].Name + "\r\n" + cts::FormatAddress(t[k]) + "\r\n" +
           t[k].City + "\r\n" + t[k].Region + "\r\n" + t[k].Country + "\r\n-----\r\n";
  }
  return out;
}

// No byte a line of the file cannot hold (the lines are split at LF, and the
// text ends at Ctrl-Z).
bool OneLine(const std::string& s) {
  return s.find('\n') == std::string::npos && s.find('\x1A') == std::string::npos;
}

}  // namespace

CTS_FUZZ_TARGET(node_list) {
  const std::string_view all = cts::fuzz::AsText(data);
  const size_t nul = all.find('\0');
  const std::string_view nodes = all.substr(0, nul);
  std::optional<std::string> plandata;
  if (nul != std::string_view::npos) plandata = std::string(all.substr(nul + 1));

  KingdomTable table, twice;
  const bool accepted = cts::ParseNodeList(nodes, table);
  FUZZ_CHECK(cts::ParseNodeList(nodes, twice) == accepted);
  FUZZ_CHECK(Same(table, twice));
  if (!accepted) return;

  for (int k = 1; k <= cts::kKingdomCount; ++k) {
    const Kingdom& e = table[k];
    if (!e.Listed) {
      FUZZ_CHECK(Same(e, Kingdom{}));
      continue;
    }
    FUZZ_CHECK(e.Name.size() <= 30 && e.City.size() <= 20 && e.Region.size() <= 2 &&
               e.Country.size() <= 20);
    FUZZ_CHECK(OneLine(e.Name) && OneLine(e.City) && OneLine(e.Region) && OneLine(e.Country));
  }

  KingdomTable again;
  FUZZ_CHECK(cts::ParseNodeList(Written(table), again));
  FUZZ_CHECK(Same(table, again));

  cts::PlanetaryState state, state2;
  state.Kingdoms = table;
  state2.Kingdoms = table;
  const cts::PlanDataOutcome out = cts::DecideOwnKingdom(plandata, state);
  const cts::PlanDataOutcome out2 = cts::DecideOwnKingdom(plandata, state2);
  FUZZ_CHECK(out.PlanetaryPlay == out2.PlanetaryPlay && out.Outcome.ok() == out2.Outcome.ok() && out.Outcome.ExitCode == out2.Outcome.ExitCode);
  FUZZ_CHECK(Same(state.Settings, state2.Settings));
  if (!out.Outcome) {
    FUZZ_CHECK(!out.Outcome.Message.empty() && out.PlanetaryPlay == 0);
    return;
  }
  const cts::PlanetarySettings& s = state.Settings;
  FUZZ_CHECK(s.GameNumber >= 0 && s.GameNumber <= 999);
  FUZZ_CHECK(s.Inbound.size() <= 255 && s.Netmail.size() <= 255 && s.FlowOutbound.size() <= 255);
  FUZZ_CHECK(!plandata || (OneLine(s.Inbound) && OneLine(s.Netmail) && OneLine(s.FlowOutbound)));
  FUZZ_CHECK((out.PlanetaryPlay != 0) == (s.OwnKingdom != 0));
  if (s.OwnKingdom != 0) {
    FUZZ_CHECK(s.OwnKingdom >= 1 && s.OwnKingdom <= cts::kKingdomCount);
    FUZZ_CHECK(table[s.OwnKingdom].Listed);
  }
}
