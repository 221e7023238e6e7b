#include "game/planetary/mail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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
  std::snprintf(buf, sizeof buf, "%02d", ((n % 100) + 100) % 100);
  return buf;
}

// The kingdom's address, when it is listed and fits `limit`.
bool AddressOf(const Game& g, int kingdom, int32_t limit, int32_t& net, int32_t& node,
               std::string& why) {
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
  std::snprintf(buf, sizeof buf, "%04x", static_cast<unsigned>(v) & 0xFFFFu);
  return buf;
}

}  // namespace

std::string NetmailDateText(const DateTime7& t) {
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
  int32_t highest = 1;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const size_t dot = name.find('.');
    if (dot == std::string::npos || UpperText(name.substr(dot)) != ".MSG") continue;
    int32_t n = 0;
    if (!TextToInt(name.substr(0, dot), n)) n = 0;
    if (n > highest) highest = n;
  }
  return highest + 1;
}

std::string MailPath(const fs::path& file) {
  return fs::absolute(file).lexically_normal().string();
}

NetmailMessage ComposeNetmail(Game& g, const fs::path& file, int kingdom, int number) {
  NetmailMessage m;
  const std::string path = MailPath(file);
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
  m.Path = fs::path(dir) / (IntToText(number) + ".msg");
  m.Bytes = EncodeNetmail(h);
  return m;
}

SendOutcome SendFileByNetmail(Game& g, const fs::path& file, int kingdom) {
  const NetmailMessage m = ComposeNetmail(g, file, kingdom, NextMessageNumber(g.planet.Settings.Netmail));
  if (!m.Refusal.empty()) return Refused(m.Refusal);
  if (int err = ReplaceFile(m.Path, m.Bytes).code; err != 0)
    return Refused("The netmail message " + m.Path.string() + " could not be written (error " +
                   IntToText(err) + ")");
  SendOutcome o;
  o.Sent = true;
  o.Written = m.Path;
  return o;
}

SendOutcome AppendToFlowFile(Game& g, const fs::path& file, int kingdom, bool delete_after_sending) {
  const std::string path = MailPath(file);
  if (HasControlBytes(path)) return Refused("The path " + path + " holds control characters");
  int32_t net = 0, node = 0;
  std::string why;
  if (!AddressOf(g, kingdom, 65535, net, node, why)) return Refused("Not sent: " + path + ": " + why);
  const fs::path base = fs::path(g.planet.Settings.FlowOutbound) / (Hex4(net) + Hex4(node));
  const fs::path flow = fs::path(base).concat(".clo");
  const fs::path busy = fs::path(base).concat(".bsy");

  // The mailer holds the busy flag while it is in a session with that address.
  int fd = -1;
  for (int attempt = 0; attempt < 50; ++attempt) {
    fd = ::open(busy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) break;
    g.GetClock().SleepMs(200);
  }
  if (fd < 0)
    return Refused("Not sent: " + path + ": the mailer's busy flag " + busy.string() +
                   " stays (or cannot be made); run CTS PLANETARY again when the mailer is done");
  ::close(fd);

  SendOutcome o;
  std::vector<uint8_t> bytes;
  bool listed = false;
  if (ReadWholeFile(flow, bytes) == ReadStatus::Ok) {
    for (std::string line : TextLines(std::string(bytes.begin(), bytes.end()))) {
      if (!line.empty() && std::string_view("^#~-!@").find(line[0]) != std::string_view::npos)
        line.erase(0, 1);
      if (line == path) listed = true;
    }
  }
  int err = listed ? 0 : AppendToFile(flow, (delete_after_sending ? "^" : "") + path + "\n").code;
  ::unlink(busy.c_str());
  if (err != 0)
    return Refused("Not sent: " + path + ": the flow file " + flow.string() +
                   " could not be written (error " + IntToText(err) + ")");
  o.Sent = true;
  o.Written = flow;
  return o;
}

namespace {

fs::path SpoolDir(const Game& g) { return g.File("OUTBOUND") / "SPOOL"; }

}  // namespace

SendOutcome SendCopyByFlowFile(Game& g, const fs::path& file, int kingdom) {
  std::error_code ec;
  fs::create_directories(SpoolDir(g), ec);
  // A folder of its own, made exclusively, so no copy waiting to be sent is replaced.
  fs::path folder;
  for (int n = 1; n < 100000 && folder.empty(); ++n) {
    const fs::path candidate = SpoolDir(g) / IntToText(n);
    if (::mkdir(candidate.c_str(), 0755) == 0) folder = candidate;
    else if (errno != EEXIST) break;
  }
  if (folder.empty()) return Refused("Not sent: " + MailPath(file) + ": no folder could be made in " + SpoolDir(g).string());
  const fs::path copy = folder / file.filename();
  Result<std::vector<uint8_t>> bytes = ReadFileBytes(file);
  int err = bytes.code();
  if (!bytes || (err = ReplaceFile(copy, *bytes).code) != 0) {
    fs::remove_all(folder, ec);
    return Refused("Not sent: " + MailPath(file) + ": the copy for the mailer could not be made (error " +
                   IntToText(err) + ")");
  }
  SendOutcome o = AppendToFlowFile(g, copy, kingdom, true);
  if (!o.Sent) fs::remove_all(folder, ec);
  return o;
}

void TidySpool(Game& g) {
  std::error_code ec;
  for (fs::directory_iterator it(SpoolDir(g), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (it->is_directory(e) && fs::is_empty(it->path(), e)) fs::remove(it->path(), e);
  }
}

SendOutcome SendFileToKingdom(Game& g, const fs::path& file, int kingdom) {
  if (!g.planet.Settings.FlowOutbound.empty()) return SendCopyByFlowFile(g, file, kingdom);
  return SendFileByNetmail(g, file, kingdom);
}

}  // namespace cts
