/*
 * Builds the sysop's status screen as a list of text lines and writes them to the door.
 * StatusLines makes the heading and then lets one helper per topic append to the same vector, so
 * the order of the calls is the order on the screen. A helper reads its own file, log or directory
 * afresh and carries on when that is absent, so one lost source does not hide the others. The
 * command dispatch runs this job before LoadGameFiles, so the code works from g.planet, g.Today
 * and the files and must not count on g.rec.
 */
#include "game/session/status.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "base/doorfile.h"
#include "base/file.h"
#include "base/text.h"
#include "game/files/node_lock.h"
#include "game/files/game_files.h"
#include "game/planetary/mail.h"
#include "game/planetary/packet_format.h"
#include "game/planetary/packet_inbound.h"
#include "game/planetary/packet_outbound.h"
#include "game/planetary/planet_config.h"
#include "game/planetary/planet_file.h"
#include "game/records/game_clock.h"

namespace cts {

namespace fs = std::filesystem;

namespace {

constexpr size_t kWidth = 79;

// Control bytes go first and the cut comes second, so removed bytes use up none of the 79 columns.
std::string Cut(std::string_view s) { return WithoutControlBytes(s).substr(0, kWidth); }

// Adds "label  item item ..." lines, as many items on a line as fit.
void Wrapped(std::vector<std::string>& out, const std::string& label, const std::vector<std::string>& items,
             size_t max_lines = 2) {
  std::string line = label;
  size_t lines = 0;
  for (const std::string& item : items) {
    // The 2 is for the blanks put before an item. With a 9-character label and 10-character items
    // a line has grown to 69 after five items; the sixth would make 81, so it starts a new line.
    // The second test keeps an overlong first item from pushing out a line with the bare label.
    if (line.size() + item.size() + 2 > kWidth && line.size() > label.size()) {
      // With max_lines 2 the first overflow moves on to a second line; the second overflow ends
      // that line with dots and drops the items that are left.
      if (++lines == max_lines) {
        out.push_back(line + " ...");
        return;
      }
      out.push_back(line);
      line = std::string(label.size(), ' ');
    }
    line += "  " + item;
  }
  // Without items the label comes out alone, which is how PutAside shows a count of 0 files.
  out.push_back(Cut(line));
}

// Days to whole minutes, rounded down: 0.26 days are 374.4 minutes and give "374 min". A time
// ahead of the clock gives 0, not a negative age.
std::string Minutes(double days) {
  return IntToText(std::max<int64_t>(0, static_cast<int64_t>(std::floor(days * 1440.0)))) + " min";
}

void Holder(Game& g, std::vector<std::string>& out) {
  std::string text;
  if (ReadWholeFile(g.File(kNodeLockName), text) != ReadStatus::Ok) {
    out.push_back("Held by    nobody (no INUSE.FLG)");
    return;
  }
  TextFileReader in(text);
  // The flag's time is a day number like g.Today, so their difference is the age in days. The two
  // lines read and dropped below lie between that number and the line shown as the holder.
  const TextNumber<double> since = in.ReadReal();
  in.ReadLine();
  in.ReadLine();
  const std::string who = in.ReadLine();
  std::string line;
  // The unreadable time is tested first because the other branches calculate with it. A flag whose
  // age has reached kNodeLockHoldDays counts as nobody's, although the file is still there.
  if (!since.ok())
    line = "Held by    ? INUSE.FLG does not begin with a time";
  else if (g.Today - since.value >= kNodeLockHoldDays)
    line = "Held by    nobody: INUSE.FLG of " + who + " is " + Minutes(g.Today - since.value) + " old";
  else
    line = "Held by    " + who + ", for " + Minutes(g.Today - since.value) + " (INUSE.FLG)";
  out.push_back(Cut(line));
  // Whatever else the flag says (the node that holds it, the process that
  // wrote it).
  for (int n = 0; n < 3 && !in.AtEnd(); ++n) {
    // Blank lines are not shown but still use up one of the three reads.
    const std::string more = in.ReadLine();
    if (TrimBlanks(more).empty()) continue;
    const std::optional<NodeLockWriter> writer = ParseNodeLockWriter(more);
    if (!writer) {
      out.push_back(Cut("           " + more));
    } else if (!NodeLockWriterHere(*writer)) {
      // The machine is tested before NodeLockWriterGone: a process number says nothing about a
      // process on another machine.
      out.push_back(Cut("           process " + std::to_string(writer->Pid) + " of another machine"));
    } else {
      out.push_back(Cut("           process " + std::to_string(writer->Pid) +
                        (NodeLockWriterGone(*writer) ? " of this machine, ended: the next caller or job takes it over"
                                                     : " of this machine, running")));
    }
  }
}

void Queued(Game& g, std::vector<std::string>& out) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(g.File("CTS.LOC"), bytes) != ReadStatus::Ok) {
    out.push_back("Queued     nothing (no CTS.LOC)");
    return;
  }
  const PacketScan scan = ScanPackets(bytes);
  // The nested maps count and sort in one go, by kingdom and then by type. Two packets of one type
  // and one of another for kingdom 3 become a single item: "k3:", then each count followed by its
  // type.
  std::map<int, std::map<std::string, int>> per;
  for (const PacketEntry& e : scan.Entries) per[e.Destination][e.Type] += 1;
  std::vector<std::string> items;
  for (const auto& [k, types] : per) {
    std::string item = "k" + IntToText(k) + ":";
    for (const auto& [type, n] : types) item += " " + IntToText(n) + " " + type;
    items.push_back(item);
  }
  if (scan.Damaged) items.push_back("DAMAGED: " + scan.Reason);
  // The label is two blanks shorter than in the line for a missing file, because Wrapped puts two
  // before every item.
  Wrapped(out, "Queued   ", items.empty() ? std::vector<std::string>{"CTS.LOC is empty"} : items);
}

void Traffic(Game& g, std::vector<std::string>& out) {
  const std::vector<SentLine> sent = ReadSentLog(g);
  if (sent.empty()) out.push_back("Sent last  nothing yet (CTSSENT.LOG)");
  // Starts at the third line from the end: of 5 entries it shows indexes 2, 3 and 4. The test
  // comes before the subtraction because size_t would wrap round below zero.
  for (size_t i = sent.size() > 3 ? sent.size() - 3 : 0; i < sent.size(); ++i) {
    const SentLine& l = sent[i];
    std::error_code ec;
    const bool waits = fs::exists(l.Path, ec);
    std::string path = l.Path;
    // The game directory gets exactly one closing slash before the comparison, so a neighbour
    // whose name merely begins the same way is not taken for it.
    std::string game = MailPath(g.dir);
    while (!game.empty() && game.back() == '/') game.pop_back();
    game += "/";
    if (path.compare(0, game.size(), game) == 0) path.erase(0, game.size());
    // Keeps the last 37 characters after three dots, 40 in all, since the file name stands at the
    // end.
    if (path.size() > 40) path = "..." + path.substr(path.size() - 37);
    // A file in the spool still waits for the mail software.
    out.push_back(Cut("Sent       " + l.Date + " " + l.Time + " to k" + IntToText(l.Kingdom) + " " + path +
                      (waits ? " waits" : " gone")));
  }
  const std::vector<TakenLine> taken = ReadTakenLog(g);
  if (taken.empty()) out.push_back("Taken last nothing yet (CTSTAKEN.LOG)");
  for (size_t i = taken.size() > 3 ? taken.size() - 3 : 0; i < taken.size(); ++i) {
    const TakenLine& l = taken[i];
    out.push_back(Cut("Taken      " + l.Date + " " + l.Time + " " + l.Name + " (" + std::to_string(l.Size) + " bytes)"));
  }
}

void Recons(Game& g, std::vector<std::string>& out) {
  std::vector<uint8_t> bytes;
  if (!ReadPlanetFile(g, bytes)) {
    out.push_back("Recons     PLANET.CTS missing (run CTS P_SETUP)");
    return;
  }
  std::vector<std::string> items;
  for (int k = 1; k <= kKingdomCount; ++k) {
    if (k == g.planet.Settings.OwnKingdom || !g.planet.Kingdoms[k].Listed) continue;
    PlanetRecord r;
    // A record that cannot be taken from the image ends the list; the kingdoms gathered so far are
    // still shown.
    if (!PlanetOfImage(bytes, k, r)) break;
    // Tested before the age is worked out, so that an all-zero date never reaches DayNumber.
    if (r.HaveRecon == 0 || r.Taken == DateTime7{}) {
      items.push_back("k" + IntToText(k) + " never");
      continue;
    }
    // Counts changes of date, not spans of 24 hours: taken at 99.99 and seen at 100.01 gives 100 -
    // 99, so "1d". A date in the future shows as "today".
    const int64_t days = static_cast<int64_t>(std::trunc(g.Today) - std::trunc(DayNumber(r.Taken)));
    items.push_back("k" + IntToText(k) + " " + (days <= 0 ? std::string("today") : IntToText(days) + "d"));
  }
  Wrapped(out, "Recons   ", items.empty() ? std::vector<std::string>{"no other kingdom listed"} : items);
}

void PutAside(Game& g, std::vector<std::string>& out) {
  const std::string& inbound = g.planet.Settings.Inbound;
  if (inbound.empty()) return;
  const fs::path dir = QuarantineDir(inbound);
  std::vector<std::pair<fs::file_time_type, std::string>> files;
  std::error_code ec;
  // The error-code forms do not throw: a missing directory leaves the list empty, and an error on
  // the way ends the loop with what was found.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    files.push_back({it->last_write_time(e), it->path().filename().string()});
  }
  // Sorts by time, then by name, so the newest come last. A file whose time cannot be read gets
  // the smallest time and sorts first, but is still counted.
  std::sort(files.begin(), files.end());
  std::vector<std::string> items;
  for (size_t i = files.size() > 4 ? files.size() - 4 : 0; i < files.size(); ++i) items.push_back(files[i].second);
  const std::string label = "CTSBAD     " + IntToText(static_cast<int64_t>(files.size())) + " file" +
                            (files.size() == 1 ? "" : "s") + (files.empty() ? "" : ", last:");
  Wrapped(out, label, items, 1);
}

void LastErrors(Game& g, std::vector<std::string>& out) {
  std::string text;
  if (ReadWholeFile(g.File("ERRORS.LOG"), text) != ReadStatus::Ok) {
    out.push_back("ERRORS.LOG none");
    return;
  }
  const std::vector<std::string> lines = TextLines(text);
  std::vector<std::string> shown;
  // Walks back from the end past blank lines and inserts at the front, which restores the log's
  // order. The total in the heading does count blank lines.
  for (auto it = lines.rbegin(); it != lines.rend() && shown.size() < 5; ++it)
    if (!TrimBlanks(*it).empty()) shown.insert(shown.begin(), *it);
  out.push_back("ERRORS.LOG last " + IntToText(static_cast<int64_t>(shown.size())) + " of " +
                IntToText(static_cast<int64_t>(lines.size())) + " lines:");
  for (const std::string& l : shown) out.push_back(Cut("  " + l));
}

}  // namespace

std::vector<std::string> StatusLines(Game& g) {
  std::vector<std::string> out;
  const DateTime7 now = ReadClock(g.GetClock());
  const PlanetarySettings& s = g.planet.Settings;
  std::string head = "CTS STATUS " + IsoDate(now) + " " + ClockTime(now);
  // Kingdom numbers start at 1; the test also guards the index into Kingdoms and, further down,
  // the call of Recons.
  if (s.OwnKingdom > 0) {
    char game[8];
    std::snprintf(game, sizeof game, "%03d", s.GameNumber);
    head += "  kingdom " + IntToText(s.OwnKingdom) + " " + g.planet.Kingdoms[s.OwnKingdom].Name + ", game " + game +
            (s.FlowOutbound.empty() ? ", by netmail" : ", mailer's outbound");
  } else {
    head += "  no planetary play";
  }
  out.push_back(Cut(head));
  Holder(g, out);
  Queued(g, out);
  Traffic(g, out);
  if (s.OwnKingdom > 0) Recons(g, out);
  PutAside(g, out);
  LastErrors(g, out);
  return out;
}

void RunStatus(Game& g) {
  for (const std::string& line : StatusLines(g)) g.door.WriteLine(line);
}

}  // namespace cts
