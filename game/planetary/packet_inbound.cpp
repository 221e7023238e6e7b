#include "game/planetary/packet_inbound.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "game/context.h"
#include "game/records/codec.h"
#include "game/records/game_clock.h"
#include "base/file.h"
#include "game/records/record_files.h"
#include "base/text.h"
#include "game/planetary/mail.h"
#include "game/planetary/attack_parties.h"
#include "game/planetary/packet_queue.h"
#include "game/planetary/planet_file.h"
#include "game/planetary/planet_messages.h"
#include "game/planetary/terrorist_ops.h"

namespace cts {

namespace fs = std::filesystem;

namespace {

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

// What earlier runs left behind: the parties and operations still waiting
// for their results, and the log of the files taken.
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
  if (Status st = ReadSentParties(g, b.Left.Parties); !st) return PlanetaryStatus::Of(st);
  if (Status st = ReadSentOps(g, b.Left.Ops); !st) return PlanetaryStatus::Of(st);
  b.Work = g.rec;
  b.Loaded = true;
  return {};
}

// Gathers what one handled file changes, and its removal, into the batch.
void Gather(InboundBatch& b, const InboundEffects& fx, const fs::path& file, const std::vector<uint8_t>& contents) {
  FileCommit& c = b.Commit;
  for (const PlanetRecord& r : fx.Recons) b.Planets[static_cast<size_t>(r.Kingdom - 1)] = r;
  b.PlanetsChanged |= !fx.Recons.empty();
  AddToQueue(c, fx.Queue);
  if (!fx.Reports.empty()) c.Append("REPORTS.CT", kReportRecordSize, EncodeRecords(fx.Reports));
  if (!fx.News.empty()) {
    std::string add;
    for (const std::string& line : fx.News) add += line + "\r\n\r\n";
    c.Append("CTNEWS.TOD", 1, std::vector<uint8_t>(add.begin(), add.end()));
  }
  if (!fx.Messages.empty()) {
    std::vector<uint8_t> add;
    for (const auto& m : fx.Messages) add.insert(add.end(), m.begin(), m.end());
    c.Append("MESSAGES.CTF", kPlanetMessageSize, add);
  }
  b.PartiesChanged |= fx.SentPartiesChanged;
  b.OpsChanged |= fx.SentOpsChanged;
  c.Remove(file, contents);
  ++b.Files;
}

// Carries out what the batch gathered; the batch goes on from there.
PlanetaryStatus CommitBatch(Game& g, InboundBatch& b) {
  if (b.Files == 0) return {};
  FileCommit& c = b.Commit;
  if (b.PlanetsChanged) c.Put("PLANET.CTS", EncodePlanetFile(b.Planets));
  if (b.PartiesChanged) c.Put(std::string(kSentPartiesFile), EncodeParties(b.Left.Parties));
  if (b.OpsChanged) c.Put(std::string(kSentOpsFile), EncodeSentOps(b.Left.Ops));
  c.Put(std::string(kTakenLogFile), EncodeTakenLog(b.Left.Taken, UnixSeconds(ReadClock(g.GetClock()))));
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
      if (Status st = ReplaceFile(g.File("CTNODES.DAT"), bytes, g.faults); !st) {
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

// --- handlers ---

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

namespace {

bool IsOurPacketOrList(const Game& g, const std::string& upper) {
  return IsNodeListName(upper) || StartsWith(upper, PacketFilePrefix(g.planet.Settings.GameNumber));
}

}  // namespace

std::vector<TakenLine> ReadTakenLog(const Game& g) {
  std::vector<TakenLine> out;
  for (const std::string& line : LogFileLines(g.File(kTakenLogFile))) {
    const std::vector<std::string> w = LogWords(line);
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

  const std::string prefix = PacketFilePrefix(g.planet.Settings.GameNumber);
  InboundBatch batch;
  std::vector<TakenLine>& taken = batch.Left.Taken;
  taken = ReadTakenLog(g);
  const int64_t forgotten = UnixSeconds(ReadClock(g.GetClock())) - kTakenKeptSeconds;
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
    PacketContext ctx{batch.Work, g.Rng(), g.planet.Settings.OwnKingdom, ReadClock(g.GetClock()), fx, &g.planet.Kingdoms,
                      &batch.Planets, g.Today, sender, &batch.Left.Parties, &batch.Left.Ops};
    HandlePacketEntries(ctx, scan.Entries);
    for (const std::string& why : fx.Refusals) report.Problems.push_back("Packet file " + file.string() + ": " + why);
    const DateTime7 now = ReadClock(g.GetClock());
    std::string logged = WithoutControlBytes(file.filename().string());
    std::replace(logged.begin(), logged.end(), ' ', '_');
    taken.push_back({UnixSeconds(now), IsoDate(now), ClockTime(now), hash, contents->size(), logged});
    Gather(batch, fx, file, *contents);
    if (batch.Files >= kFilesPerCommit && !(report.Outcome = CommitBatch(g, batch))) return report;
  }
  if (!(report.Outcome = CommitBatch(g, batch))) return report;
  // The tosser's notices of the files taken are of no more use.
  RemoveTakenNotices(g, IsOurPacketOrList);
  return report;
}

}  // namespace cts
