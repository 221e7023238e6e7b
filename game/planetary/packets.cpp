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
#include "game/files/node_lock.h"
#include "game/records/codec.h"
#include "game/rules/economy_math.h"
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

PlanetaryStatus CommitWhileHolding(Game& g, const FileCommit& c) {
  KeepNodeLockForSave(g);
  if (Status st = CarryOutCommit(g.dir, c); !st) return PlanetaryStatus::End(st.code, st.reason);
  return {};
}

namespace {

// The whole file into bytes, or no bytes when it is not there; the failure
// when it is there but cannot be read.
Status ReadFileOrNothing(const fs::path& path, std::vector<uint8_t>& bytes) {
  Result<std::vector<uint8_t>> read = ReadFileBytes(path);
  bytes = read ? std::move(*read) : std::vector<uint8_t>{};
  return read || IsNotThere(read.status()) ? Status::Ok() : read.status();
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

// Names in order with their numbers by value: a mailer names a second
// arrival of a name NAME.1, a third NAME.2, ... NAME.10.
bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      size_t ei = i, ej = j;
      while (ei < a.size() && digit(a[ei])) ++ei;
      while (ej < b.size() && digit(b[ej])) ++ej;
      const std::string_view x = std::string_view(a).substr(i, ei - i), y = std::string_view(b).substr(j, ej - j);
      const std::string_view xs = x.substr(std::min(x.find_first_not_of('0'), x.size()));
      const std::string_view ys = y.substr(std::min(y.find_first_not_of('0'), y.size()));
      if (xs.size() != ys.size()) return xs.size() < ys.size();
      if (xs != ys) return xs < ys;
      if (x.size() != y.size()) return x.size() < y.size();
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}

// Regular files of a directory whose upper-cased name passes the test, oldest
// first (the mailers keep the sender's file time), then by name (a renamed
// second arrival after the first).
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
    return a.time != b.time ? a.time < b.time : NaturalLess(a.path.filename().string(), b.path.filename().string());
  });
  std::vector<fs::path> out;
  for (auto& f : found) out.push_back(std::move(f.path));
  return out;
}

std::string ErrorText(int err) { return std::error_code(err, std::generic_category()).message(); }

DateTime7 Now(Game& g) { return ReadClock(g.GetClock()); }

// Appends to a file in the commit (after what the commit already gives it,
// else after what the file holds); a file of records keeps whole ones only.
Status AppendInCommit(Game& g, FileCommit& c, const std::string& name, const std::vector<uint8_t>& add,
                      size_t record_size = 1) {
  std::vector<uint8_t> bytes;
  if (const std::vector<uint8_t>* pending = c.Pending(name)) {
    bytes = *pending;
  } else {
    CTS_TRY(ReadFileOrNothing(g.File(name), bytes));
  }
  bytes.resize(bytes.size() / record_size * record_size);
  bytes.insert(bytes.end(), add.begin(), add.end());
  c.Put(name, std::move(bytes));
  return Status::Ok();
}

// What the sender's run left behind it: the parties and operations still
// waiting for their results, and the log of the files taken.
struct Outstanding {
  std::vector<AttackPartyRecord> Parties;
  std::vector<TerroristOpBody> Ops;
  std::vector<TakenLine> Taken;
};

std::vector<uint8_t> EncodeTakenLog(const std::vector<TakenLine>& lines, int64_t now) {
  std::string text;
  const size_t skip = lines.size() > kTakenLogLines ? lines.size() - kTakenLogLines : 0;
  char hash[24];
  for (size_t i = skip; i < lines.size(); ++i) {
    const TakenLine& l = lines[i];
    if (l.When < now - kTakenKeptSeconds) continue;
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(l.Hash));
    text += std::to_string(l.When) + " " + l.Date + " " + l.Time + " " + hash + " " + std::to_string(l.Size) + " " +
            l.Name + "\n";
  }
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The packet files of a run go to the disk together: what each changes is
// gathered in one commit with the removal of the file itself, and the commit
// is carried out once every kFilesPerCommit files and at the end. A run that
// dies before a commit leaves those files unhandled in the inbound (a rerun
// takes them once); one that dies while it is carried out is completed by
// the next start before anything is read. A damaged or refused file changes
// nothing and is put aside at once.
constexpr size_t kFilesPerCommit = 100;

struct InboundBatch {
  bool Loaded = false;  // the files below are read (when the first file is taken)
  std::vector<PlanetRecord> Planets;
  Outstanding Left;
  GameRecords Work;
  FileCommit Commit;
  size_t Files = 0;
  bool PlanetsChanged = false, PartiesChanged = false, OpsChanged = false;
};

PlanetaryStatus LoadBatch(Game& g, InboundBatch& b) {
  if (b.Loaded) return {};
  if (PlanetaryStatus st = ReadAllPlanets(g, b.Planets); !st) return st;
  if (Status st = ReadSentParties(g, b.Left.Parties); !st) return PlanetaryStatus::End(st.code, st.reason);
  if (Status st = ReadSentOps(g, b.Left.Ops); !st) return PlanetaryStatus::End(st.code, st.reason);
  b.Work = g.rec;
  b.Loaded = true;
  return {};
}

// Gathers what one handled file changes, and its removal, into the batch.
PlanetaryStatus Gather(Game& g, InboundBatch& b, const InboundEffects& fx, const fs::path& file,
                       const std::vector<uint8_t>& contents) {
  FileCommit& c = b.Commit;
  for (const PlanetRecord& r : fx.Recons) b.Planets[static_cast<size_t>(r.Kingdom - 1)] = r;
  b.PlanetsChanged |= !fx.Recons.empty();
  if (PlanetaryStatus st = PlanetaryStatus::Of(AddToQueue(g, c, fx.Queue)); !st) return st;
  if (!fx.Reports.empty())
    if (PlanetaryStatus st = PlanetaryStatus::Of(AppendInCommit(g, c, "REPORTS.CT", EncodeRecords(fx.Reports), kReportRecordSize)); !st) return st;
  if (!fx.News.empty()) {
    std::string add;
    for (const std::string& line : fx.News) add += line + "\r\n\r\n";
    if (PlanetaryStatus st = PlanetaryStatus::Of(AppendInCommit(g, c, "CTNEWS.TOD", std::vector<uint8_t>(add.begin(), add.end()))); !st) return st;
  }
  if (!fx.Messages.empty()) {
    std::vector<uint8_t> add;
    for (const auto& m : fx.Messages) add.insert(add.end(), m.begin(), m.end());
    if (PlanetaryStatus st = PlanetaryStatus::Of(AppendInCommit(g, c, "MESSAGES.CTF", add, kPlanetMessageSize)); !st) return st;
  }
  b.PartiesChanged |= fx.SentPartiesChanged;
  b.OpsChanged |= fx.SentOpsChanged;
  c.Remove(file, contents);
  ++b.Files;
  return {};
}

// Carries out what the batch gathered; the batch goes on from there.
PlanetaryStatus CommitBatch(Game& g, InboundBatch& b) {
  if (b.Files == 0) return {};
  FileCommit& c = b.Commit;
  if (b.PlanetsChanged) c.Put("PLANET.CTS", EncodePlanetFile(b.Planets));
  if (b.PartiesChanged) c.Put(std::string(kSentPartiesFile), EncodeParties(b.Left.Parties));
  if (b.OpsChanged) c.Put(std::string(kSentOpsFile), EncodeSentOps(b.Left.Ops));
  c.Put(std::string(kTakenLogFile), EncodeTakenLog(b.Left.Taken, UnixSeconds(Now(g))));
  PutRecordFiles(c, b.Work);
  if (PlanetaryStatus st = CommitWhileHolding(g, c); !st) return st;
  g.rec = b.Work;
  b.Commit = FileCommit{};
  b.Files = 0;
  b.PlanetsChanged = b.PartiesChanged = b.OpsChanged = false;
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

// CTNODES.DAT, or a second one a mailer renamed (CTNODES.DAT.1, ...).
bool IsNodeListName(const std::string& upper) {
  constexpr std::string_view kName = "CTNODES.DAT";
  if (upper == kName) return true;
  if (upper.size() <= kName.size() + 1 || upper.compare(0, kName.size(), kName) != 0 || upper[kName.size()] != '.')
    return false;
  return upper.find_first_not_of("0123456789", kName.size() + 1) == std::string::npos;
}

// Takes the node lists received in the inbound directory, oldest first (the
// newest is the one that stays).
void TakeReceivedNodeList(Game& g, const fs::path& inbound, PlanetaryReport& report) {
  for (const fs::path& file : FilesIn(inbound, IsNodeListName)) {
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
      if (Status st = ReplaceFile(g.File("CTNODES.DAT"), bytes); !st) {
        report.Outcome = PlanetaryStatus::Of(st.Within("CTNODES.DAT could not be written"));
        return;
      }
      // Taken: the next list that arrives must find the name free.
      if (!DeleteFileIfExists(file))
        report.Problems.push_back("The received node list " + file.string() + " could not be deleted");
      continue;
    }
    const Result<fs::path> moved = Quarantine(file, inbound);
    report.Problems.push_back(
        !moved ? "Received node list " + file.string() + " not taken (" + reason + ") and not moved: " +
                     moved.reason()
               : "Received node list " + file.string() + " moved to " + moved->string() + ": " + reason);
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

Status QueuePackets(Game& g, const std::vector<PacketEntry>& entries) {
  const fs::path path = g.File(kQueueFile);
  std::vector<uint8_t> bytes;
  CTS_TRY(ReadFileOrNothing(path, bytes));
  for (const PacketEntry& e : entries) {
    const auto encoded = EncodePacketEntry(e);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return ReplaceFile(path, bytes);
}

Status AddToQueue(Game& g, FileCommit& commit, const std::vector<PacketEntry>& entries) {
  if (entries.empty()) return Status::Ok();
  std::vector<uint8_t> add;
  for (const PacketEntry& e : entries) {
    const auto encoded = EncodePacketEntry(e);
    add.insert(add.end(), encoded.begin(), encoded.end());
  }
  return AppendInCommit(g, commit, std::string(kQueueFile), add);
}

PlanetaryStatus CommitPlayerAction(Game& g, FileCommit commit) {
  // One commit: everything pending, the action's own changes and the records
  // with the turn counted as played.
  g.Pending.Merge(std::move(commit));
  if (Status st = CommitTurnSoFar(g); !st) return PlanetaryStatus::End(st.code, st.reason);
  return {};
}

Status QueuePacket(Game& g, std::span<const uint8_t> body, std::string_view type, int destination) {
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

Result<fs::path> Quarantine(const fs::path& file, const fs::path& inbound) {
  const fs::path dir = QuarantineDir(inbound);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec && !fs::is_directory(dir))
    return Status::Error(kErrPathNotFound, dir.string() + ": " + ec.message(), ec.value());
  const std::string name = file.filename().string();
  for (int n = 0; n < 1000; ++n) {
    const fs::path target = dir / (n == 0 ? name : name + "." + IntToText(n));
    if (RenameNoReplace(file, target)) return target;
    if (const int e = errno; e != EEXIST) return Status::Error(kErrAccessDenied, target.string() + ": " + ErrorText(e), e);
  }
  return Status::Error(kErrAccessDenied, dir.string() + " holds too many files of that name");
}

// --- the PLANETARY run ---

namespace {

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> w;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    if (j > i) w.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return w;
}

std::vector<std::string> FileLines(const fs::path& path) {
  std::string text;
  if (ReadWholeFile(path, text) != ReadStatus::Ok) return {};
  return TextLines(text);
}

bool IsOurPacketOrList(const Game& g, const std::string& upper) {
  return IsNodeListName(upper) || StartsWith(upper, PacketPrefix(g.planet.Settings.GameNumber));
}

}  // namespace

std::string IsoDate(const DateTime7& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.Year, t.Month, t.Day);
  return buf;
}

std::string ClockTime(const DateTime7& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.Hour, t.Minute, t.Second);
  return buf;
}

std::vector<SentLine> ReadSentLog(const Game& g) {
  std::vector<SentLine> out;
  for (const std::string& line : FileLines(g.File(kSentLogFile))) {
    const std::vector<std::string> w = Words(line);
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

std::vector<TakenLine> ReadTakenLog(const Game& g) {
  std::vector<TakenLine> out;
  for (const std::string& line : FileLines(g.File(kTakenLogFile))) {
    const std::vector<std::string> w = Words(line);
    if (w.size() != 6) continue;
    TakenLine l;
    l.When = std::atoll(w[0].c_str());
    l.Date = w[1];
    l.Time = w[2];
    l.Hash = std::strtoull(w[3].c_str(), nullptr, 16);
    l.Size = std::strtoull(w[4].c_str(), nullptr, 10);
    l.Name = w[5];
    out.push_back(std::move(l));
  }
  return out;
}

PlanetaryReport ProcessInbound(Game& g) {
  PlanetaryReport report;
  const fs::path inbound = g.planet.Settings.Inbound;
  if (inbound.empty()) return report;
  TakeReceivedNodeList(g, inbound, report);
  if (!report.Outcome) return report;

  const std::string prefix = PacketPrefix(g.planet.Settings.GameNumber);
  InboundBatch batch;
  std::vector<TakenLine>& taken = batch.Left.Taken;
  taken = ReadTakenLog(g);
  const int64_t forgotten = UnixSeconds(Now(g)) - kTakenKeptSeconds;
  std::erase_if(taken, [&](const TakenLine& t) { return t.When < forgotten; });
  for (const fs::path& file : FilesIn(inbound, [&](const std::string& n) { return StartsWith(n, prefix); })) {
    std::string reason;
    PacketScan scan;
    Result<std::vector<uint8_t>> contents = ReadFileBytes(file);
    if (!contents && IsNotThere(contents.status())) continue;  // gone since the directory was read
    int16_t sender = 0;
    uint64_t hash = 0;
    if (!contents) {
      reason = "it cannot be read (run-time error " + IntToText(contents.code()) + ")";
    } else {
      // A mailer may send a file again (after a broken session), and a sysop
      // may put one back: what was taken once, in this run too, is not
      // taken again.
      hash = ContentHash(*contents);
      for (const TakenLine& t : taken)
        if (t.Hash == hash && t.Size == contents->size()) {
          reason = "it is a duplicate of the file " + t.Name + " taken on " + t.Date + " at " + t.Time;
          break;
        }
      if (reason.empty()) {
        scan = ScanPackets(*contents);
        reason = scan.Damaged ? scan.Reason : SenderRefusal(g, file, prefix, scan, sender);
      }
    }
    if (!reason.empty()) {
      const Result<fs::path> moved = Quarantine(file, inbound);
      report.Problems.push_back(!moved ? "Packet file " + file.string() + " is damaged (" + reason +
                                             ") and could not be moved: " + moved.reason()
                                       : "Packet file " + file.string() + " moved to " + moved->string() +
                                             ": " + reason);
      continue;
    }
    if (!(report.Outcome = LoadBatch(g, batch))) return report;
    InboundEffects fx;
    PacketContext ctx{batch.Work, g.Rng(), g.planet.Settings.OwnKingdom, Now(g), fx, &g.planet.Kingdoms,
                      &batch.Planets, g.Today, sender, &batch.Left.Parties, &batch.Left.Ops};
    HandlePacketEntries(ctx, scan.Entries);
    for (const std::string& why : fx.Refusals) report.Problems.push_back("Packet file " + file.string() + ": " + why);
    const DateTime7 now = Now(g);
    std::string logged = WithoutControlBytes(file.filename().string());
    std::replace(logged.begin(), logged.end(), ' ', '_');
    taken.push_back({UnixSeconds(now), IsoDate(now), ClockTime(now), hash, contents->size(), logged});
    if (!(report.Outcome = Gather(g, batch, fx, file, *contents))) return report;
    if (batch.Files >= kFilesPerCommit && !(report.Outcome = CommitBatch(g, batch))) return report;
  }
  if (!(report.Outcome = CommitBatch(g, batch))) return report;
  // The tosser's notices of the files taken are of no more use.
  RemoveTakenNotices(g, IsOurPacketOrList);
  return report;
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

  const DateTime7 now = Now(g);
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

// --- recons and settings ---

namespace {

PacketEntry ReconRequest(const Game& g, int kingdom) {
  ReconRequestBody req;
  req.Requester = g.planet.Settings.OwnKingdom;
  req.Requested = kingdom;
  return {"RECON_REQUEST", static_cast<int16_t>(kingdom), EncodeRecord(req)};
}

}  // namespace

Status RequestRecon(Game& g, int kingdom) { return QueuePackets(g, {ReconRequest(g, kingdom)}); }

PlanetaryStatus RefreshRecons(Game& g) {
  const int own = g.planet.Settings.OwnKingdom;
  const double today = std::trunc(g.Today);
  std::vector<uint8_t> planets;
  if (PlanetaryStatus stop = ReadPlanetFile(g, planets); !stop) return stop;
  // The requests go into the queue in one rewrite of it, also those made
  // before a record the file is too short for stops the run.
  std::vector<PacketEntry> requests;
  PlanetaryStatus stopped;
  for (int k = 1; k <= kKingdomCount; ++k) {
    if (k == own || !g.planet.Kingdoms[k].Listed) continue;
    PlanetRecord r;
    if (!(stopped = PlanetOfImage(planets, k, r))) break;
    const bool never = r.Taken == DateTime7{};
    if (never || std::trunc(DayNumber(r.Taken)) + 4 < today) requests.push_back(ReconRequest(g, k));
  }
  if (!requests.empty())
    if (Status st = QueuePackets(g, requests); !st) return PlanetaryStatus::Of(st);
  return stopped;
}

Status BroadcastSettings(Game& g) {
  if (g.planet.Settings.OwnKingdom != 1) return Status::Ok();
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
  return entries.empty() ? Status::Ok() : QueuePackets(g, entries);
}

}  // namespace cts
