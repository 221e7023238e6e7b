/*
 * Carries a terrorist operation from the player's menu to the target's board and its result back.
 * TerroristOperations builds a TERRORIST_OP packet, adds the same body to the waiting list in
 * SENTOPS.CT and charges the empire in one commit. ResolveTerroristOp decides the operation
 * against the local empire, changes that empire in ctx.Rec and queues a TERRORIST_RESULT.
 * DeliverTerroristResult accepts that result only while a matching operation is still on the
 * waiting list, then strikes it off and reports to the sender. The letters, ids and kingdoms must
 * therefore travel there and back unchanged.
 */
#include "game/planetary/terrorist_ops.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/text.h"
#include "game/context.h"
#include "base/file.h"
#include "game/files/game_files.h"
#include "game/planetary/planetary_menu.h"
#include "game/planetary/packet_queue.h"

namespace cts {

namespace {

constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max();

std::string DateText(const DateTime7& d) { return IntToText(d.Month) + "/" + IntToText(d.Day) + "/" + IntToText(d.Year); }

// The loss of a share of a count, taken away from it; the amount lost.
int32_t Lose(int32_t& count, double share) {
  // The fraction is dropped and the loss is held between 0 and the count, so a count of 0 or less
  // loses nothing. A count of 101 with a share of 0.5 gives 50.5, so 50 are lost and 51 stay.
  const double lost = std::trunc(static_cast<double>(count) * share);
  const int32_t n = static_cast<int32_t>(std::clamp(lost, 0.0, static_cast<double>(std::max(count, 0))));
  count -= n;
  return n;
}

// The packet is addressed to SenderKingdom, the kingdom that sent the operation, so it goes back
// the way the operation came.
void QueueResult(PacketContext& ctx, const TerroristResultBody& res) {
  ctx.Out.Queue.push_back({"TERRORIST_RESULT", res.SenderKingdom, EncodeRecord(res)});
}

}  // namespace

Status ReadSentOps(Game& g, std::vector<TerroristOpBody>& out) {
  Result<std::vector<uint8_t>> bytes = RecordFile(g.File(kSentOpsFile), kTerroristOpSize).ReadAll();
  // A list that is not there yet counts as empty. Any other read failure returns before out is
  // touched.
  if (!bytes && !IsNotThere(bytes.status()))
    return Status::Error(bytes.code(), std::string(kSentOpsFile) + " could not be read: " + bytes.reason());
  out = bytes ? DecodeRecords<TerroristOpBody>(*bytes, kTerroristOpSize) : std::vector<TerroristOpBody>{};
  return Status::Ok();
}

// Entries are cut from the front, which holds the oldest because new operations are pushed at the
// back. With 2501 waiting, the first one is left out.
std::vector<uint8_t> EncodeSentOps(const std::vector<TerroristOpBody>& ops) {
  const size_t skip = ops.size() > kMaxSentOps ? ops.size() - kMaxSentOps : 0;
  return EncodeRecords(std::span<const TerroristOpBody>(ops).subspan(skip));
}

// Kind and agents take no part, so two operations by one empire on the same target match the same
// result. Each result still strikes off just one of them.
bool IsResultOf(const TerroristOpBody& sent, const TerroristResultBody& back) {
  return sent.SenderLetter == back.SenderLetter && sent.SenderId == back.SenderId &&
         sent.TargetLetter == back.TargetLetter && sent.TargetId == back.TargetId &&
         sent.SenderKingdom == back.SenderKingdom && sent.TargetKingdom == back.TargetKingdom;
}

int32_t TerroristOpCost(const EmpireRecord& e) {
  // The product is formed in 64 bits and capped to what a coin count can hold: 100 regions cost
  // 202400, and from 1061010 regions on the price stays at 2147483647.
  return static_cast<int32_t>(std::clamp<int64_t>(2024LL * TotalRegions(e), 0, kMaxCount));
}

// Nothing is charged or queued until the kind, the kingdom and the target are all chosen; leaving
// at an earlier step returns the default status. The caller works out the cost, and the same
// figure is tested and taken off.
PlanetaryStatus TerroristOperations(Game& g, const PlanetView& view, int32_t cost) {
  Door& d = g.door;
  if (g.CurrentEmpire().Coins < cost) {
    d.WriteLine("You can't afford that!");
    return {};
  }
  if (g.CurrentEmpire().TerrorOpsToday >= kTerrorOpsPerPeriod) {
    d.WriteLine("Limit ten Terrorist Operations per day!");
    return {};
  }
  // The order is part of the packet format: the position, counted from 1, becomes op.Kind and
  // selects the case in ResolveTerroristOp.
  static const char* const kKinds[] = {"Send Spy",         "Bomb Intelligence", "Demoralize",
                                       "Cause Dissensions", "Bomb AirBases",     "Random Shootings",
                                       "Aid Rebellions",   "Bomb Food Stores",  "Bomb Coins Bank"};
  std::array<MenuItem, 9> items{};
  for (size_t i = 0; i < items.size(); ++i) items[i].Name = kKinds[i];
  const MenuStatus status{g.CurrentEmpire().Coins, g.CurrentEmpire().TurnsLeft};
  const int kind = d.ItemMenu("Terrorist Ops", MenuColours{}, '9', false, &status, items) - '0';
  if (kind < 1 || kind > 9) return {};
  const int k = ChooseKingdom(g, view, false);
  if (k == 0) return {};
  const char target = ChoosePlanetTarget(g, view, k);
  if (target == kAborted) return {};
  // What the turn changed so far is saved first; the operation, its price
  // and its count then reach the disk together.
  SaveTurnSoFar(g);
  EmpireRecord& e = g.CurrentEmpire();
  TerroristOpBody op;
  op.SenderLetter = static_cast<uint8_t>(g.CurrentLetter);
  op.TargetLetter = static_cast<uint8_t>(target);
  op.SenderId = e.EmpireId;
  // The id comes from the recon as the menu loaded it. The target's board checks it against the
  // slot, so an operation does not hit a newer empire that took over the same letter.
  op.TargetId = view.Of(k).Ids[static_cast<size_t>(target - 'A')];
  op.SenderKingdom = g.planet.Settings.OwnKingdom;
  op.TargetKingdom = static_cast<int16_t>(k);
  // The strength is fixed at the moment of sending. The agents are only counted here, not taken
  // from the empire.
  op.Agents = e.Agents;
  op.Kind = static_cast<int16_t>(kind);
  FileCommit c;
  AddToQueue(c, {{"TERRORIST_OP", static_cast<int16_t>(k), EncodeRecord(op)}});
  // Its result is taken when it comes back, once.
  std::vector<TerroristOpBody> sent;
  // This return comes before the empire is charged and before c is committed.
  if (Status st = ReadSentOps(g, sent); !st) return PlanetaryStatus::End(st.code, st.reason);
  sent.push_back(op);
  c.Put(std::string(kSentOpsFile), EncodeSentOps(sent));
  // Both changes must come before the commit, or the saved empire would lack them.
  e.TerrorOpsToday += 1;
  e.Coins -= cost;
  return CommitPlayerAction(g, std::move(c));
}

// The steps run from refusal to effect: an unreadable body or a bad sender kingdom is dropped
// without an answer, and every later exit queues exactly one result.
void ResolveTerroristOp(PacketContext& ctx, std::span<const uint8_t> body) {
  TerroristOpBody op;
  if (!DecodeRecord(body, op)) return;
  if (!IsKingdomNumber(op.SenderKingdom)) return;  // nowhere to answer
  TerroristResultBody res;
  res.Stamp = ctx.Today;
  // All six fields that IsResultOf compares are copied back as they came, or the sender's board
  // would refuse the result.
  res.TargetLetter = op.TargetLetter;
  res.SenderLetter = op.SenderLetter;
  res.SenderId = op.SenderId;
  res.TargetId = op.TargetId;
  res.TargetKingdom = op.TargetKingdom;
  res.SenderKingdom = op.SenderKingdom;
  const std::string here = KingdomName(ctx, ctx.OwnKingdom);

  // Only a founded empire still in its slot is a target.
  if (op.TargetId <= 0 || !ctx.Rec.Holds(op.TargetLetter, op.TargetId)) {
    res.Title = "Your agents could not locate their target on " + here + ".";
    QueueResult(ctx, res);
    return;
  }
  EmpireRecord& t = ctx.Rec.Empire(static_cast<char>(op.TargetLetter));
  const std::string e = t.EmpireName;
  // A negative count in the packet is taken as no agents.
  const int32_t agents = std::max(op.Agents, 0);
  // The sum is made in 64 bits and capped, because two large counts could pass the 32-bit range
  // that Random takes.
  const int64_t pool = std::min<int64_t>(static_cast<int64_t>(agents) + std::max(t.Agents, 0), kMaxCount);
  // With 300 agents sent against 100 at home the pool is 400, and the operation gets through on a
  // roll below 300.
  const bool through = ctx.Rng.Random(static_cast<int32_t>(pool)) < agents;
  const int32_t victim = static_cast<int16_t>(op.TargetId);  // as a one-line report holds it

  if (!through) {
    const PlanetRecord sender = ReconOf(ctx, op.SenderKingdom);
    // The letter is checked first because it becomes an index into the recon's names; a bad letter
    // leaves the name empty.
    const std::string name =
        IsEmpireLetter(op.SenderLetter) ? CleanText(sender.EmpireName(op.SenderLetter - 'A'), 30) : "";
    res.Title = "Agents of yours were caught in " + e + ".";
    ctx.Out.Reports.push_back(OneLineReportOn(
        ctx.Today, "Agents from " + name + " (" + KingdomName(ctx, op.SenderKingdom) + ") were caught in your empire!",
        victim));
    QueueResult(ctx, res);
    return;
  }
  // Spying changes nothing and returns before the report below, so the target is told only of
  // agents who were caught.
  if (op.Kind == 1) {
    res.Title = "Military Status of " + e + ":    Soldiers = " + IntToText(t.Soldiers) + "    Jets = " + IntToText(t.Jets);
    res.Detail = "Missile Bases = " + IntToText(t.MissileBases) + "   Tanks = " + IntToText(t.Tanks) + "   Morale = " +
                 IntToText(t.Morale) + "%";
    QueueResult(ctx, res);
    return;
  }
  // The empty result is still sent so that the sender's board can strike the operation off its
  // list.
  if (op.Kind < 2 || op.Kind > 9) {
    QueueResult(ctx, res);  // nothing known to do: an empty result
    return;
  }
  res.Title = "Date : " + DateText(ctx.Now) + "          Target: " + e + " (" + here + ")";
  RandomSource& rng = ctx.Rng;
  std::string report;
  switch (op.Kind) {
    case 2: {
      // The roll adds hundredths to a floor of 0.8, so a roll of 0 takes 80 of 100 agents.
      const int32_t n = Lose(t.Agents, rng.Random(10) / 100.0 + 0.8);
      res.Detail = "Intelligence Agencies successfully bombed!";
      report = "Intelligence centers bombed!  " + IntToText(n) + " Agents killed!";
      break;
    }
    case 3:
      // Multiplying first, in 64 bits, keeps the precision and avoids overflow: a morale of 100
      // becomes 66.
      t.Morale = static_cast<int32_t>(static_cast<int64_t>(t.Morale) * 2 / 3);
      res.Detail = "Enemy Forces Demoralized!";
      report = "Alcohol and Drugs demoralized your forces!";
      break;
    case 4: {
      const int32_t n = Lose(t.Soldiers, rng.Random(10) / 100.0 + 0.8);
      res.Detail = "Enemy dissent successful!";
      report = IntToText(n) + " troops fled your realm!";
      break;
    }
    case 5: {
      const int32_t n = Lose(t.Jets, rng.Random(15) / 100.0 + 0.7);
      res.Detail = "Air bases successfully bombed!";
      report = IntToText(n) + " jets deserted your realm!";
      break;
    }
    case 6: {
      const int32_t n = Lose(t.Population, rng.Random(5) / 100.0 + 0.9);
      // Support falls along with the population, from 100 to 87, though the report names only the
      // dead.
      t.PopularSupport = static_cast<int32_t>(static_cast<int64_t>(t.PopularSupport) * 7 / 8);
      res.Detail = "Agents killed many civilians in random shootings!";
      report = IntToText(n) + " killed in random shootings!";
      break;
    }
    case 7:
      // A support of 100 becomes 71.
      t.PopularSupport = static_cast<int32_t>(static_cast<int64_t>(t.PopularSupport) * 5 / 7);
      res.Detail = "Agents aided rebellions throughout the realm!";
      report = "Rebellions in the country suddenly gained massive support!";
      break;
    case 8: {
      // There is no floor here, so a roll of 0 destroys nothing.
      const int32_t n = Lose(t.Food, rng.Random(75) / 100.0);
      res.Detail = "Agents bombed food storages throughout the realm!";
      report = IntToText(n) + " food destroyed in multiple explosions!";
      break;
    }
    case 9: {
      // At least half is lost: a roll of 0 takes 500 of 1001 coins.
      const int32_t n = Lose(t.Coins, rng.Random(25) / 100.0 + 0.5);
      res.Detail = "Agents bombed Coins supplies throughout the realm!";
      report = IntToText(n) + " coins supplies destroyed in multiple explosions!";
      break;
    }
  }
  ctx.Out.Reports.push_back(OneLineReportOn(ctx.Today, report, victim));
  QueueResult(ctx, res);
}

// The result must match a waiting operation before anything in it is used for a report.
void DeliverTerroristResult(PacketContext& ctx, std::span<const uint8_t> body) {
  TerroristResultBody res;
  if (!DecodeRecord(body, res)) return;
  // Only an operation this board sent and still waits for is answered, once.
  std::vector<TerroristOpBody>* sent = ctx.SentOps;
  const auto op = sent ? std::find_if(sent->begin(), sent->end(), [&](const TerroristOpBody& o) { return IsResultOf(o, res); })
                       : std::vector<TerroristOpBody>::iterator{};
  // The null test comes first, since without a list op is an empty iterator that must not be
  // compared.
  if (!sent || op == sent->end()) {
    ctx.Out.Refusals.push_back("TERRORIST_RESULT from kingdom " + IntToText(res.TargetKingdom) +
                               " refused: it answers no operation this board sent and still waits for");
    return;
  }
  // Struck off before the empire is looked up, so the entry goes even when the sender has left its
  // slot, and a second copy of the result finds no match unless a like operation still waits.
  sent->erase(op);
  ctx.Out.SentOpsChanged = true;
  if (res.SenderId <= 0 || !ctx.Rec.Holds(res.SenderLetter, res.SenderId)) return;  // left the slot
  ReportRecord r;
  r.RecipientId = res.SenderId;
  // Both texts were written at another board, so they are cleaned and held to the report's line
  // length here.
  r.ReportLines[0] = CleanText(res.Title, kReportLineLength);
  r.ReportLines[1] = CleanText(res.Detail, kReportLineLength);
  r.ReportStamp = ctx.Today;
  ctx.Out.Reports.push_back(std::move(r));
}

}  // namespace cts
