/*
 * Hands packet files for other kingdoms to the mail software, as a netmail message with the file's
 * path in its subject or, when FlowOutbound is set, as a line in a flow file. PrepareHandOver only
 * builds an announcement, for its caller to store; CompleteHandOver then renames it to a numbered
 * message or carries out the note it holds. CompleteLeftHandOvers repeats that step for
 * announcements an earlier run left, and TidySpool clears spool folders no longer needed. Paths
 * are compared as text throughout, so they must all have the form MailPath gives them.
 */
#include "game/planetary/mail.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <system_error>

#include "game/context.h"
#include "game/planetary/planet_config.h"
#include "game/records/codec.h"
#include "base/file.h"
#include "game/files/game_files.h"
#include "base/text.h"

namespace cts {

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string TwoDigits(int n) {
  char buf[8];
  // The arithmetic keeps any number to two digits without a sign: 2024 gives 24 and -5 gives 95.
  std::snprintf(buf, sizeof buf, "%02d", ((n % 100) + 100) % 100);
  return buf;
}

// The kingdom's address, when it is listed and fits `limit`.
bool AddressOf(const Game& g, int kingdom, int32_t limit, int32_t& net, int32_t& node,
               std::string& why) {
  // The number is checked before it indexes Kingdoms. On a refusal net and node are left as they
  // were, and why says what is wrong.
  if (kingdom < 1 || kingdom > kKingdomCount || !g.planet.Kingdoms[kingdom].Listed) {
    why = "kingdom " + IntToText(kingdom) + " is not in CTNODES.DAT";
    return false;
  }
  const Kingdom& k = g.planet.Kingdoms[kingdom];
  if (k.Net < 0 || k.Net > limit || k.Node < 0 || k.Node > limit) {
    why = "the address " + FormatAddress(k) + " of kingdom " + IntToText(kingdom) +
          " in CTNODES.DAT is out of range (0 to " + IntToText(limit) + ")";
    return false;
  }
  net = k.Net;
  node = k.Node;
  return true;
}

SendOutcome Refused(std::string why) {
  SendOutcome o;
  o.Refusal = std::move(why);
  return o;
}

std::string Hex4(int32_t v) {
  char buf[8];
  // Four digits with leading zeros give flow file names of a fixed length: 100 becomes 0064.
  std::snprintf(buf, sizeof buf, "%04x", static_cast<unsigned>(v) & 0xFFFFu);
  return buf;
}

}  // namespace

std::string NetmailDateText(const DateTime7& t) {
  // A month outside 1 to 12 is written as Jan, so the table is never read out of bounds. The whole
  // text is 19 characters long, which leaves one of the 20 bytes in the header for a zero.
  const int m = (t.Month >= 1 && t.Month <= 12) ? t.Month - 1 : 0;
  return TwoDigits(t.Day) + " " + kMonths[static_cast<size_t>(m)] + " " + TwoDigits(t.Year) + "  " +
         TwoDigits(t.Hour) + ":" + TwoDigits(t.Minute) + ":" + TwoDigits(t.Second);
}

std::vector<uint8_t> EncodeNetmail(const NetmailHeader& h) {
  ByteWriter w;
  EncodeRecord(h, w);
  w.U8('\r');
  w.U8('\n');
  return w.Take();
}

int NextMessageNumber(const fs::path& dir) {
  // Starting at 1 means that an empty or unreadable directory gives 2, and number 1 is never
  // handed out. With 2.msg and 17.MSG present the answer is 18. Nothing is reserved, so another
  // program may take the number first.
  int32_t highest = 1;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const size_t dot = name.find('.');
    // The ending is taken from the first dot, so a scratch name such as 5.msg.tmp does not count
    // as a message.
    if (dot == std::string::npos || UpperText(name.substr(dot)) != ".MSG") continue;
    int32_t n = 0;
    if (!TextToInt(name.substr(0, dot), n)) n = 0;
    if (n > highest) highest = n;
  }
  return highest + 1;
}

std::string MailPath(const fs::path& file) {
  // Dots are resolved in the text alone, without following links, so the same file reached by the
  // same route gives the same string each time.
  return fs::absolute(file).lexically_normal().string();
}

NetmailMessage ComposeNetmail(Game& g, const fs::path& file, int kingdom, int number) {
  NetmailMessage m;
  const std::string path = MailPath(file);
  // A path cut to fit the subject would name another file, so a long one is refused.
  if (path.size() > kSubjectLength) {
    m.Refusal = "The path " + path + " is longer than the " + IntToText(kSubjectLength) +
                " characters a netmail subject holds; move the game to a directory with a "
                "shorter path, or name the mailer's outbound on line 7 of PLANDATA.BBS";
    return m;
  }
  if (HasControlBytes(path)) {
    m.Refusal = "The path " + path + " holds control characters";
    return m;
  }
  const std::string& dir = g.planet.Settings.Netmail;
  if (dir.empty()) {
    m.Refusal = "PLANDATA.BBS names no netmail directory (line 5)";
    return m;
  }
  // The message goes into a journalled commit: a directory that is not
  // there would stop every later run at the same place, so it is refused
  // here and what it was to announce waits for the next run.
  if (std::error_code ec; !fs::is_directory(dir, ec)) {
    m.Refusal = "The netmail message for " + path + " could not be written: " + dir +
                " (line 5 of PLANDATA.BBS) is not a directory";
    return m;
  }
  int32_t onet = 0, onode = 0, dnet = 0, dnode = 0;
  std::string why;
  // Netmail addresses are held to 32767 here, while AppendToFlowFile allows 65535, the most its
  // four hex digits can show.
  if (!AddressOf(g, g.planet.Settings.OwnKingdom, 32767, onet, onode, why) ||
      !AddressOf(g, kingdom, 32767, dnet, dnode, why)) {
    m.Refusal = "No netmail for " + path + ": " + why;
    return m;
  }

  NetmailHeader h;
  h.FromName = ZeroPadded<36>("CTS System");
  h.ToName = ZeroPadded<36>("CTS System");
  h.Subject = ZeroPadded<72>(path);
  h.DateTime = ZeroPadded<20>(NetmailDateText(ReadClock(g.GetClock())));
  h.OrigNet = static_cast<uint16_t>(onet);
  h.OrigNode = static_cast<uint16_t>(onode);
  h.DestNet = static_cast<uint16_t>(dnet);
  h.DestNode = static_cast<uint16_t>(dnode);
  h.Attribute = kFileAttachAttributes;
  // PrepareHandOver passes number 0 and uses only the bytes; the path matters to SendFileByNetmail
  // alone.
  m.Path = fs::path(dir) / (IntToText(number) + ".msg");
  m.Bytes = EncodeNetmail(h);
  return m;
}

SendOutcome SendFileByNetmail(Game& g, const fs::path& file, int kingdom) {
  const NetmailMessage m = ComposeNetmail(g, file, kingdom, NextMessageNumber(g.planet.Settings.Netmail));
  if (!m.Refusal.empty()) return Refused(m.Refusal);
  if (Status st = ReplaceFile(m.Path, m.Bytes, g.faults); !st)
    return Refused("The netmail message " + m.Path.string() + " could not be written: " + st.reason);
  SendOutcome o;
  o.Sent = true;
  o.Written = m.Path;
  return o;
}

bool RenameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two errors mean that this kind of rename is not supported. Any other, such as EEXIST for
  // a name already taken, is left in errno for CompleteHandOver to judge. The link below also
  // fails on a taken name, so no existing message is overwritten.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that kind of rename: a second name, then the old one goes.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

namespace {

// The name of the program with that process id, or empty.
std::string ProgramOf(long pid) {
  std::string name;
  if (ReadWholeFile("/proc/" + std::to_string(pid) + "/comm", name) != ReadStatus::Ok) return {};
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  // A program can choose this name itself, and it ends up in an error log line, so control bytes
  // are removed.
  return WithoutControlBytes(name);
}

// The process id a busy flag holds, or 0.
long FlagPid(const fs::path& busy) {
  std::string text;
  if (ReadWholeFile(busy, text) != ReadStatus::Ok) return 0;
  const std::string_view t = TrimBlanks(text);
  long pid = 0;
  // Only the digits at the start count: "1234 mailer" gives 1234 and "mailer" gives 0. The limit
  // below stops a long row of digits before it overflows.
  for (char c : t) {
    if (c < '0' || c > '9') break;
    pid = pid * 10 + (c - '0');
    if (pid > 99999999) return 0;
  }
  return pid;
}

int64_t ModifiedAt(const fs::path& path) {
  // A path that cannot be examined gives -1, which CheckBusyFlag takes as no time known.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : -1;
}

}  // namespace

BusyFlagCheck CheckBusyFlag(Game& g, const fs::path& busy) {
  (void)g;
  BusyFlagCheck c;
  const long pid = FlagPid(busy);
  // The flag's age is measured against a file made now in the same
  // directory, so both times come from the same source.
  const fs::path probe = fs::path(busy).concat(".cts" + std::to_string(::getpid()));
  int64_t now = -1;
  // If this file cannot be made, now stays at -1 and the flag's age is not judged; then only a
  // vanished process frees it.
  if (int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); fd >= 0) {
    ::close(fd);
    now = ModifiedAt(probe);
    ::unlink(probe.c_str());
  }
  const int64_t made = ModifiedAt(busy);
  if (made < 0) return c;  // gone meanwhile
  // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone proves that it is
  // gone; a refusal for lack of permission means that it still runs under another user.
  const bool gone = pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
  const bool old = now >= 0 && now - made > kStaleBusyFlagSeconds;
  const std::string program = pid > 0 ? ProgramOf(pid) : "";
  c.Holder = pid > 0 ? "process " + std::to_string(pid) + (program.empty() ? "" : " (" + program + ")")
                     : "a program that wrote no process id into it";
  // Either reason is enough. A flag without a process id can be freed by its age only.
  if (!gone && !old) return c;
  // A flag that someone else removed in the meantime counts as removed here too.
  if (::unlink(busy.c_str()) != 0 && errno != ENOENT) return c;
  c.Removed = true;
  c.Line = "The busy flag " + busy.string() + " of " + c.Holder + " was left behind (" +
           (gone ? "that process is gone" : "it is " + std::to_string((now - made) / 60) + " minutes old") +
           ") and was removed";
  return c;
}

SendOutcome AppendToFlowFile(Game& g, const fs::path& file, int kingdom, bool delete_after_sending) {
  const std::string path = MailPath(file);
  if (HasControlBytes(path)) return Refused("The path " + path + " holds control characters");
  int32_t net = 0, node = 0;
  std::string why;
  if (!AddressOf(g, kingdom, 65535, net, node, why)) return Refused("Not sent: " + path + ": " + why);
  // Net 100 and node 5 give the base name 00640005, which the flow file, the busy flag and our own
  // file share.
  const fs::path base = fs::path(g.planet.Settings.FlowOutbound) / (Hex4(net) + Hex4(node));
  const fs::path flow = fs::path(base).concat(".clo");
  const fs::path busy = fs::path(base).concat(".bsy");

  // The mailer holds the busy flag while it is in a session with that
  // address. Ours is made whole with our process id in it: written under a
  // name of its own, then linked to the flag's name (which fails while
  // anyone holds it).
  const fs::path mine = fs::path(base).concat(".b" + std::to_string(::getpid()));
  const std::string pid_text = std::to_string(::getpid()) + "\n";
  if (Status st = ReplaceFile(mine, pid_text, g.faults); !st)
    return Refused("Not sent: " + path + ": the busy flag " + busy.string() + " cannot be made: " + st.reason);
  bool held = false;
  std::string holder;
  // Fifty tries with 200 ms between them wait about ten seconds for the mailer to finish.
  for (int attempt = 0; attempt < 50 && !held; ++attempt) {
    if (::link(mine.c_str(), busy.c_str()) == 0) {
      held = true;
      break;
    }
    // Only a flag that exists is worth waiting for; a missing directory or a lack of permission
    // would fail each time.
    if (errno != EEXIST) break;
    // The holder is examined on every tenth try, about every two seconds. After a left-over flag
    // is removed the next try follows without a pause.
    if (attempt % 10 == 0) {
      BusyFlagCheck c = CheckBusyFlag(g, busy);
      holder = c.Holder;
      if (c.Removed) {
        LogError(g, c.Line);
        continue;
      }
    }
    g.GetClock().SleepMs(200);
  }
  ::unlink(mine.c_str());
  if (!held)
    return Refused("Not sent: " + path + ": the mailer's busy flag " + busy.string() +
                   (holder.empty() ? " cannot be made" : " is held by " + holder) +
                   "; run CTS PLANETARY again when the mailer is done");

  SendOutcome o;
  std::vector<uint8_t> bytes;
  bool listed = false;
  if (ReadWholeFile(flow, bytes) == ReadStatus::Ok) {
    for (std::string line : TextLines(std::string(bytes.begin(), bytes.end()))) {
      // One leading mark is stripped before the comparison, so a line "^/x/a" matches the path
      // "/x/a". This keeps a hand-over that is carried out again from listing its file twice.
      if (!line.empty() && std::string_view("^#~-!@").find(line[0]) != std::string_view::npos)
        line.erase(0, 1);
      if (line == path) listed = true;
    }
  }
  // The reading above and this append both happen while the flag is held, and the flag is given up
  // whether or not the append worked. The "^" asks the mailer to delete the file once it is sent.
  const Status added = listed ? Status::Ok() : AppendToFile(flow, (delete_after_sending ? "^" : "") + path + "\n", g.faults);
  ::unlink(busy.c_str());
  if (!added)
    return Refused("Not sent: " + path + ": the flow file " + flow.string() + " could not be written: " + added.reason);
  o.Sent = true;
  o.Written = flow;
  return o;
}

fs::path SpoolDir(const Game& g) { return g.File("OUTBOUND") / "SPOOL"; }

fs::path NewSpoolFolder(Game& g) {
  std::error_code ec;
  fs::create_directories(SpoolDir(g), ec);
  for (int n = 1; n < 100000; ++n) {
    const fs::path candidate = SpoolDir(g) / IntToText(n);
    // Making the folder is both the test and the claim, so two programs cannot get the same
    // number. Any error but EEXIST ends the search, and the empty path returned tells the caller
    // that it failed.
    if (::mkdir(candidate.c_str(), 0755) == 0) return candidate;
    if (errno != EEXIST) break;
  }
  return {};
}

SendOutcome SendCopyByFlowFile(Game& g, const fs::path& file, int kingdom) {
  const fs::path folder = NewSpoolFolder(g);
  if (folder.empty()) return Refused("Not sent: " + MailPath(file) + ": no folder could be made in " + SpoolDir(g).string());
  // A folder of its own lets the copy keep the file's name without meeting an earlier one. The
  // mailer deletes the copy, so the original stays.
  const fs::path copy = folder / file.filename();
  Result<std::vector<uint8_t>> bytes = ReadFileBytes(file);
  const Status copied = bytes ? ReplaceFile(copy, *bytes, g.faults) : bytes.status();
  std::error_code ec;
  if (!copied) {
    fs::remove_all(folder, ec);
    return Refused("Not sent: " + MailPath(file) + ": the copy for the mailer could not be made: " + copied.reason);
  }
  SendOutcome o = AppendToFlowFile(g, copy, kingdom, true);
  // No flow line names the copy in this case, so the mailer would never take it away.
  if (!o.Sent) fs::remove_all(folder, ec);
  return o;
}

FileTimeWindow OwnWindow(const Game& g) {
  FileTimeWindow w;
  int listed = 0;
  for (int k = 1; k <= kKingdomCount; ++k) {
    if (!g.planet.Kingdoms[k].Listed) continue;
    // The index is the number of listed kingdoms below our own: with 2, 5 and 9 listed, kingdom 5
    // gets index 1 of 3.
    if (k < g.planet.Settings.OwnKingdom) ++w.Index;
    ++listed;
  }
  // If our own kingdom is not listed, the count grows to make room for it: kingdom 12 beside 2, 5
  // and 9 gets index 3 of 4.
  w.Count = std::max(listed, w.Index + 1);
  return w;
}

// Gives the latest start of this kingdom's slot that is not after now, moved on by whole cycles
// until it is later than last. Were kFileTimeSlot 2, index 1 of 3 would mean a cycle of 6 and a
// start at 2: now 100 gives 98, and with last already at 98 it gives 104. The result can therefore
// lie in the future.
int64_t ChooseFileTime(FileTimeWindow w, int64_t now, int64_t last) {
  const int64_t cycle = kFileTimeSlot * std::max(w.Count, 1);
  const int64_t slot = kFileTimeSlot * std::clamp(w.Index, 0, std::max(w.Count, 1) - 1);
  // Adding the cycle once more keeps the remainder from being negative when now is smaller than
  // the slot's offset.
  const int64_t into = ((now - slot) % cycle + cycle) % cycle;
  int64_t t = now - into;
  if (t <= last) t += ((last - t) / cycle + 1) * cycle;
  return t;
}

int64_t WaitForWindowMs(FileTimeWindow w, int64_t now_ms) {
  const int64_t cycle = 1000 * kFileTimeSlot * std::max(w.Count, 1);
  const int64_t slot = 1000 * kFileTimeSlot * std::clamp(w.Index, 0, std::max(w.Count, 1) - 1);
  const int64_t into = ((now_ms - slot) % cycle + cycle) % cycle;
  // The first second of the slot counts as being in time. Were kFileTimeSlot 2, index 1 of 3 at
  // 100,000 ms would be 2000 ms past its start and wait 4000 ms for the next.
  return into < 1000 ? 0 : cycle - into;
}

int64_t UnixSeconds(const DateTime7& d) {
  std::tm t{};
  t.tm_year = d.Year - 1900;
  t.tm_mon = d.Month - 1;
  t.tm_mday = d.Day;
  t.tm_hour = d.Hour;
  t.tm_min = d.Minute;
  t.tm_sec = d.Second;
  // The date is taken as local time, and -1 leaves it to the library to find out whether summer
  // time applies.
  t.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&t));
}

namespace {

constexpr std::string_view kHandOverNote = "HANDOVER.TXT";


bool IsScratchMessage(const fs::path& p) {
  const std::string name = p.filename().string();
  // The length test demands something between "cts" and ".tmp", so a plain cts.tmp is not taken
  // for ours.
  return name.size() > 7 && name.compare(0, 3, "cts") == 0 && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

// The scratch files of messages (of n.msg, or of a commit's ctsP-N.tmp) a
// program was killed while it wrote: nothing names them, and the tosser
// never reads them.
void RemoveScratchOfTheGone(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const long pid = ScratchWriterOf(it->path());
    if (pid == 0) continue;
    // Without its last extension the scratch name shows the file it was meant to become. Scratch
    // files of anything but our messages are left alone.
    const fs::path written = it->path().stem();
    if (written.extension() != ".msg" && !IsScratchMessage(written)) continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::error_code e;
      fs::remove(it->path(), e);
    }
  }
}

// The header of a stored message, when the file holds one.
bool ReadMessageHeader(const fs::path& path, NetmailHeader& h) {
  std::vector<uint8_t> bytes;
  // The size is checked first because taking more bytes than the span holds is undefined.
  if (ReadWholeFile(path, bytes) != ReadStatus::Ok || bytes.size() < kNetmailHeaderSize) return false;
  return DecodeRecord(std::span<const uint8_t>(bytes).first(kNetmailHeaderSize), h);
}

template <size_t N>
std::string ZeroEnded(const std::array<uint8_t, N>& cells) {
  std::string s(cells.begin(), cells.end());
  // A field filled to its last byte has no zero and is taken whole.
  if (const size_t end = s.find('\0'); end != std::string::npos) s.resize(end);
  return s;
}

bool IsMessageFile(const fs::path& p) { return UpperText(p.extension().string()) == ".MSG"; }

// Whether the path lies in the folder (both as the mail software is given them).
bool Inside(const std::string& path, const std::string& folder) {
  // The slash is required right after the folder's name, so /g/SPOOL2/a does not lie in /g/SPOOL.
  return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

HandOver PrepareHandOver(Game& g, const fs::path& file, int kingdom, int64_t file_time) {
  HandOver h;
  if (g.planet.Settings.FlowOutbound.empty()) {
    // The real number is found only in CompleteHandOver, since others may add messages before this
    // one is stored.
    NetmailMessage m = ComposeNetmail(g, file, kingdom, 0);
    if (!m.Refusal.empty()) {
      h.Refusal = m.Refusal;
      return h;
    }
    // The process id and the name of the file's folder make the name: process 1234 with a file in
    // folder 7 gives cts1234-7.tmp. Two files of one run need different folders to get different
    // names.
    h.Announcement = fs::absolute(fs::path(g.planet.Settings.Netmail) /
                                  ("cts" + std::to_string(::getpid()) + "-" + file.parent_path().filename().string() + ".tmp"));
    h.Bytes = std::move(m.Bytes);
    return h;
  }
  const std::string path = MailPath(file);
  int32_t net = 0, node = 0;
  std::string why;
  if (HasControlBytes(path)) {
    h.Refusal = "The path " + path + " holds control characters";
  } else if (!AddressOf(g, kingdom, 65535, net, node, why)) {
    h.Refusal = "Not sent: " + path + ": " + why;
  } else {
    h.Announcement = fs::absolute(file.parent_path() / std::string(kHandOverNote));
    // CompleteHandOver splits this line at blanks and expects exactly three words, so the file
    // name must not hold a blank.
    const std::string note = IntToText(kingdom) + " " + std::to_string(file_time) + " " + file.filename().string() + "\n";
    h.Bytes.assign(note.begin(), note.end());
  }
  return h;
}

SendOutcome CompleteHandOver(Game& g, const fs::path& announcement) {
  SendOutcome done;
  done.Sent = true;
  if (IsScratchMessage(announcement)) {
    if (!fs::exists(announcement)) return done;  // renamed before
    const fs::path dir = announcement.parent_path();
    // Another program may take the number between the look and the rename. The rename then fails
    // with EEXIST and the next number is tried.
    for (int tries = 0; tries < 1000; ++tries) {
      const fs::path target = dir / (IntToText(NextMessageNumber(dir)) + ".msg");
      if (RenameNoReplace(announcement, target)) {
        done.Written = target;
        return done;
      }
      if (errno != EEXIST) break;
    }
    return Refused("The netmail message " + announcement.string() + " could not be renamed to its n.msg: " +
                   std::error_code(errno, std::generic_category()).message());
  }
  std::string note;
  if (ReadWholeFile(announcement, note) != ReadStatus::Ok) return done;  // done before
  const std::vector<std::string> words = [&] {
    std::vector<std::string> w;
    std::string cur;
    for (char c : note) {
      if (c == ' ' || c == '\n' || c == '\r') {
        if (!cur.empty()) w.push_back(std::move(cur));
        cur.clear();
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) w.push_back(std::move(cur));
    return w;
  }();
  int32_t kingdom = 0;
  const fs::path file = words.size() == 3 ? announcement.parent_path() / words[2] : fs::path();
  // An empty path stands for a note without exactly three words, so it has to be tested before
  // words is indexed. A slash in the name is refused to keep the file within the note's own
  // folder.
  if (file.empty() || !TextToInt(words[0], kingdom) || words[2].find('/') != std::string::npos) {
    ::unlink(announcement.c_str());
    return Refused("The note " + announcement.string() + " is damaged and was removed");
  }
  if (fs::exists(file)) {
    // The time is set again after a kill: a commit carried out again wrote the file anew.
    const long long t = std::atoll(words[1].c_str());
    const struct timespec times[2] = {{static_cast<time_t>(t), 0}, {static_cast<time_t>(t), 0}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
    SendOutcome o = AppendToFlowFile(g, file, kingdom, true);
    // The note stays in place here, so CompleteLeftHandOvers finds it and tries again.
    if (!o.Sent) return o;
    done.Written = o.Written;
  }
  // A file that is gone was sent by the mailer (its flow line was there).
  ::unlink(announcement.c_str());
  return done;
}

std::vector<std::string> CompleteLeftHandOvers(Game& g) {
  std::vector<std::string> lines;
  std::vector<fs::path> left;
  std::error_code ec;
  const std::string spool = MailPath(SpoolDir(g));
  if (const std::string& dir = g.planet.Settings.Netmail; !dir.empty()) {
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      NetmailHeader h;
      // Other programs may keep files in the netmail directory, so a scratch message is taken up
      // only when its subject names a file under this game's spool.
      if (IsScratchMessage(it->path()) && ReadMessageHeader(it->path(), h) && Inside(ZeroEnded(h.Subject), spool))
        left.push_back(fs::absolute(it->path()));
    }
  }
  for (fs::directory_iterator it(SpoolDir(g), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path note = it->path() / std::string(kHandOverNote);
    if (fs::exists(note)) left.push_back(note);
  }
  // In the order they were made: folder numbers are not.
  std::sort(left.begin(), left.end(), [](const fs::path& a, const fs::path& b) { return ModifiedAt(a) < ModifiedAt(b); });
  for (const fs::path& a : left) {
    const SendOutcome o = CompleteHandOver(g, a);
    if (!o.Sent) lines.push_back(o.Refusal + " (the file waits in " + a.parent_path().string() + " for the next run)");
  }
  return lines;
}

bool MessagesWaitForTosser(Game& g) {
  const std::string& dir = g.planet.Settings.Netmail;
  if (dir.empty()) return false;
  const std::string spool = MailPath(SpoolDir(g));
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    NetmailHeader h;
    // Messages already marked as sent, and those that name files outside this spool, do not count.
    if (IsMessageFile(it->path()) && ReadMessageHeader(it->path(), h) && !(h.Attribute & 8) &&
        Inside(ZeroEnded(h.Subject), spool))
      return true;
  }
  return false;
}

void TidySpool(Game& g) {
  const bool by_netmail = g.planet.Settings.FlowOutbound.empty();
  if (by_netmail && !g.planet.Settings.Netmail.empty()) RemoveScratchOfTheGone(g.planet.Settings.Netmail);
  // The folders a message waiting in the netmail directory still names.
  std::set<std::string> named;
  std::error_code ec;
  if (by_netmail && !g.planet.Settings.Netmail.empty()) {
    for (fs::directory_iterator it(g.planet.Settings.Netmail, ec), end; !ec && it != end; it.increment(ec)) {
      NetmailHeader h;
      if (!(IsMessageFile(it->path()) || IsScratchMessage(it->path())) || !ReadMessageHeader(it->path(), h)) continue;
      if (h.Attribute & 8) continue;  // sent: the tosser has made its own copy
      // The subject was written in MailPath's form, so its parent can be compared directly with
      // MailPath of a spool folder below.
      named.insert(fs::path(ZeroEnded(h.Subject)).parent_path().string());
    }
  }
  for (fs::directory_iterator it(SpoolDir(g), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (!it->is_directory(e)) continue;
    bool waiting = false;
    for (const auto& f : fs::directory_iterator(it->path(), e))
      if (ScratchWriterOf(f.path()) == 0) waiting = true;  // a commit's scratch copy counts for nothing
    // A folder with a note still has to be handed over, so it is kept in either mode.
    if (waiting && fs::exists(it->path() / std::string(kHandOverNote), e)) continue;
    // In flow mode the mailer deletes what it has sent, so any file still there is waiting. In
    // netmail mode a folder is kept only while an unsent message names it.
    if (waiting && (!by_netmail || named.count(MailPath(it->path())))) continue;
    fs::remove_all(it->path(), e);
  }
}

int RemoveTakenNotices(Game& g, bool (*ours)(const Game&, const std::string&)) {
  const std::string& dir = g.planet.Settings.Netmail;
  const fs::path inbound = g.planet.Settings.Inbound;
  // With no inbound to look in, no file would seem to be waiting and the notices of files not yet
  // taken would be deleted too.
  if (dir.empty() || inbound.empty()) return 0;
  std::set<std::string> waiting;  // upper-case names in the inbound
  std::error_code ec;
  for (fs::directory_iterator it(inbound, ec), end; !ec && it != end; it.increment(ec))
    waiting.insert(UpperText(it->path().filename().string()));
  auto still_waits = [&](const std::string& name) {
    // The set is sorted, so all names that begin with this one stand together from lower_bound on.
    // For CT.001 both CT.001 and CT.001.BAD count as waiting, but CT.0012 does not.
    for (auto it = waiting.lower_bound(name); it != waiting.end() && it->compare(0, name.size(), name) == 0; ++it)
      if (it->size() == name.size() || (*it)[name.size()] == '.') return true;
    return false;
  };
  int removed = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    NetmailHeader h;
    if (!IsMessageFile(it->path()) || !ReadMessageHeader(it->path(), h)) continue;
    if (ZeroEnded(h.ToName) != "CTS System" || !(h.Attribute & 16) || (h.Attribute & 256)) continue;
    std::string subject = ZeroEnded(h.Subject);
    // The subject may hold a path with either kind of slash, and only the bare name can be
    // compared with the names in the inbound.
    if (const size_t cut = subject.find_last_of("/\\"); cut != std::string::npos) subject.erase(0, cut + 1);
    const std::string name = UpperText(std::string(TrimBlanks(subject)));
    if (name.empty() || !ours(g, name) || still_waits(name)) continue;
    std::error_code e;
    if (fs::remove(it->path(), e)) ++removed;
  }
  return removed;
}

SendOutcome SendFileToKingdom(Game& g, const fs::path& file, int kingdom) {
  if (!g.planet.Settings.FlowOutbound.empty()) return SendCopyByFlowFile(g, file, kingdom);
  return SendFileByNetmail(g, file, kingdom);
}

}  // namespace cts
