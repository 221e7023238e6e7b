#include "game/planetary/packets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>
#include <system_error>

#include "game/context.h"
#include "game/door/door_session.h"
#include "game/records/codec.h"
#include "game/economy/economy_math.h"
#include "base/file.h"
#include "game/files/game_files.h"
#include "game/records/record_files.h"
#include "base/text.h"
#include "game/planetary/mail.h"
#include "game/planetary/attack_parties.h"
#include "game/planetary/planet_file.h"
#include "game/planetary/planet_messages.h"
#include "game/planetary/terrorist_ops.h"
#include "platform/exit.h"

namespace cts {

namespace fs = std::filesystem;

const std::array<PacketType, 8> kPacketTypes = {{
    {"RECON_REQUEST", kReconRequestSize},
    {"RECON_UPDATE", kPlanetRecordSize},
    {"TERRORIST_OP", kTerroristOpSize},
    {"TERRORIST_RESULT", kTerroristResultSize},
    {"ATTACK", kAttackPartyRecordSize},
    {"ATTACK_RESULTS", kAttackResultsSize},
    {"MESSAGE", kPlanetMessageSize},
    {"CONFIG_UPDATE", kConfigUpdateSize},
}};

PlanetaryStop CommitWhileHolding(Game& g, const FileCommit& c) {
  KeepNodeLockForSave(g);
  if (Status st = CarryOutCommit(g.dir, c); !st) return PlanetaryStop::End(st.code, st.reason);
  return {};
}

namespace {

// The whole file into bytes, or no bytes when it is not there; the run-time
// error when it is there but cannot be read.
int ReadFileOrNothing(const fs::path& path, std::vector<uint8_t>& bytes) {
  Result<std::vector<uint8_t>> read = ReadFileBytes(path);
  bytes = read ? std::move(*read) : std::vector<uint8_t>{};
  return read || IsNotThere(read.status()) ? 0 : read.code();
}

constexpr std::string_view kQueueFile = "CTS.LOC";

std::string PacketPrefix(int game_number) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03dCTS$$.", game_number);
  return buf;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Regular files of a directory whose upper-cased name passes the test, oldest
// first (the mailers keep the sender's file time), then by name.
template <class Test>
std::vector<fs::path> FilesIn(const fs::path& dir, Test test) {
  struct Found {
    fs::file_time_type time;
    fs::path path;
  };
  std::vector<Found> found;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fe;
    if (!it->is_regular_file(fe)) continue;
    if (!test(UpperText(it->path().filename().string()))) continue;
    found.push_back({it->last_write_time(fe), it->path()});
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.time != b.time ? a.time < b.time : a.path < b.path;
  });
  std::vector<fs::path> out;
  for (auto& f : found) out.push_back(std::move(f.path));
  return out;
}

bool RenameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that kind of rename: a second name, then the old one goes.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

std::string ErrorText(int err) { return std::error_code(err, std::generic_category()).message(); }

DateTime7 Now(Game& g) { return ReadClock(g.GetClock()); }

// Appends to a file in the commit (after what the commit already gives it,
// else after what the file holds); a file of records keeps whole ones only.
int AppendInCommit(Game& g, FileCommit& c, const std::string& name, const std::vector<uint8_t>& add,
                   size_t record_size = 1) {
  std::vector<uint8_t> bytes;
  if (const std::vector<uint8_t>* pending = c.Pending(name)) {
    bytes = *pending;
  } else {
    if (int err = ReadFileOrNothing(g.File(name), bytes); err != 0) return err;
  }
  bytes.resize(bytes.size() / record_size * record_size);
  bytes.insert(bytes.end(), add.begin(), add.end());
  c.Put(name, std::move(bytes));
  return 0;
}

// What one handled packet file changes, and the removal of the file itself,
// go to the disk as one commit: a run that dies on the way is completed by
// the next start before anything is read, so the file is never handled twice
// and its changes are never lost.
PlanetaryStop Apply(Game& g, GameRecords& work, const InboundEffects& fx, std::vector<PlanetRecord>& planets,
                    const std::vector<AttackPartyRecord>& sent_parties, const fs::path& file,
                    const std::vector<uint8_t>& contents) {
  FileCommit c;
  if (!fx.Recons.empty()) {
    for (const PlanetRecord& r : fx.Recons) planets[static_cast<size_t>(r.Kingdom - 1)] = r;
    c.Put("PLANET.CTS", EncodePlanetFile(planets));
  }
  if (int err = AddToQueue(g, c, fx.Queue); err != 0) return PlanetaryStop::End(err, "CTS.LOC could not be read");
  if (!fx.Reports.empty()) {
    if (int err = AppendInCommit(g, c, "REPORTS.CT", EncodeRecords(fx.Reports), kReportRecordSize); err != 0)
      return PlanetaryStop::End(err, "REPORTS.CT could not be read");
  }
  if (!fx.News.empty()) {
    std::string add;
    for (const std::string& line : fx.News) add += line + "\r\n\r\n";
    if (int err = AppendInCommit(g, c, "CTNEWS.TOD", std::vector<uint8_t>(add.begin(), add.end())); err != 0)
      return PlanetaryStop::End(err, "CTNEWS.TOD could not be read");
  }
  if (!fx.Messages.empty()) {
    std::vector<uint8_t> add;
    for (const auto& m : fx.Messages) add.insert(add.end(), m.begin(), m.end());
    if (int err = AppendInCommit(g, c, "MESSAGES.CTF", add, kPlanetMessageSize); err != 0)
      return PlanetaryStop::End(err, "MESSAGES.CTF could not be read");
  }
  if (fx.SentPartiesChanged) c.Put(std::string(kSentPartiesFile), EncodeParties(sent_parties));
  PutRecordFiles(c, work);
  c.Remove(file, contents);
  if (PlanetaryStop stop = CommitWhileHolding(g, c)) return stop;
  g.rec = std::move(work);
  return {};
}

// Why a packet file is not taken at all, or empty; `sender` is set to the
// kingdom it comes from. It must be addressed to this kingdom (KK of its
// name) and begin with the recon of its sender, a kingdom of the node list.
std::string SenderRefusal(const Game& g, const fs::path& file, const std::string& prefix, const PacketScan& scan,
                          int16_t& sender) {
  const int own = g.planet.Settings.OwnKingdom;
  const std::string name = file.filename().string();
  int32_t addressed = 0;
  if (name.size() < prefix.size() + 2 || !TextToInt(name.substr(prefix.size(), 2), addressed) || addressed != own)
    return "it is not addressed to this kingdom (" + IntToText(own) + ")";
  PlanetRecord recon;
  if (scan.Entries.empty() || scan.Entries[0].Type != "RECON_UPDATE" ||
      !DecodeRecord(std::span<const uint8_t>(scan.Entries[0].Body), recon))
    return "it does not begin with the recon of the kingdom that sent it";
  if (recon.Kingdom == own) return "it says it comes from this kingdom";
  if (!IsKingdomNumber(recon.Kingdom) || !g.planet.Kingdoms[recon.Kingdom].Listed)
    return "it comes from kingdom " + IntToText(recon.Kingdom) + ", which is not in CTNODES.DAT";
  sender = recon.Kingdom;
  return {};
}

// Takes a node list received in the inbound directory.
void TakeReceivedNodeList(Game& g, const fs::path& inbound, PlanetaryReport& report) {
  for (const fs::path& file : FilesIn(inbound, [](const std::string& n) { return n == "CTNODES.DAT"; })) {
    std::vector<uint8_t> bytes;
    std::string reason;
    KingdomTable check;
    if (g.planet.Settings.OwnKingdom == 1)
      reason = "kingdom 1 keeps the node list and takes none from another board";
    else if (ReadWholeFile(file, bytes) != ReadStatus::Ok)
      reason = "it cannot be read";
    else if (!ParseNodeList(std::string(bytes.begin(), bytes.end()), check))
      reason = "it is not a valid node list";
    if (reason.empty()) {
      if (int err = ReplaceFile(g.File("CTNODES.DAT"), bytes).code; err != 0) {
        report.Stop = PlanetaryStop::End(err, "CTNODES.DAT could not be written");
        return;
      }
      // Taken: the next list that arrives must find the name free.
      if (!DeleteFileIfExists(file))
        report.Problems.push_back("The received node list " + file.string() + " could not be deleted");
      continue;
    }
    std::string error;
    fs::path moved = Quarantine(file, inbound, &error);
    report.Problems.push_back(
        moved.empty() ? "Received node list " + file.string() + " not taken (" + reason +
                            ") and not moved: " + error
                      : "Received node list " + file.string() + " moved to " + moved.string() +
                            ": " + reason);
  }
}

}  // namespace

std::vector<uint8_t> EncodePacketEntry(const PacketEntry& e) {
  ByteWriter w;
  PacketHeader h;
  h.Type = e.Type;
  h.Length = static_cast<int16_t>(e.Body.size());
  h.Destination = e.Destination;
  EncodeRecord(h, w);
  w.Bytes(e.Body);
  return w.Take();
}

int RequiredBodyLength(std::string_view type) {
  for (const PacketType& t : kPacketTypes)
    if (t.Name == type) return t.Length;
  return -1;
}

PacketScan ScanPackets(std::span<const uint8_t> bytes) {
  PacketScan scan;
  size_t pos = 0;
  auto damaged = [&](std::string reason) {
    scan.Damaged = true;
    scan.DamageAt = pos;
    scan.Reason = "the entry at byte " + IntToText(static_cast<int64_t>(pos)) + " " + reason;
    return scan;
  };
  while (pos < bytes.size()) {
    const size_t left = bytes.size() - pos;
    if (left < kPacketHeaderSize) return damaged("is cut inside its header");
    PacketHeader h;
    DecodeRecord(bytes.subspan(pos, kPacketHeaderSize), h);
    if (h.Length < 0) return damaged("has a negative Length (" + IntToText(h.Length) + ")");
    const size_t length = static_cast<size_t>(h.Length);
    if (length > left - kPacketHeaderSize)
      return damaged("has a Length of " + IntToText(h.Length) + " that runs past the end of the file");
    const int needed = RequiredBodyLength(h.Type);
    if (needed >= 0 && h.Length < needed)
      return damaged("(" + h.Type + ") has a body of " + IntToText(h.Length) + " bytes, shorter than the " +
                     IntToText(needed) + " its type needs");
    PacketEntry e;
    e.Type = h.Type;
    e.Destination = h.Destination;
    const auto body = bytes.subspan(pos + kPacketHeaderSize, length);
    e.Body.assign(body.begin(), body.end());
    scan.Entries.push_back(std::move(e));
    pos += kPacketHeaderSize + length;
  }
  return scan;
}

std::string PacketFileName(int game_number, int kingdom, int day_of_week) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%02d%d", PacketPrefix(game_number).c_str(), kingdom, day_of_week);
  return buf;
}

// --- the queue ---

int QueuePackets(Game& g, const std::vector<PacketEntry>& entries) {
  const fs::path path = g.File(kQueueFile);
  std::vector<uint8_t> bytes;
  if (int err = ReadFileOrNothing(path, bytes); err != 0) return err;
  for (const PacketEntry& e : entries) {
    const auto encoded = EncodePacketEntry(e);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return ReplaceFile(path, bytes).code;
}

int AddToQueue(Game& g, FileCommit& commit, const std::vector<PacketEntry>& entries) {
  if (entries.empty()) return 0;
  std::vector<uint8_t> add;
  for (const PacketEntry& e : entries) {
    const auto encoded = EncodePacketEntry(e);
    add.insert(add.end(), encoded.begin(), encoded.end());
  }
  return AppendInCommit(g, commit, std::string(kQueueFile), add);
}

PlanetaryStop CommitPlayerAction(Game& g, FileCommit commit) {
  // One commit: everything pending, the action's own changes and the records
  // with the turn counted as played.
  g.Pending.Merge(std::move(commit));
  if (Status st = CommitTurnSoFar(g); !st) return PlanetaryStop::End(st.code, st.reason);
  return {};
}

int QueuePacket(Game& g, std::span<const uint8_t> body, std::string_view type, int destination) {
  PacketEntry e;
  e.Type = std::string(type);
  e.Destination = static_cast<int16_t>(destination);
  e.Body.assign(body.begin(), body.end());
  return QueuePackets(g, {e});
}

// --- handlers ---

bool IsKingdomNumber(int kingdom) { return kingdom >= 1 && kingdom <= kKingdomCount; }

PlanetRecord ReconOf(const PacketContext& ctx, int kingdom) {
  if (!IsKingdomNumber(kingdom)) return EmptyPlanetRecord(0);
  for (auto it = ctx.Out.Recons.rbegin(); it != ctx.Out.Recons.rend(); ++it)
    if (it->Kingdom == kingdom) return *it;
  if (ctx.Planets && static_cast<size_t>(kingdom) <= ctx.Planets->size())
    return (*ctx.Planets)[static_cast<size_t>(kingdom - 1)];
  return EmptyPlanetRecord(kingdom);
}

std::string KingdomName(const PacketContext& ctx, int kingdom) {
  if (!ctx.Kingdoms || !IsKingdomNumber(kingdom)) return "";
  const Kingdom& k = (*ctx.Kingdoms)[kingdom];
  return k.Listed ? k.Name : "";
}

PacketHandler FindPacketHandler(std::string_view type) {
  struct Entry {
    std::string_view Type;
    PacketHandler Handler;
  };
  static constexpr Entry kHandlers[] = {
      {"RECON_REQUEST", HandleReconRequest},
      {"RECON_UPDATE", HandleReconUpdate},
      {"TERRORIST_OP", ResolveTerroristOp},
      {"TERRORIST_RESULT", DeliverTerroristResult},
      {"ATTACK", ResolveInvasion},
      {"ATTACK_RESULTS", ReturnAttackParty},
      {"MESSAGE", StoreArrivedMessage},
      {"CONFIG_UPDATE", HandleConfigUpdate},
  };
  for (const Entry& e : kHandlers)
    if (e.Type == type) return e.Handler;
  return nullptr;
}

namespace {

// Why the origin a body names is not the sender, or empty.
std::string NotFrom(int sender, int origin, int own, int addressed) {
  if (origin != sender) return "it names kingdom " + IntToText(origin) + " as its origin";
  if (addressed != own) return "it is meant for kingdom " + IntToText(addressed);
  return {};
}

// Settings outside what CTS RESET accepts (turns and days between turns are
// divided by).
bool SettingsInRange(const ConfigUpdateBody& c) {
  const DateTime7& d = c.StartDate;
  return d.Year >= 1 && d.Year <= 9999 && d.Month >= 1 && d.Month <= 12 && d.Day >= 1 && d.Day <= 31 &&
         c.TurnsPerDay >= 1 && c.TurnsPerDay <= 10 && c.ProtectionTurns >= 0 && c.ProtectionTurns <= 100 &&
         c.LandAtStart >= 0 && c.LandAtStart <= 10000 && c.LandPerDay >= 0 && c.LandPerDay <= 1000 &&
         c.BankInterest >= 0 && c.BankInterest <= 20 && c.PlanetaryTax >= 0 && c.PlanetaryTax <= 200 &&
         c.DaysBetweenTurns >= 1 && c.DaysBetweenTurns <= 10;
}

}  // namespace

std::string EntryRefusal(const PacketContext& ctx, const PacketEntry& e) {
  const int own = ctx.OwnKingdom;
  const int sender = ctx.Sender;
  if (e.Destination != own) return "it is addressed to kingdom " + IntToText(e.Destination);
  const std::span<const uint8_t> body(e.Body);
  if (e.Type == "RECON_REQUEST") {
    ReconRequestBody r;
    DecodeRecord(body, r);
    return NotFrom(sender, r.Requester, own, r.Requested);
  }
  if (e.Type == "RECON_UPDATE") {
    PlanetRecord r;
    DecodeRecord(body, r);
    return r.Kingdom == sender ? "" : "it is a recon of kingdom " + IntToText(r.Kingdom);
  }
  if (e.Type == "TERRORIST_OP") {
    TerroristOpBody r;
    DecodeRecord(body, r);
    return NotFrom(sender, r.SenderKingdom, own, r.TargetKingdom);
  }
  if (e.Type == "TERRORIST_RESULT") {
    TerroristResultBody r;
    DecodeRecord(body, r);
    return NotFrom(sender, r.TargetKingdom, own, r.SenderKingdom);
  }
  if (e.Type == "ATTACK") {
    AttackPartyRecord r;
    DecodeRecord(body.first(std::min(body.size(), kAttackPartyRecordSize)), r);
    return NotFrom(sender, r.OriginKingdom, own, r.TargetKingdom);
  }
  if (e.Type == "ATTACK_RESULTS") {
    AttackResultsBody r;
    DecodeRecord(body.first(std::min(body.size(), kAttackResultsSize)), r);
    return NotFrom(sender, r.Party.TargetKingdom, own, r.Party.OriginKingdom);
  }
  if (e.Type == "MESSAGE") {
    PlanetMessageBody r;
    DecodeRecord(body.first(std::min(body.size(), kPlanetMessageSize)), r);
    return NotFrom(sender, r.SenderKingdom, own, r.DestinationKingdom);
  }
  if (e.Type == "CONFIG_UPDATE") {
    if (sender != 1 || own == 1) return "only kingdom 1 sends the planet's settings";
    ConfigUpdateBody r;
    DecodeRecord(body, r);
    return SettingsInRange(r) ? "" : "its settings are outside what CTS RESET accepts";
  }
  return {};  // a type read over
}

void HandlePacketEntries(PacketContext& ctx, const std::vector<PacketEntry>& entries) {
  for (const PacketEntry& e : entries) {
    PacketHandler h = FindPacketHandler(e.Type);
    if (!h) continue;
    if (std::string why = EntryRefusal(ctx, e); !why.empty()) {
      ctx.Out.Refusals.push_back(e.Type + " from kingdom " + IntToText(ctx.Sender) + " refused: " + why);
      continue;
    }
    h(ctx, e.Body);
  }
}

void HandleReconRequest(PacketContext& ctx, std::span<const uint8_t> body) {
  ReconRequestBody req;
  if (!DecodeRecord(body, req)) return;
  // A requester that is no kingdom of the planet has nowhere to be answered
  // (nor may a number past 16 bits be taken for a smaller one).
  if (!IsKingdomNumber(req.Requester)) return;
  PacketEntry answer;
  answer.Type = "RECON_UPDATE";
  answer.Destination = static_cast<int16_t>(req.Requester);
  answer.Body = EncodeRecord(OwnPlanetRecord(ctx.Rec, ctx.OwnKingdom, ctx.Now));
  ctx.Out.Queue.push_back(std::move(answer));
}

void HandleReconUpdate(PacketContext& ctx, std::span<const uint8_t> body) {
  PlanetRecord r;
  if (!DecodeRecord(body, r)) return;
  // A record that names no kingdom of the planet has no place in PLANET.CTS.
  if (r.Kingdom < 1 || r.Kingdom > kKingdomCount) return;
  for (auto& cell : r.EmpireNameCells) {
    const size_t len = std::min<size_t>(cell[0], cell.size() - 1);
    cell[0] = static_cast<uint8_t>(len);
    CleanTextBytes(std::span<uint8_t>(cell).subspan(1, len));
  }
  r.Version = CleanText(r.Version);
  r.HaveRecon = 1;
  ctx.Out.Recons.push_back(std::move(r));
}

void HandleConfigUpdate(PacketContext& ctx, std::span<const uint8_t> body) {
  ConfigUpdateBody c;
  if (!DecodeRecord(body, c)) return;
  GameData& d = ctx.Rec.Data;
  d.StartDate = c.StartDate;
  d.TurnsPerDay = c.TurnsPerDay;
  d.ProtectionTurns = c.ProtectionTurns;
  d.LandAtStart = c.LandAtStart;
  d.LandPerDay = c.LandPerDay;
  d.BankInterest = c.BankInterest;
  d.PlanetaryTax = c.PlanetaryTax;
  d.DaysBetweenTurns = c.DaysBetweenTurns;
}

// --- quarantine ---

fs::path QuarantineDir(const fs::path& inbound) { return inbound.parent_path() / "CTSBAD"; }

fs::path Quarantine(const fs::path& file, const fs::path& inbound, std::string* error) {
  const fs::path dir = QuarantineDir(inbound);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec && !fs::is_directory(dir)) {
    *error = dir.string() + ": " + ec.message();
    return {};
  }
  const std::string name = file.filename().string();
  for (int n = 0; n < 1000; ++n) {
    const fs::path target = dir / (n == 0 ? name : name + "." + IntToText(n));
    if (RenameNoReplace(file, target)) return target;
    if (errno != EEXIST) {
      *error = target.string() + ": " + ErrorText(errno);
      return {};
    }
  }
  *error = dir.string() + " holds too many files of that name";
  return {};
}

// --- the PLANETARY run ---

PlanetaryReport ProcessInbound(Game& g) {
  PlanetaryReport report;
  const fs::path inbound = g.planet.Settings.Inbound;
  if (inbound.empty()) return report;
  TakeReceivedNodeList(g, inbound, report);
  if (report.Stop) return report;

  const std::string prefix = PacketPrefix(g.planet.Settings.GameNumber);
  for (const fs::path& file : FilesIn(inbound, [&](const std::string& n) { return StartsWith(n, prefix); })) {
    std::string reason;
    PacketScan scan;
    Result<std::vector<uint8_t>> contents = ReadFileBytes(file);
    if (!contents && IsNotThere(contents.status())) continue;  // gone since the directory was read
    const int err = contents.code();
    const ReadStatus read = contents ? ReadStatus::Ok : ReadStatus::Failed;
    std::vector<uint8_t> bytes = contents ? std::move(*contents) : std::vector<uint8_t>{};
    int16_t sender = 0;
    if (read != ReadStatus::Ok) {
      reason = "it cannot be read (run-time error " + IntToText(err) + ")";
    } else {
      scan = ScanPackets(bytes);
      reason = scan.Damaged ? scan.Reason : SenderRefusal(g, file, prefix, scan, sender);
    }
    if (!reason.empty()) {
      std::string error;
      const fs::path moved = Quarantine(file, inbound, &error);
      report.Problems.push_back(moved.empty() ? "Packet file " + file.string() + " is damaged (" +
                                                    reason + ") and could not be moved: " + error
                                              : "Packet file " + file.string() + " moved to " +
                                                    moved.string() + ": " + reason);
      continue;
    }
    std::vector<PlanetRecord> planets;
    if ((report.Stop = ReadAllPlanets(g, planets))) return report;
    std::vector<AttackPartyRecord> sent_parties;
    if (Status st = ReadSentParties(g, sent_parties); !st) {
      report.Stop = PlanetaryStop::End(st.code, st.reason);
      return report;
    }
    GameRecords work = g.rec;
    InboundEffects fx;
    PacketContext ctx{work, g.Rng(), g.planet.Settings.OwnKingdom, Now(g), fx, &g.planet.Kingdoms,
                      &planets, g.Today, sender, &sent_parties};
    HandlePacketEntries(ctx, scan.Entries);
    for (const std::string& why : fx.Refusals) report.Problems.push_back("Packet file " + file.string() + ": " + why);
    if ((report.Stop = Apply(g, work, fx, planets, sent_parties, file, bytes))) return report;
  }
  return report;
}

PlanetaryReport SplitOutbound(Game& g) {
  PlanetaryReport report;
  const fs::path outbound = g.File("OUTBOUND");
  std::error_code ec;
  fs::create_directory(outbound, ec);
  if (ec && !fs::is_directory(outbound)) {
    report.Stop = PlanetaryStop::End(kErrPathNotFound, outbound.string() + " could not be made: " + ec.message());
    return report;
  }
  std::vector<uint8_t> queue;
  int err = 0;
  Status why;
  switch (ReadWholeFile(g.File(kQueueFile), queue, why)) {
    case ReadStatus::Missing:
      return report;  // nothing queued, nothing touched
    case ReadStatus::Failed:
      report.Stop = PlanetaryStop::End(why.code, "CTS.LOC could not be read");
      return report;
    case ReadStatus::Ok:
      break;
  }
  const PacketScan scan = ScanPackets(queue);
  if (scan.Damaged) {
    report.Stop = PlanetaryStop::End(kErrDiskRead, "CTS.LOC is damaged: " + scan.Reason);
    return report;
  }
  // What is queued stays in CTS.LOC until the file that carries it has been
  // handed to the mail: a send that is refused (the mailer's busy flag, a
  // path too long for a netmail subject, a kingdom not in the node list) is
  // made again, with whatever is queued by then, by the next run.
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

  const DateTime7 now = Now(g);
  const int16_t own = g.planet.Settings.OwnKingdom;
  const int game = g.planet.Settings.GameNumber;
  PacketEntry recon;
  recon.Type = "RECON_UPDATE";
  recon.Body = EncodeRecord(OwnPlanetRecord(g.rec, own, now));
  // Today's packet files, their netmail messages and what stays queued reach
  // the disk as one commit: a run that fails on the way leaves the old files
  // (or the journal the next run carries out), so no entry is sent twice and
  // none is lost. The flow files of a mailer's outbound, which it reads while
  // we write, cannot be part of it: with them the entries of a kingdom leave
  // CTS.LOC right after its file was handed over.
  const bool by_netmail = g.planet.Settings.FlowOutbound.empty();
  FileCommit commit;
  int message_number = by_netmail ? NextMessageNumber(g.planet.Settings.Netmail) : 0;
  for (int k = 1; k <= kKingdomCount; ++k) {
    const std::string name = PacketFileName(game, k, now.DayOfWeek);
    const fs::path file = outbound / name;
    if (!destinations.count(k)) {
      // Last week's file of this day goes.
      std::vector<uint8_t> old;
      switch (ReadWholeFile(file, old, why)) {
        case ReadStatus::Ok:
          commit.Remove(file, old);
          break;
        case ReadStatus::Missing:
          if (IsNotThere(why)) break;
          [[fallthrough]];
        case ReadStatus::Failed:
          report.Stop = PlanetaryStop::End(why.code, file.string() + " could not be read");
          return report;
      }
      continue;
    }
    recon.Destination = static_cast<int16_t>(k);
    std::vector<uint8_t> bytes = EncodePacketEntry(recon);
    for (const PacketEntry& e : waiting) {
      if (e.Destination != k) continue;
      const auto encoded = EncodePacketEntry(e);
      bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    commit.Put("OUTBOUND/" + name, std::move(bytes));
    if (!by_netmail) continue;
    NetmailMessage m = ComposeNetmail(g, file, k, message_number);
    if (!m.Refusal.empty()) {
      keep_for_next_run(k, m.Refusal);
      continue;
    }
    commit.Put(fs::absolute(m.Path).string(), std::move(m.Bytes));
    ++message_number;
    // Announced in this commit: its entries leave the queue with it.
    std::erase_if(waiting, [k](const PacketEntry& e) { return e.Destination == k; });
  }
  if (waiting.empty())
    commit.Remove(g.File(kQueueFile), queue);
  else if (waiting.size() != scan.Entries.size())
    commit.Put(std::string(kQueueFile), queue_bytes());
  report.Stop = CommitWhileHolding(g, commit);
  if (report.Stop) return report;
  TidySpool(g);
  if (by_netmail) return report;

  for (int k : destinations) {
    const fs::path file = outbound / PacketFileName(game, k, now.DayOfWeek);
    const SendOutcome sent = SendFileToKingdom(g, file, k);
    if (!sent.Sent) {
      keep_for_next_run(k, sent.Refusal);
      continue;
    }
    // Handed over: its entries leave the queue at once.
    std::erase_if(waiting, [k](const PacketEntry& e) { return e.Destination == k; });
    KeepNodeLockForSave(g);
    err = (waiting.empty() ? DeleteFileIfExists(g.File(kQueueFile))
                           : ReplaceFile(g.File(kQueueFile), queue_bytes())).code;
    if (err != 0) {
      report.Stop = PlanetaryStop::End(err, "CTS.LOC could not be written");
      return report;
    }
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

// --- recons and settings ---

namespace {

PacketEntry ReconRequest(const Game& g, int kingdom) {
  ReconRequestBody req;
  req.Requester = g.planet.Settings.OwnKingdom;
  req.Requested = kingdom;
  return {"RECON_REQUEST", static_cast<int16_t>(kingdom), EncodeRecord(req)};
}

}  // namespace

int RequestRecon(Game& g, int kingdom) { return QueuePackets(g, {ReconRequest(g, kingdom)}); }

PlanetaryStop RefreshRecons(Game& g) {
  const int own = g.planet.Settings.OwnKingdom;
  const double today = std::trunc(g.Today);
  std::vector<uint8_t> planets;
  if (PlanetaryStop stop = ReadPlanetFile(g, planets)) return stop;
  // The requests go into the queue in one rewrite of it, also those made
  // before a record the file is too short for stops the run.
  std::vector<PacketEntry> requests;
  PlanetaryStop stopped;
  for (int k = 1; k <= kKingdomCount; ++k) {
    if (k == own || !g.planet.Kingdoms[k].Listed) continue;
    PlanetRecord r;
    if ((stopped = PlanetOfImage(planets, k, r))) break;
    const bool never = r.Taken == DateTime7{};
    if (never || std::trunc(DayNumber(r.Taken)) + 4 < today) requests.push_back(ReconRequest(g, k));
  }
  if (!requests.empty())
    if (int err = QueuePackets(g, requests); err != 0) return PlanetaryStop::End(err, "CTS.LOC could not be written");
  return stopped;
}

int BroadcastSettings(Game& g) {
  if (g.planet.Settings.OwnKingdom != 1) return 0;
  const GameData& d = g.rec.Data;
  ConfigUpdateBody c;
  c.StartDate = d.StartDate;
  c.TurnsPerDay = d.TurnsPerDay;
  c.ProtectionTurns = d.ProtectionTurns;
  c.LandAtStart = d.LandAtStart;
  c.LandPerDay = d.LandPerDay;
  c.BankInterest = d.BankInterest;
  c.PlanetaryTax = d.PlanetaryTax;
  c.DaysBetweenTurns = d.DaysBetweenTurns;
  std::vector<PacketEntry> entries;
  for (int k = 2; k <= kKingdomCount; ++k) {
    if (!g.planet.Kingdoms[k].Listed) continue;
    entries.push_back({"CONFIG_UPDATE", static_cast<int16_t>(k), EncodeRecord(c)});
  }
  return entries.empty() ? 0 : QueuePackets(g, entries);
}

}  // namespace cts
