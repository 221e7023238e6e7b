#include "game/planetary/packet_outbound.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <set>
#include <system_error>

#include "game/context.h"
#include "game/records/codec.h"
#include "game/records/game_clock.h"
#include "base/file.h"
#include "base/text.h"
#include "game/planetary/mail.h"
#include "game/planetary/packet_queue.h"
#include "game/planetary/planet_file.h"

namespace cts {

namespace fs = std::filesystem;

std::vector<SentLine> ReadSentLog(const Game& g) {
  std::vector<SentLine> out;
  for (const std::string& line : LogFileLines(g.File(kSentLogFile))) {
    const std::vector<std::string> w = LogWords(line);
    if (w.size() < 5) continue;
    SentLine l;
    l.Date = w[0];
    l.Time = w[1];
    int32_t k = 0;
    if (!TextToInt(w[2], k)) continue;
    l.Kingdom = k;
    l.FileTime = std::atoll(w[3].c_str());
    // The path is the rest of the line (it may hold blanks).
    l.Path = line.substr(line.find(w[4], line.find(w[3]) + w[3].size()));
    out.push_back(std::move(l));
  }
  return out;
}

namespace {

PlanetaryReport SplitQueue(Game& g) {
  PlanetaryReport report;
  // What a killed run, or a busy mailer, left half handed over goes first.
  report.Problems = CompleteLeftHandOvers(g);
  TidySpool(g);
  const fs::path outbound = g.File("OUTBOUND");
  std::error_code ec;
  fs::create_directory(outbound, ec);
  if (ec && !fs::is_directory(outbound)) {
    report.Outcome = PlanetaryStatus::End(kErrPathNotFound, outbound.string() + " could not be made: " + ec.message());
    return report;
  }
  Result<std::vector<uint8_t>> read = ReadFileBytes(g.File(kQueueFile));
  if (!read) {
    // Nothing queued, nothing touched.
    if (!IsNotThere(read.status())) report.Outcome = PlanetaryStatus::Of(read.status().Within("CTS.LOC could not be read"));
    return report;
  }
  const std::vector<uint8_t> queue = std::move(*read);
  const PacketScan scan = ScanPackets(queue);
  if (scan.Damaged) {
    report.Outcome = PlanetaryStatus::End(kErrDiskRead, "CTS.LOC is damaged: " + scan.Reason);
    return report;
  }
  // What is queued stays in CTS.LOC until the file that carries it is
  // committed: a file that cannot be announced (a path too long for a
  // netmail subject, a kingdom not in the node list) is made again, with
  // whatever is queued by then, by the next run.
  std::vector<PacketEntry> waiting;
  std::set<int> destinations;
  for (const PacketEntry& e : scan.Entries) {
    if (!IsKingdomNumber(e.Destination)) {
      report.Problems.push_back("A queued " + e.Type + " for kingdom " + IntToText(e.Destination) +
                                " (not 1 to 50) cannot be sent and is dropped from CTS.LOC");
      continue;
    }
    destinations.insert(e.Destination);
    waiting.push_back(e);
  }
  auto queue_bytes = [&] {
    std::vector<uint8_t> bytes;
    for (const PacketEntry& e : waiting) {
      const auto encoded = EncodePacketEntry(e);
      bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return bytes;
  };
  auto keep_for_next_run = [&](int k, const std::string& refusal) {
    report.Problems.push_back(refusal + " (what is queued for kingdom " + IntToText(k) +
                              " stays in CTS.LOC for the next run)");
  };

  const DateTime7 now = ReadClock(g.GetClock());
  const int16_t own = g.planet.Settings.OwnKingdom;
  const int game = g.planet.Settings.GameNumber;
  PacketEntry recon;
  recon.Type = "RECON_UPDATE";
  recon.Body = EncodeRecord(OwnPlanetRecord(g.rec, own, now));
  const bool by_netmail = g.planet.Settings.FlowOutbound.empty();
  // Every file handed over lies in a spool folder of its own and is never
  // changed again. Its packet file, what announces it to the mail software
  // (a scratch message, a note for the flow line), the line in CTSSENT.LOG
  // and what stays queued reach the disk as one commit; the announcement's
  // last step (the rename to n.msg, the flow line) comes after it and hands
  // nothing over twice when it is done again after a kill.
  std::vector<SentLine> sent_log = ReadSentLog(g);
  // One time for the run's files (each goes to another kingdom).
  const FileTimeWindow window = OwnWindow(g);
  const int64_t file_time = ChooseFileTime(window, UnixSeconds(now), sent_log.empty() ? 0 : sent_log.back().FileTime);
  FileCommit commit;
  std::vector<fs::path> announcements;
  std::vector<fs::path> folders;  // made for this commit
  auto forget_folders = [&] {
    std::error_code e;
    for (const fs::path& f : folders) fs::remove_all(f, e);
  };
  for (int k : destinations) {
    const std::string name = PacketFileName(game, k, now.DayOfWeek);
    if (by_netmail) {
      // The tosser copies an attached file under its name into one folder
      // of its own before it is sent, so a second file of the same name
      // would replace the first's copy there if that one still waits: a
      // kingdom gets one file of a name a day, the rest waits for the next.
      const bool handed_today = std::any_of(sent_log.begin(), sent_log.end(), [&](const SentLine& l) {
        return l.Kingdom == k && l.Date == IsoDate(now) && fs::path(l.Path).filename() == name;
      });
      if (handed_today) {
        g.door.WriteLine("Kingdom " + IntToText(k) + " had its file " + name +
                         " today; what is queued for it waits for tomorrow's run.");
        continue;
      }
    }
    const fs::path folder = NewSpoolFolder(g);
    if (folder.empty()) {
      keep_for_next_run(k, "No folder could be made in " + SpoolDir(g).string());
      continue;
    }
    folders.push_back(folder);
    const fs::path file = folder / name;
    HandOver h = PrepareHandOver(g, file, k, file_time);
    if (!h.Refusal.empty()) {
      keep_for_next_run(k, h.Refusal);
      continue;
    }
    recon.Destination = static_cast<int16_t>(k);
    std::vector<uint8_t> bytes = EncodePacketEntry(recon);
    for (const PacketEntry& e : waiting) {
      if (e.Destination != k) continue;
      const auto encoded = EncodePacketEntry(e);
      bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    commit.Put(fs::relative(file, g.dir).string(), std::move(bytes));
    commit.Put(h.Announcement.string(), std::move(h.Bytes));
    announcements.push_back(h.Announcement);
    sent_log.push_back({IsoDate(now), ClockTime(now), k, file_time, MailPath(file)});
    // Handed over in this commit: its entries leave the queue with it.
    std::erase_if(waiting, [k](const PacketEntry& e) { return e.Destination == k; });
  }
  if (announcements.empty()) forget_folders();
  if (announcements.empty() && waiting.size() == scan.Entries.size()) return report;
  if (!announcements.empty()) {
    std::string text;
    const size_t skip = sent_log.size() > kSentLogLines ? sent_log.size() - kSentLogLines : 0;
    for (size_t i = skip; i < sent_log.size(); ++i) {
      const SentLine& l = sent_log[i];
      text += l.Date + " " + l.Time + " " + IntToText(l.Kingdom) + " " + std::to_string(l.FileTime) + " " + l.Path + "\n";
    }
    commit.Put(std::string(kSentLogFile), std::vector<uint8_t>(text.begin(), text.end()));
  }
  if (waiting.empty())
    commit.Remove(g.File(kQueueFile), queue);
  else
    commit.Put(std::string(kQueueFile), queue_bytes());
  report.Outcome = CommitWhileHolding(g, commit);
  if (!report.Outcome) return report;
  for (const fs::path& a : announcements) {
    const SendOutcome o = CompleteHandOver(g, a);
    if (!o.Sent) report.Problems.push_back(o.Refusal + " (the file waits in " + a.parent_path().string() + " for the next run)");
  }
  TidySpool(g);
  return report;
}

}  // namespace

PlanetaryReport SplitOutbound(Game& g) {
  PlanetaryReport report = SplitQueue(g);
  if (!report.Outcome || !g.planet.Settings.FlowOutbound.empty() || !MessagesWaitForTosser(g)) return report;
  // The tosser that runs next stamps its copies of our files in our window.
  const WallTime t = g.GetClock().Now();
  const DateTime7 at{static_cast<int16_t>(t.Year),      static_cast<int16_t>(t.Month),
                     static_cast<int16_t>(t.Day),       static_cast<int16_t>(t.DayOfWeek),
                     static_cast<int16_t>(t.Hour),      static_cast<int16_t>(t.Minute),
                     static_cast<int16_t>(t.Second)};
  const int64_t now_ms = UnixSeconds(at) * 1000 + t.Hundredths * 10;
  if (const int64_t wait = WaitForWindowMs(OwnWindow(g), now_ms); wait > 0) {
    g.door.WriteLine("Waiting " + IntToText((wait + 999) / 1000) + " s for this kingdom's second of the mail.");
    g.GetClock().SleepMs(static_cast<int>(wait));
  }
  return report;
}

uint32_t DosFileTime(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return 0;
  std::tm t{};
  const time_t secs = st.st_mtime;
  if (!::localtime_r(&secs, &t) || t.tm_year < 80) return 0;
  return (static_cast<uint32_t>(t.tm_year - 80) << 25) | (static_cast<uint32_t>(t.tm_mon + 1) << 21) |
         (static_cast<uint32_t>(t.tm_mday) << 16) | (static_cast<uint32_t>(t.tm_hour) << 11) |
         (static_cast<uint32_t>(t.tm_min) << 5) | static_cast<uint32_t>(t.tm_sec / 2);
}

PlanetaryReport DistributeNodeList(Game& g) {
  PlanetaryReport report;
  const int own = g.planet.Settings.OwnKingdom;
  if (own != 1) return report;
  const fs::path list = g.File("CTNODES.DAT");
  const uint32_t time = DosFileTime(list);
  if (time == 0 || time <= static_cast<uint32_t>(g.rec.Data.NodeListTime)) return report;
  for (int k = 1; k <= kKingdomCount; ++k) {
    if (k == own || !g.planet.Kingdoms[k].Listed) continue;
    SendOutcome sent = SendFileToKingdom(g, list, k);
    if (!sent.Sent) report.Problems.push_back(sent.Refusal + " (the node list is sent again by the next run)");
  }
  // A refused send is made again: every kingdom then gets the list once more,
  // which changes nothing where it had arrived.
  if (report.Problems.empty()) g.rec.Data.NodeListTime = static_cast<int32_t>(time);
  return report;
}

}  // namespace cts
