/*
 * Carries forces from one kingdom to another and back. CreateGroupStrike, JoinGroupStrike and
 * SendSingleStrike ask for everything first, save the turn, and only then take the forces from the
 * empire and commit the changed files. A waiting group strike becomes an ATTACK packet in
 * LaunchDueParties, while a single strike is queued at once. ResolveInvasion fights the battle at
 * the target and sends the party back as ATTACK_RESULTS, and ReturnAttackParty credits the
 * survivors. The copy kept in SENTATCK.CT ties the two ends together, so apart from its losses a
 * party must travel unchanged.
 */
#include "game/planetary/attack_parties.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/text.h"
#include "game/context.h"
#include "game/rules/economy_math.h"
#include "game/files/game_files.h"
#include "game/planetary/planetary_menu.h"
#include "game/warfare/attack_rules.h"
#include "game/warfare/battle.h"
#include "game/warfare/warfare_text.h"
#include "game/planetary/packet_queue.h"

namespace cts {

namespace {

// Sums and products are worked out in 64 bits or as reals and brought under this limit before they
// are narrowed to a 32-bit field.
constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();

// A negative value becomes 0 and 3,000,000,000 becomes 2,147,483,647.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, kMaxCount)); }
// The fraction is cut off, so 2.9 gives 2 and -0.5 gives 0. The clamp has to come before the cast,
// because converting a real outside the range of int32_t is undefined.
int32_t ClampReal(double v) { return static_cast<int32_t>(std::clamp(std::trunc(v), 0.0, static_cast<double>(kMaxCount))); }

// A count from another board: never below 0.
void HoldInRange(AttackPartyRecord& p) {
  // A negative count left in an entry would pull down the strength of the other forces in it.
  for (ParticipantEntry& e : p.Entries)
    for (int32_t* f : {&e.Soldiers, &e.Jets, &e.Tanks, &e.Commanders, &e.Carriers, &e.SoldiersLost, &e.JetsLost, &e.TanksLost})
      *f = std::max(*f, 0);
}

// Each entry alone may reach kMaxCount, so the sum needs 64 bits. ResolveInvasion clamps it for
// the battle, and ReturnAttackParty divides the captured regions by it.
int64_t TotalStrength(const AttackPartyRecord& p) {
  int64_t total = 0;
  for (const ParticipantEntry& e : p.Entries) total += PartyStrength(e);
  return total;
}

// The whole records of a file of parties; none when it is missing.
Status ReadPartyFile(Game& g, std::string_view name, std::vector<uint8_t>& bytes) {
  Result<std::vector<uint8_t>> all = RecordFile(g.File(name), kAttackPartyRecordSize).ReadAll();
  bytes = all ? std::move(*all) : std::vector<uint8_t>{};
  // Only a missing file passes for an empty one. Any other failure is reported, since a caller
  // that took it for empty would write a new file over the parties already there.
  return all || IsNotThere(all.status()) ? Status::Ok() : all.status();
}

// SENDATCK.CT.
Status ReadParties(Game& g, std::vector<uint8_t>& bytes) { return ReadPartyFile(g, kPartiesFile, bytes); }

// SENTATCK.CT with the parties added, into the commit.
Status AddSentParties(Game& g, FileCommit& c, const std::vector<AttackPartyRecord>& leaving) {
  std::vector<uint8_t> file;
  // A commit replaces whole files, so the parties already out are read and put back in front of
  // the new ones. When the read fails, nothing has been put into the commit.
  if (Status st = ReadPartyFile(g, kSentPartiesFile, file); !st) return st;
  const auto add = EncodeParties(leaving);
  file.insert(file.end(), add.begin(), add.end());
  c.Put(std::string(kSentPartiesFile), std::move(file));
  return Status::Ok();
}

std::vector<uint8_t> Bytes(const AttackPartyRecord& p) { return EncodeRecord(p); }

}  // namespace

// When the read fails, out keeps what it held.
Status ReadSentParties(Game& g, std::vector<AttackPartyRecord>& out) {
  std::vector<uint8_t> bytes;
  if (Status st = ReadPartyFile(g, kSentPartiesFile, bytes); !st) return st;
  out = DecodePartyFile(bytes);
  return Status::Ok();
}

std::vector<uint8_t> EncodeParties(const std::vector<AttackPartyRecord>& parties) { return EncodeRecords(parties); }

bool IsResultOf(const AttackPartyRecord& sent, const AttackPartyRecord& back) {
  // DepartureDay is a real compared for exact equality, so the target's board has to return it
  // exactly as it was sent.
  if (sent.SenderLetter != back.SenderLetter || sent.OriginKingdom != back.OriginKingdom ||
      sent.TargetKingdom != back.TargetKingdom || sent.TargetId != back.TargetId ||
      sent.TargetLetter != back.TargetLetter || sent.Kind != back.Kind || sent.DepartureDay != back.DepartureDay)
    return false;
  // For 1000 sent, 850 left and 150 lost pass, while 900 left and 150 lost do not. The sum is made
  // in 64 bits so that two huge counts cannot wrap round to the number sent.
  auto adds_up = [](int32_t went, int32_t left, int32_t lost) {
    return left >= 0 && lost >= 0 && static_cast<int64_t>(left) + lost == went;
  };
  for (size_t i = 0; i < sent.Entries.size(); ++i) {
    const ParticipantEntry& s = sent.Entries[i];
    const ParticipantEntry& b = back.Entries[i];
    // ResolveInvasion takes no losses from commanders and carriers, so these must come back in the
    // same number.
    if (s.Commanders != b.Commanders || s.Carriers != b.Carriers || !adds_up(s.Soldiers, b.Soldiers, b.SoldiersLost) ||
        !adds_up(s.Jets, b.Jets, b.JetsLost) || !adds_up(s.Tanks, b.Tanks, b.TanksLost))
      return false;
  }
  return true;
}

// A soldier counts half, a jet one and a tank two: 100 soldiers, 30 jets and 10 tanks make 50 + 30
// + 20 = 100.
int32_t PartyStrength(const ParticipantEntry& e) {
  return ClampReal(0.5 * e.Soldiers + static_cast<double>(e.Jets) + 2.0 * e.Tanks);
}

// The price of each unit rises in steps with the size of the empire, because the divisions drop
// the remainder. With 150 regions a jet costs 42, a soldier 21 and a tank 102, so 100 soldiers, 10
// jets and 5 tanks cost 2100 + 420 + 510 = 3030.
int32_t ForcesCost(int32_t total_regions, int32_t soldiers, int32_t jets, int32_t tanks) {
  const int64_t t = total_regions;
  return Clamp32((t / 75 + 40) * jets + (t / 100 + 20) * soldiers + (t / 60 + 100) * tanks);
}

// Jets add nothing here. With 1000 soldiers, 100 missile bases, 50 tanks, Headquarters 50 and
// Morale 100 the sum is 500 + 100 + 50 * 2.0 = 700, and the morale factor 1.5 makes it 1050.
int32_t InvasionDefence(const EmpireRecord& e) {
  return ClampReal((0.5 * e.Soldiers + e.MissileBases + e.Tanks * (e.Headquarters / 100.0 + 1.5)) *
                   (e.Morale / 100.0 + 0.5));
}

AttackPartyRecord EmptyParty() { return AttackPartyRecord{}; }

std::optional<ChosenForces> AskForces(Game& g) {
  Door& d = g.door;
  const EmpireRecord& e = g.CurrentEmpire();
  ChosenForces f;
  f.Soldiers = ReadForceToSend(d, "Send how many Soldiers? ", SoldiersToSend(e), 0);
  // One commander goes with each full 50 soldiers: 149 soldiers take 2, and 49 take none.
  f.Commanders = f.Soldiers / 50;
  f.Jets = ReadForceToSend(d, "Send how many Jets? ", JetsToSend(e), 0);
  // One carrier goes with each full 100 jets, so 250 jets take 2.
  f.Carriers = f.Jets / 100;
  f.Tanks = ReadForceToSend(d, "Send how many Tanks? ", e.Tanks, 0);
  f.Cost = ForcesCost(TotalRegions(e), f.Soldiers, f.Jets, f.Tanks);
  // Every unit has a price above zero, so a cost of 0 means that no forces were chosen.
  if (f.Cost <= 0) return std::nullopt;
  d.Write("This attack will cost " + d.HighlightNumber(f.Cost) + " coins.");
  d.NewLine();
  // ChargeForces subtracts the price without looking at the balance, so this test is what keeps
  // Coins from going below zero.
  if (e.Coins < f.Cost) {
    d.WriteLine("Sorry, you can't afford that!");
    return std::nullopt;
  }
  d.Write("Send this Attack?");
  if (d.AskYesNo() != 'Y') return std::nullopt;
  return f;
}

void ChargeForces(Game& g, AttackPartyRecord& party, const ChosenForces& f) {
  EmpireRecord& e = g.CurrentEmpire();
  // Each empire letter has its own entry. The forces are added to it, not stored over it, so an
  // empire that joins the same party again keeps what it sent before.
  ParticipantEntry& mine = party.Entries[LetterSlot(g.CurrentLetter)];
  AddClamped(mine.Soldiers, f.Soldiers);
  AddClamped(mine.Commanders, f.Commanders);
  AddClamped(mine.Jets, f.Jets);
  AddClamped(mine.Carriers, f.Carriers);
  AddClamped(mine.Tanks, f.Tanks);
  // These are plain subtractions with no floor: f must come from AskForces for this same empire,
  // with nothing spent in between.
  e.Soldiers -= f.Soldiers;
  e.Commanders -= f.Commanders;
  e.Jets -= f.Jets;
  e.Carriers -= f.Carriers;
  e.Tanks -= f.Tanks;
  e.Coins -= f.Cost;
}

bool ChooseForces(Game& g, AttackPartyRecord& party) {
  const std::optional<ChosenForces> f = AskForces(g);
  if (!f) return false;
  ChargeForces(g, party, *f);
  return true;
}

PlanetaryStatus CreateGroupStrike(Game& g, const PlanetView& view) {
  Door& d = g.door;
  // The mark is tested before the first question but set only once the strike is ready to commit,
  // so a player who backs out can still create one today.
  if (g.CurrentEmpire().GroupStrikesToday != 0) {
    d.WriteLine("You can only create one Group Strike per day!");
    return {};
  }
  const int k = ChooseKingdom(g, view, false);
  if (k == 0) return {};
  AttackPartyRecord party = EmptyParty();
  d.Write("Do you wish to target " + d.BracketHint("O", "ne Dominion") + " or " + d.BracketHint("A", "ll? "));
  const char how = d.GetChoice("OA", 0);
  d.SetColour(15);
  d.Write(how == 'A' ? "Entire Planet" : "One Empire");
  d.NewLine();
  d.SetColour(7);
  // This stays the target when the player chooses all; TargetId then keeps its default, and
  // ResolveInvasion does not look at it.
  char target = static_cast<char>(kEntirePlanet);
  if (how == 'O') {
    target = ChoosePlanetTarget(g, view, k);
    if (target == kAborted) return {};
  }
  party.OriginKingdom = g.planet.Settings.OwnKingdom;
  party.TargetKingdom = static_cast<int16_t>(k);
  party.TargetLetter = static_cast<uint8_t>(target);
  // The letter alone is not enough, as another empire may hold it by the time the party arrives.
  // ResolveInvasion compares this id with the holder it finds. The index counts from 'A', so
  // target 'C' reads Ids[2].
  if (how == 'O') party.TargetId = static_cast<int16_t>(view.Of(k).Ids[static_cast<size_t>(target - 'A')]);
  const std::optional<ChosenForces> forces = AskForces(g);
  if (!forces) return {};
  int32_t days = 0;
  // Starting from 0 forces the first question, and it is repeated until the answer lies between 1
  // and 5.
  while (days < 1 || days > 5) {
    d.Write("Wait how many Days?" + d.MaxHint(5, 0));
    days = d.ReadNumber(1);
  }
  std::vector<uint8_t> file;
  // The file is read before anything is charged, so a failure here costs the player nothing.
  if (Status st = ReadParties(g, file); !st) return PlanetaryStatus::End(st.code, st.reason);
  // What the turn changed so far is saved first; the party and the forces
  // and coins it took then reach the disk together.
  SaveTurnSoFar(g);
  ChargeForces(g, party, *forces);
  // The fraction of today is dropped so that the party is due from the start of its day: with
  // Today at 100.7 and a wait of 2 days it leaves from 102.0 on.
  party.DepartureDay = std::trunc(g.Today) + days;
  // Kind 1 is a group strike and Kind 2 a single one; a Kind of 0 or less marks a cleared slot.
  party.Kind = 1;
  g.CurrentEmpire().GroupStrikesToday = 1;
  const auto add = Bytes(party);
  // Adding at the end leaves the earlier records where they are, which JoinGroupStrike relies on
  // when it looks for a party again by its position.
  file.insert(file.end(), add.begin(), add.end());
  FileCommit c;
  c.Put(std::string(kPartiesFile), std::move(file));
  return CommitPlayerAction(g, std::move(c));
}

PlanetaryStatus JoinGroupStrike(Game& g, const PlanetView& view) {
  Door& d = g.door;
  std::vector<uint8_t> file;
  if (Status st = ReadParties(g, file); !st) return PlanetaryStatus::End(st.code, st.reason);
  const std::vector<AttackPartyRecord> parties = DecodePartyFile(file);
  if (parties.empty()) {
    d.WriteLine("There are not any attack parties at this time.");
    return {};
  }
  d.Write("Id  Target Planet     Individual Target    Soldiers    Jets    Tanks");
  d.NewLine();
  d.WriteDivider(70, 8);
  for (size_t n = 0; n < parties.size(); ++n) {
    const AttackPartyRecord& p = parties[n];
    // The kingdom number comes from the file, so it is checked before it is used as an index for
    // the names below.
    const bool known = IsKingdomNumber(p.TargetKingdom);
    int64_t soldiers = 0, jets = 0, tanks = 0;
    for (const ParticipantEntry& e : p.Entries) {
      soldiers += e.Soldiers;
      jets += e.Jets;
      tanks += e.Tanks;
    }
    d.SetColour(8);
    d.Write("(");
    d.SetColour(15);
    d.Write(IntToText(static_cast<int64_t>(n) + 1));
    d.SetColour(8);
    d.Write(")");
    d.SetColour(15);
    d.Write(" ");
    d.Write(PadTo(known ? g.planet.Kingdoms[p.TargetKingdom].Name : "", 18));
    if (p.TargetLetter == kEntirePlanet)
      d.Write("ALL              ");
    else
      d.Write(PadTo(known && IsEmpireLetter(p.TargetLetter)
                        ? CleanText(view.Of(p.TargetKingdom).EmpireName(p.TargetLetter - 'A'), 30)
                        : "",
                    21));
    d.Write(RightAligned(soldiers, 8) + RightAligned(jets, 8) + RightAligned(tanks, 9));
    d.NewLine();
  }
  d.WriteDivider(70, 8);
  d.Write("Join which group? ");
  int32_t n = d.ReadNumber(0);
  // A number past the end of the list is taken as 0, which leaves without joining.
  if (n > static_cast<int32_t>(parties.size())) n = 0;
  if (n == 0) return {};
  // This is a copy: parties keeps the record as it was read, for the comparison after the player
  // has answered.
  AttackPartyRecord party = parties[static_cast<size_t>(n - 1)];
  const std::optional<ChosenForces> forces = AskForces(g);
  if (!forces) return {};
  // The party is put back in its place only if it is still waiting there.
  std::vector<uint8_t> now;
  if (Status st = ReadParties(g, now); !st) return PlanetaryStatus::End(st.code, st.reason);
  const size_t at = static_cast<size_t>(n - 1) * kAttackPartyRecordSize;
  const auto old = Bytes(parties[static_cast<size_t>(n - 1)]);
  // The size is tested first so that the comparison cannot run past the end. Any difference ends
  // the attempt, also when another player's forces were added meanwhile, because writing this copy
  // back would wipe them out.
  if (now.size() < at + kAttackPartyRecordSize || !std::equal(old.begin(), old.end(), now.begin() + static_cast<std::ptrdiff_t>(at))) {
    d.WriteLine("That attack party has already left.");
    return {};
  }
  SaveTurnSoFar(g);
  ChargeForces(g, party, *forces);
  const auto joined = Bytes(party);
  // The record goes into the image just read, not the one from before the questions, so changes
  // made to other parties in between are kept.
  std::copy(joined.begin(), joined.end(), now.begin() + static_cast<std::ptrdiff_t>(at));
  FileCommit c;
  c.Put(std::string(kPartiesFile), std::move(now));
  return CommitPlayerAction(g, std::move(c));
}

PlanetaryStatus SendSingleStrike(Game& g, const PlanetView& view) {
  Door& d = g.door;
  if (g.CurrentEmpire().SingleStrikesToday != 0) {
    d.WriteLine("You can only send one individual Strike per day!");
    return {};
  }
  const int k = ChooseKingdom(g, view, false);
  if (k == 0) return {};
  AttackPartyRecord party = EmptyParty();
  const char target = ChoosePlanetTarget(g, view, k);
  if (target == kAborted) return {};
  party.OriginKingdom = g.planet.Settings.OwnKingdom;
  party.TargetKingdom = static_cast<int16_t>(k);
  party.TargetLetter = static_cast<uint8_t>(target);
  party.TargetId = static_cast<int16_t>(view.Of(k).Ids[static_cast<size_t>(target - 'A')]);
  // The sender is recorded so that the target's news and report can name the attacking empire.
  party.SenderLetter = static_cast<uint8_t>(g.CurrentLetter);
  const std::optional<ChosenForces> forces = AskForces(g);
  if (!forces) return {};
  SaveTurnSoFar(g);
  ChargeForces(g, party, *forces);
  // The party leaves at once, so the day keeps its fraction, unlike that of a group strike.
  party.DepartureDay = g.Today;
  party.Kind = 2;
  g.CurrentEmpire().SingleStrikesToday = 1;
  FileCommit c;
  // The packet and the copy added to SENTATCK.CT are made from the same finished record. A field
  // changed between the two would make IsResultOf refuse the party on its return.
  AddToQueue(c, {{"ATTACK", static_cast<int16_t>(k), Bytes(party)}});
  if (Status st = AddSentParties(g, c, {party}); !st) return PlanetaryStatus::End(st.code, st.reason);
  return CommitPlayerAction(g, std::move(c));
}

std::vector<AttackPartyRecord> DecodePartyFile(std::span<const uint8_t> bytes) {
  return DecodeRecords<AttackPartyRecord>(bytes, kAttackPartyRecordSize);
}

PlanetaryStatus LaunchDueParties(Game& g) {
  std::vector<uint8_t> file;
  if (Status st = ReadParties(g, file); !st) return PlanetaryStatus::End(st.code, st.reason);
  if (file.empty()) return {};
  std::vector<AttackPartyRecord> parties = DecodePartyFile(file);
  std::vector<PacketEntry> due;
  std::vector<AttackPartyRecord> leaving;
  for (AttackPartyRecord& p : parties) {
    // Slots cleared by an earlier run are still in the file until CompactParties drops them, and
    // must not be sent again.
    if (p.Kind <= 0 || p.DepartureDay > g.Today) continue;
    due.push_back({"ATTACK", p.TargetKingdom, Bytes(p)});
    leaving.push_back(p);
    // The slot is cleared only after the packet and the copy have been taken from it. It stays in
    // the list, so the other parties keep their places.
    p = EmptyParty();
    p.Kind = 0;
  }
  if (due.empty()) return {};
  FileCommit c;
  AddToQueue(c, due);
  if (Status st = AddSentParties(g, c, leaving); !st) return PlanetaryStatus::End(st.code, st.reason);
  c.Put(std::string(kPartiesFile), EncodeParties(parties));
  // The queue, the cleared parties and the record of the parties out reach
  // the disk together: a party is neither sent twice nor lost.
  return CommitWhileHolding(g, c);
}

PlanetaryStatus CompactParties(Game& g) {
  const RecordFile file(g.File(kPartiesFile), kAttackPartyRecordSize, g.faults);
  // The function returns true for a record that is to stay.
  const Status st = file.Compact([](std::span<const uint8_t> rec) {
    AttackPartyRecord p;
    DecodeRecord(rec, p);
    return p.Kind > 0;
  });
  if (!st) return PlanetaryStatus::End(st.code, st.reason);
  // With Today at 130.6 the limit is 130 - 30 = 100, so a party that left at 100.0 stays and one
  // from 99.9 is dropped.
  const double oldest = std::trunc(g.Today) - kSentPartyKeepDays;
  const RecordFile sent(g.File(kSentPartiesFile), kAttackPartyRecordSize, g.faults);
  const Status kept = sent.Compact([oldest](std::span<const uint8_t> rec) {
    AttackPartyRecord p;
    DecodeRecord(rec, p);
    return p.DepartureDay >= oldest;
  });
  if (!kept) return PlanetaryStatus::End(kept.code, kept.reason);
  return {};
}

void ResolveInvasion(PacketContext& ctx, std::span<const uint8_t> body) {
  AttackResultsBody res;
  // Bytes beyond one party record are ignored, and a body that does not decode is dropped without
  // an answer.
  if (!DecodeRecord(body.first(std::min(body.size(), kAttackPartyRecordSize)), res.Party)) return;
  AttackPartyRecord& party = res.Party;
  if (!IsKingdomNumber(party.OriginKingdom)) return;  // nowhere to send it back
  HoldInRange(party);
  // The result is encoded at the moment of the call, so the outcome, losses and regions must be
  // filled in before it.
  auto send_back = [&] {
    ctx.Out.Queue.push_back({"ATTACK_RESULTS", party.OriginKingdom, EncodeRecord(res)});
  };
  const bool planet = party.TargetLetter == kEntirePlanet;
  std::vector<char> defenders;
  if (planet) {
    for (char c = 'A'; c <= 'Y'; ++c)
      if (ctx.Rec.Empire(c).EmpireId > 0) defenders.push_back(c);
  } else {
    // When the target empire is gone or its letter has a new holder there is no battle, and the
    // party goes home with outcome 3 and its forces whole.
    if (party.TargetId <= 0 || !ctx.Rec.Holds(party.TargetLetter, party.TargetId)) {
      res.Outcome = 3;
      send_back();
      return;
    }
    defenders.push_back(static_cast<char>(party.TargetLetter));
  }
  const int32_t attack = Clamp32(TotalStrength(party));
  int64_t defence = 0;
  for (char c : defenders) {
    const int32_t s = InvasionDefence(ctx.Rec.Empire(c));
    // Against the whole planet each empire defends with half its strength, rounded down: defences
    // of 1000, 701 and 300 give 500 + 350 + 150 = 1000.
    defence += planet ? s / 2 : s;
  }
  const BattleResult battle = FightBattleQuietly(ctx.Rng, attack, Clamp32(defence), 0.8, 0.8);
  for (ParticipantEntry& e : party.Entries) {
    // The loss is rounded down and then subtracted, so survivors and losses add up to what was
    // sent, as IsResultOf demands. With a loss of 0.1, 333 soldiers become 33 lost and 300 left.
    e.SoldiersLost = ClampReal(e.Soldiers * battle.AttackerLoss);
    e.JetsLost = ClampReal(e.Jets * battle.AttackerLoss);
    e.TanksLost = ClampReal(e.Tanks * battle.AttackerLoss);
    e.Soldiers -= e.SoldiersLost;
    e.Jets -= e.JetsLost;
    e.Tanks -= e.TanksLost;
  }
  int64_t soldiers_lost = 0, bases_lost = 0, tanks_lost = 0;
  for (char c : defenders) {
    EmpireRecord& e = ctx.Rec.Empire(c);
    // Every defender loses the same fraction of the forces that counted in InvasionDefence; jets
    // are left alone.
    const int32_t s = ClampReal(e.Soldiers * battle.DefenderLoss);
    const int32_t m = ClampReal(e.MissileBases * battle.DefenderLoss);
    const int32_t t = ClampReal(e.Tanks * battle.DefenderLoss);
    e.Soldiers -= s;
    e.MissileBases -= m;
    e.Tanks -= t;
    soldiers_lost += s;
    bases_lost += m;
    tanks_lost += t;
  }
  res.DefenderSoldiersLost = Clamp32(soldiers_lost);
  res.DefenderMissileBasesLost = Clamp32(bases_lost);
  res.DefenderTanksLost = Clamp32(tanks_lost);

  const bool individual = party.Kind == 2;
  // This is a percentage: a single strike takes 20 and a group strike 10 of every 100 regions.
  const int32_t share = individual ? 20 : 10;
  std::vector<int32_t> counted(defenders.size(), 0);
  if (battle.AttackerWon) {
    res.Outcome = 1;
    int64_t taken = 0;
    std::vector<int32_t> due;
    for (char c : defenders) {
      // At 20 percent an empire of 255 regions owes 51, at 10 percent 25. All shares are fixed
      // before CaptureRegions changes the empires.
      due.push_back(static_cast<int32_t>(static_cast<int64_t>(std::max(TotalRegions(ctx.Rec.Empire(c)), 0)) * share / 100));
      taken += due.back();
    }
    // The party is credited with the sum of these shares, while the numbers CaptureRegions returns
    // go into the news.
    res.RegionsTaken = Clamp32(taken);
    for (size_t i = 0; i < defenders.size(); ++i) counted[i] = CaptureRegions(ctx.Rec.Empire(defenders[i]), due[i], ctx.Rng);
  } else {
    res.Outcome = 2;
  }
  send_back();

  const bool won = res.Outcome == 1;
  const std::string k = KingdomName(ctx, party.OriginKingdom);
  std::string sender;
  if (individual) {
    const PlanetRecord origin = ReconOf(ctx, party.OriginKingdom);
    sender = IsEmpireLetter(party.SenderLetter) ? CleanText(origin.EmpireName(party.SenderLetter - 'A'), 30) : "";
  }
  int64_t all_counted = 0;
  for (int32_t n : counted) all_counted += n;
  // One line for an invasion of the whole planet, with every region it took.
  if (planet)
    ctx.Out.News.push_back("Planetary Invasion from " + k + (won ? " - " + IntToText(all_counted) + " regions lost!" : " - RESULT: FAILURE!"));
  for (size_t i = 0; i < defenders.size(); ++i) {
    const EmpireRecord& e = ctx.Rec.Empire(defenders[i]);
    const std::string outcome = won ? " - " + IntToText(counted[i]) + " regions lost!" : " - RESULT: FAILURE!";
    if (!planet) {
      if (individual)
        ctx.Out.News.push_back(e.EmpireName + " invaded from " + k + " (" + sender + ")" + outcome);
      else
        ctx.Out.News.push_back(e.EmpireName + " invaded from " + k + outcome);
    }
    ReportRecord r;
    r.RecipientId = e.EmpireId;
    r.ReportStamp = ctx.Today;
    r.ReportLines[0] = ("Planetary Invasion From " + k + (individual ? " by " + sender : "")).substr(0, kReportLineLength);
    r.ReportLines[1] = std::string("Your forces ") + (won ? "were crushed by the enemy!" : "blew the enemy away!");
    if (won) {
      const int32_t left = std::max(TotalRegions(e), 0);
      // The loss is worked back from the regions left after the capture: 80 left at 20 percent
      // gives 80 / 0.8 - 80 = 20.
      const int64_t lost = static_cast<int64_t>(std::trunc(left / (1.0 - share / 100.0))) - left;
      r.ReportLines[2] = "You lost " + IntToText(lost) + " Regions!";
    }
    ctx.Out.Reports.push_back(std::move(r));
  }
}

void ReturnAttackParty(PacketContext& ctx, std::span<const uint8_t> body) {
  AttackResultsBody res;
  if (!DecodeRecord(body.first(std::min(body.size(), kAttackResultsSize)), res)) return;
  AttackPartyRecord& party = res.Party;
  // Only a party this board sent and still waits for comes home, once.
  std::vector<AttackPartyRecord>* out = ctx.SentParties;
  // The comparison runs on the counts as they arrived, before HoldInRange changes them, so a
  // negative number of survivors or losses is refused.
  const auto sent = out ? std::find_if(out->begin(), out->end(), [&](const AttackPartyRecord& p) { return IsResultOf(p, party); })
                        : std::vector<AttackPartyRecord>::iterator{};
  if (!out || sent == out->end()) {
    ctx.Out.Refusals.push_back("ATTACK_RESULTS from kingdom " + IntToText(party.TargetKingdom) +
                               " refused: it answers no attack party this board sent and still waits for");
    return;
  }
  // The party leaves the list before anything is credited, so a second copy of the same result
  // finds no match. The iterator is not valid after this.
  out->erase(sent);
  ctx.Out.SentPartiesChanged = true;
  HoldInRange(party);
  // Any outcome other than 1 or 2 is handled as a target not found: the forces come home and no
  // regions are credited.
  const int outcome = res.Outcome == 1 || res.Outcome == 2 ? res.Outcome : 3;
  const int64_t regions = std::max(res.RegionsTaken, 0);
  const std::string k = KingdomName(ctx, party.TargetKingdom);
  const bool planet = party.TargetLetter == kEntirePlanet;
  std::string e;
  if (!planet && IsEmpireLetter(party.TargetLetter))
    e = CleanText(ReconOf(ctx, party.TargetKingdom).EmpireName(party.TargetLetter - 'A'), 30);
  const std::string from = planet ? k : e + " (" + k + ")";
  const int64_t total = TotalStrength(party);
  if (outcome == 1)
    ctx.Out.News.push_back("An Attack Party has returned from " + from + " with " + IntToText(regions) + " regions!");
  else if (outcome == 2)
    ctx.Out.News.push_back("An Attack Party to " + from + " was met with defeat.");
  for (char c = 'A'; c <= 'Y'; ++c) {
    const ParticipantEntry& p = party.Entries[LetterSlot(c)];
    const int32_t strength = PartyStrength(p);
    EmpireRecord& home = ctx.Rec.Empire(c);
    // An entry without surviving strength, or whose letter no empire holds now, gets no report and
    // no credit.
    if (strength <= 0 || home.EmpireId <= 0) continue;
    ReportRecord r;
    r.RecipientId = home.EmpireId;
    r.ReportStamp = ctx.Today;
    if (outcome == 3) {
      r.ReportLines[0] = "An Attack Party has returned, but could not find their target!";
    } else {
      r.ReportLines[0] = ("An Attack Party has returned from " + from).substr(0, kReportLineLength);
      // Regions are shared by surviving strength and rounded down: of 50 regions, an empire with
      // 300 of a total of 900 gets 16. What the rounding drops goes to nobody.
      const int32_t share = total > 0 ? ClampReal(std::trunc(static_cast<double>(regions) * strength / static_cast<double>(total))) : 0;
      if (outcome == 2) {
        r.ReportLines[1] = "Your forces were crushed by the enemy!";
      } else {
        r.ReportLines[1] = "Your forces blew the enemy away and captured " + IntToText(share) + " Regions!";
        AddClamped(home.UnassignedRegions, share);
        // The product is made in 64 bits, as 133 times a share above about 16 million no longer
        // fits 32.
        AddClamped(home.Score, 133LL * share);
      }
    }
    r.ReportLines[2] = IntToText(p.Soldiers) + " Soldiers, " + IntToText(p.Jets) + " Jets, and " + IntToText(p.Tanks) + " Tanks returned home.";
    // ChargeForces took the whole force from the empire at departure, so only the survivors are
    // added back here.
    AddClamped(home.Soldiers, p.Soldiers);
    AddClamped(home.Jets, p.Jets);
    AddClamped(home.Tanks, p.Tanks);
    AddClamped(home.Commanders, p.Commanders);
    AddClamped(home.Carriers, p.Carriers);
    ctx.Out.Reports.push_back(std::move(r));
  }
}

}  // namespace cts
