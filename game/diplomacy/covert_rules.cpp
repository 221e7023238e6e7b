// The rules of covert operations that run with no caller on the line: the
// success roll and the settling of filed operations.
#include <algorithm>
#include <cstdint>
#include <string>

#include "game/diplomacy/covert.h"
#include "game/rules/economy_math.h"
#include "platform/random.h"

namespace cts {

namespace {

// A report text's highlighted name or number.
std::string Named(const std::string& name) { return "\x0B" + name + "\x07"; }

// Lowers value by drop, but never below floor (a value already below the
// floor is left as it is).
void LowerTo(int32_t& value, int32_t drop, int32_t floor) {
  // Without this early return the max below would raise a value of 3 to a floor of 5. A value of 7
  // with a drop of 8 gives -1 and ends at 5.
  if (value <= floor) return;
  value = std::max(ClampToInt32(static_cast<int64_t>(value) - drop), floor);
}

// Works in 64 bits, so an extreme difference is clamped where 32-bit arithmetic would overflow.
void Subtract(int32_t& value, int32_t amount) {
  value = ClampToInt32(static_cast<int64_t>(value) - amount);
}

// One kind of target: the field hit, the range of the loss in percent and the two report texts.
// The percentage is Base plus a draw on Spread, so Base 5 with a draw of 3 asks for 8 percent.
struct BombingTarget {
  int32_t EmpireRecord::*Field;
  int32_t Base;
  int32_t Spread;
  const char* SenderText;
  const char* TargetText;
};

constexpr BombingTarget kBombingTargets[6] = {
    {&EmpireRecord::Population, 5, 10, "Your agent bombed Civilians in ",
     " Civilians were killed in random bombings!"},
    {&EmpireRecord::Soldiers, 5, 5, "Your agent bombed Soldiers in ",
     " Soldiers were killed in random bombings!"},
    {&EmpireRecord::Agents, 5, 5, "Your agent bombed Agents in ",
     " Agents were killed in random bombings!"},
    {&EmpireRecord::Tanks, 5, 3, "Your agent bombed Tanks in ",
     " Tanks were destroyed in random bombings!"},
    {&EmpireRecord::Jets, 5, 3, "Your agent bombed Jets in ",
     " Jets were destroyed in random bombings!"},
    {&EmpireRecord::Food, 20, 70, "Your agent bombed Food Storages in ",
     " Megatons of Food was destroyed in random bombings!"},
};

// Settles records one at a time against the live empire table, so each operation sees what the
// earlier ones changed. It holds references to the table and the random source, which must outlive
// it. Reports pile up inside until TakeReports moves them out.
class Settler {
 public:
  Settler(EmpireTable& empires, double today, RandomSource& rng)
      : empires_(empires), today_(today), rng_(rng) {}

  void Settle(const CovertOpRecord& r) {
    // Damaged letters, and a sender no longer in its slot (the maintenance
    // voids the operations of removed empires), settle nothing.
    if (!IsEmpireLetter(r.SenderLetter) || !IsEmpireLetter(r.TargetLetter)) return;
    const char a = static_cast<char>(r.SenderLetter);
    const char t = static_cast<char>(r.TargetLetter);
    if (Empire(a).EmpireId != r.SenderId) return;
    // The sender is still there, so it gets a report, but the agent does not come home.
    if (Empire(t).EmpireId != r.TargetId) {
      Report(r.SenderId, "Your agent could not find his target.");
      return;
    }
    EmpireRecord& attacker = Empire(a);
    EmpireRecord& target = Empire(t);
    const std::string tn = Named(target.EmpireName);
    const std::string an = Named(attacker.EmpireName);
    switch (r.Operation) {
      case CovertStirRevolts:
        if (Roll(a, t, 1)) {
          // A draw of 2 makes the drop 7: support of 30 falls to 23, support of 10 stops at 5.
          LowerTo(target.PopularSupport, 5 + rng_.Random(4), 5);
          ComeHome(attacker);
          Report(r.SenderId, "Your agents were successful in stirring revolts in " + tn + ".");
          Report(r.TargetId, "Your public opinion dropped due to revolts around the countryside!");
        } else {
          Report(r.SenderId, "Your agents failed to stir revolts in " + tn + ".");
          Report(r.TargetId, an + " was found stirring revolts in your empire!");
        }
        break;
      case CovertSetUp: SetUp(r, a, t); break;
      case CovertDissensions:
        if (Roll(a, t, 1)) {
          const int32_t up = rng_.Random(10);  // drawn in this order
          // A first draw of 9 and a second of 2 give 17 percent. Both draws in one expression
          // would leave their order to the compiler, and the same random sequence could then give
          // another result.
          const int32_t p = 10 + up - rng_.Random(10);
          // Taken before the subtraction, because the report to the target quotes this number.
          const int32_t loss = PercentOf(target.Soldiers, p);
          Subtract(target.Soldiers, loss);
          ComeHome(attacker);
          Report(r.SenderId, "Your agent successfully caused dissension in " + tn + ".");
          const std::string lost = Named(std::to_string(loss));
          Report(r.TargetId, "You lost " + lost + " soldiers in dissensions.");
        } else {
          Report(r.SenderId, "Your agent failed to cause dissensions in " + tn + ".");
          Report(r.TargetId, an + " was caught trying to support dissensions!");
        }
        break;
      case CovertDemoralize:
        // Divisor 2 counts only half of the attacker's agents, which makes this harder than
        // stirring revolts; bribery uses 3.
        if (Roll(a, t, 2)) {
          LowerTo(target.Morale, 5 + rng_.Random(5), 5);
          ComeHome(attacker);
          Report(r.SenderId, "Your agent successfully demoralized forces in " + tn + ".");
          Report(r.TargetId, "Alcohol caused a military morale drop in your empire.");
        } else {
          Report(r.SenderId, "You failed to demoralize forces in " + tn + ".");
          Report(r.TargetId, an + " was caught trying to demoralize your forces!");
        }
        break;
      case CovertBombing:
        if (Roll(a, t, 2)) {
          ComeHome(attacker);
          const BombingTarget& b = kBombingTargets[rng_.Random(6) % 6];
          // A reference through the member pointer, so the subtraction below changes the target's
          // own record.
          int32_t& field = target.*b.Field;
          const int32_t loss = PercentOf(field, b.Base + rng_.Random(b.Spread));
          Subtract(field, loss);
          Report(r.SenderId, b.SenderText + tn + ".");
          Report(r.TargetId, Named(std::to_string(loss)) + b.TargetText);
        } else {
          Report(r.SenderId, "You failed to bomb targets in " + tn + ".");
          Report(r.TargetId, an + " tried to bomb your Empire!");
        }
        break;
      case CovertBribery:
        if (Roll(a, t, 3)) {
          ComeHome(attacker);
          // From here on CovertRoll doubles this attacker's agents against the target, and the
          // menu lists the target under Expose and refuses a second bribe. The target gets no
          // report of a success.
          attacker.BribedAgent[LetterSlot(t)] = 1;
          Report(r.SenderId, "Your agent successfully bribed an agent in " + tn + ".");
        } else {
          Report(r.SenderId, "You failed to bribe an agent in " + tn + ".");
          Report(r.TargetId, an + " was caught trying to bribe one of your agents!");
        }
        break;
      // Keys 1, 6 and 9 would end here without a report; the record is still cleared by
      // SettleCovertOps.
      default: break;  // not an operation that is filed
    }
  }

  // Leaves the settler's own list moved from, so it is called once, after the last record.
  std::vector<CovertReport> TakeReports() { return std::move(reports_); }

 private:
  EmpireRecord& Empire(char letter) { return empires_[LetterSlot(letter)]; }
  bool Roll(char a, char t, int32_t divisor) {
    return CovertRoll(empires_, a, t, divisor, today_, rng_);
  }
  // Gives back the agent taken off when the operation was filed. Only successes call it, so a
  // failed operation costs the agent for good. The sum is made in 64 bits, so a full count stays
  // at the limit.
  void ComeHome(EmpireRecord& attacker) { attacker.Agents = ClampToInt32(int64_t{attacker.Agents} + 1); }
  void Report(int32_t to, std::string text) { reports_.push_back({to, std::move(text)}); }

  void SetUp(const CovertOpRecord& r, char a, char t) {
    // The second empire must still be the one chosen, like the target.
    if (!IsEmpireLetter(r.SecondLetter) ||
        Empire(static_cast<char>(r.SecondLetter)).EmpireId != r.SecondId) {
      Report(r.SenderId, "Your agent could not find his target.");
      return;
    }
    const char s = static_cast<char>(r.SecondLetter);
    EmpireRecord& attacker = Empire(a);
    EmpireRecord& target = Empire(t);
    EmpireRecord& second = Empire(s);
    const std::string tn = Named(target.EmpireName);
    const std::string sn = Named(second.EmpireName);
    // Both victims must be beaten, and the second roll is drawn only when the first succeeds. A
    // first success raises the attacker's score even if the second roll then fails.
    if (Roll(a, t, 1) && Roll(a, s, 1)) {
      ComeHome(attacker);
      // The relation is stored once in each empire's record, so both sides are reset together.
      target.Relation[LetterSlot(s)] = RelationNone;
      second.Relation[LetterSlot(t)] = RelationNone;
      Report(r.SenderId, "Your agent successfully set up " + tn + " and " + sn + ".");
      Report(r.TargetId, sn + " attacked you but lost.");
      Report(r.SecondId, tn + " attacked you but lost.");
    } else {
      const std::string caught = Named(attacker.EmpireName) + "was caught trying to set you up.";
      Report(r.SenderId, "Your agents failed to set up " + tn + " and " + sn + ".");
      Report(r.TargetId, caught);
      Report(r.SecondId, caught);
    }
  }

  EmpireTable& empires_;
  double today_;
  RandomSource& rng_;
  std::vector<CovertReport> reports_;
};

}  // namespace

// Decides one attempt and, on success, raises the attacker's Score in the table. After the
// exposure test, a draw of 0 wins outright; otherwise the agents are weighed. With 100 agents,
// divisor 2 and a bribed agent the attacker counts 100; against 300 the draw is made on 400 and
// must be below 100.
bool CovertRoll(EmpireTable& empires, char attacker, char target, int32_t divisor, double today,
                RandomSource& rng) {
  EmpireRecord& a_rec = empires[LetterSlot(attacker)];
  const EmpireRecord& t_rec = empires[LetterSlot(target)];
  // The target is exposing the attacker's operations.
  if (t_rec.BribeTime[LetterSlot(attacker)] > today && rng.Random(10) != 0) return false;
  bool success = rng.Random(10) == 0;
  if (!success) {
    // Whole division: a single agent at divisor 2 counts as 0, and doubling keeps it 0. The max
    // guards against a divisor of zero.
    int64_t a = a_rec.Agents / std::max<int32_t>(divisor, 1);
    if (a_rec.BribedAgent[LetterSlot(target)] != 0) a *= 2;
    int64_t t = t_rec.Agents;
    // Halving both sides together roughly keeps their ratio while bounding the sum: 100000 against
    // 40000 becomes 25000 against 10000.
    while (a > 32767 || t > 32767) {
      a /= 2;
      t /= 2;
    }
    success = rng.Random(ClampToInt32(a + t)) < a;
  }
  if (success) a_rec.Score = ClampToInt32(int64_t{a_rec.Score} + rng.Random(30));
  return success;
}

// Works through the records in order and blanks each in place, so the vector keeps its length and
// a second pass over it finds nothing to do. The reports are handed back for the caller to
// deliver.
std::vector<CovertReport> SettleCovertOps(EmpireTable& empires,
                                          std::vector<CovertOpRecord>& records, double today,
                                          RandomSource& rng) {
  Settler settler(empires, today, rng);
  for (CovertOpRecord& r : records) {
    if (r.Operation == CovertNone) continue;
    settler.Settle(r);
    // Cleared whatever the outcome, even when Settle turned the record away, so no operation is
    // tried twice.
    ClearCovertOp(r);
  }
  return settler.TakeReports();
}

void ClearCovertOp(CovertOpRecord& r) { r = CovertOpRecord{}; }

}  // namespace cts
