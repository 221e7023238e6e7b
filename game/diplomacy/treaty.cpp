#include "game/diplomacy/treaty.h"

#include <algorithm>
#include <array>
#include <string>

#include "game/context.h"
#include "game/data/codec.h"
#include "game/data/news.h"
#include "game/economy/pending_file.h"
#include "game/session/status.h"

namespace cts {

namespace {

constexpr std::string_view kTreatyFile = "TREATY.CT";
constexpr std::string_view kScratchFile = "TREATY.PAK";
constexpr std::string_view kHelpFile = "CTTREATY.HLP";

struct TreatyEntry {
  std::string_view Name;
  std::string_view HelpKey;
};

// The treaty menu's keys '1'..'9': the seven treaties by their relation code,
// then the two actions.
constexpr std::array<TreatyEntry, 9> kTreatyEntries = {{
    {"Peace Treaty", "PEACETREATY"},
    {"Trade Agreement", "TRADEAGREEMENT"},
    {"Defense Agreement", "DEFENSEAGREEMENT"},
    {"Protective Alliance", "PROTECTIVEALLIANCE"},
    {"Soldier Alliance", "SOLDIERALLIANCE"},
    {"Tank Defense Plan", "TANKDEFENSE"},
    {"Full Defense Alliance", "FULLDEFENSE"},
    {"Break Pact Formally", "BREAKPACT"},
    {"View Treaties", "VIEWTREATIES"},
}};

bool IsTreatyCode(int32_t code) {
  return code >= RelationPeaceTreaty && code <= RelationFullDefenseAlliance;
}

bool IsLetter(uint8_t letter) { return letter >= 'A' && letter <= 'Y'; }

size_t Slot(char letter) { return static_cast<size_t>(LetterIndex(letter)); }

// The record's addressee still holds its slot.
bool RecipientPresent(const Game& g, const TreatyRecord& r) {
  return r.RecipientId > 0 && IsLetter(r.RecipientLetter) &&
         g.rec.Empire(static_cast<char>(r.RecipientLetter)).EmpireId == r.RecipientId;
}

bool SenderPresent(const Game& g, const TreatyRecord& r) {
  return IsLetter(r.SenderLetter) &&
         g.rec.Empire(static_cast<char>(r.SenderLetter)).EmpireId == r.SenderId;
}

void SetRelation(Game& g, char a, char b, int16_t code) {
  g.rec.Empire(a).Relation[Slot(b)] = code;
  g.rec.Empire(b).Relation[Slot(a)] = code;
}

std::vector<TreatyRecord> ReadTreaties(Game& g, bool* exists) {
  auto image = ReadPendingFile(g.File(kTreatyFile));
  if (exists) *exists = image.has_value();
  if (!image) return {};
  return DecodeTreatyFile(*image);
}

void RewriteTreaties(Game& g, const std::vector<TreatyRecord>& records) {
  ReplacePendingFile(g.File(kTreatyFile), g.File(kScratchFile), EncodeTreatyFile(records));
}

void WriteMenuLine(Door& d, char key, std::string_view name) {
  d.SetColour(2);
  d.Write("(");
  d.SetColour(14);
  d.Write(key);
  d.SetColour(2);
  d.Write(") ");
  d.SetColour(10);
  d.Write(name);
  d.NewLine();
}

void FileTreaty(Game& g, char target, int32_t kind) {
  TreatyRecord r;
  EmptyTreaty(r);
  r.SenderId = g.CurrentEmpire().EmpireId;
  r.SenderLetter = static_cast<uint8_t>(g.CurrentLetter);
  r.RecipientId = g.rec.Empire(target).EmpireId;
  r.RecipientLetter = static_cast<uint8_t>(target);
  r.TreatyKind = kind;
  AppendTreaty(g, r);
}

// Keys '1'..'7': a proposal of that treaty.
void ProposeTreaty(Game& g, int32_t code) {
  Door& d = g.door;
  const TreatyEntry& entry = kTreatyEntries[static_cast<size_t>(code - 1)];
  uint8_t& seen = g.CurrentEmpire().TreatyHelpSeen[static_cast<size_t>(code - 1)];
  if (seen == 0) {
    d.ShowFileSection(g.File(kHelpFile), entry.HelpKey);
    seen = 1;
  }
  const char target = ChooseTarget(g, false, 'R');
  if (target == '\r') return;
  d.Write(d.Highlight(entry.Name) + " proposed to " + d.Highlight(g.rec.Empire(target).EmpireName));
  d.NewLine();
  FileTreaty(g, target, code);
}

// Key '8': the formal break, only where there is a treaty to break.
void BreakTreaty(Game& g) {
  Door& d = g.door;
  const char target = ChooseTarget(g, false, 'R');
  if (target == '\r') return;
  if (g.CurrentEmpire().Relation[Slot(target)] == RelationNone) {
    d.WriteLine("But you don't have a treaty with that empire!");
    return;
  }
  d.Write("Message sent to " + d.Highlight(g.rec.Empire(target).EmpireName));
  d.NewLine();
  FileTreaty(g, target, kTreatyFormalBreak);
}

bool AnsweredSinceSave(const Game& g, size_t index) {
  return std::any_of(g.AfterSave.TreatyAnswers.begin(), g.AfterSave.TreatyAnswers.end(),
                     [index](const TreatyAnswer& a) { return a.Index == index; });
}

}  // namespace

std::string_view RelationName(int32_t code) {
  if (!IsTreatyCode(code)) return "None";
  return kTreatyEntries[static_cast<size_t>(code - 1)].Name;
}

std::vector<TreatyRecord> DecodeTreatyFile(std::span<const uint8_t> bytes) {
  std::vector<TreatyRecord> out;
  for (size_t pos = 0; pos + kTreatyRecordSize <= bytes.size(); pos += kTreatyRecordSize) {
    TreatyRecord r;
    if (DecodeRecord(bytes.subspan(pos, kTreatyRecordSize), r)) out.push_back(r);
  }
  return out;
}

std::vector<uint8_t> EncodeTreatyFile(const std::vector<TreatyRecord>& records) {
  ByteWriter w;
  for (const auto& r : records) EncodeRecord(r, w);
  return w.Take();
}

void AppendTreaty(Game& g, const TreatyRecord& r) {
  AppendPendingRecord(g.File(kTreatyFile), kTreatyRecordSize, EncodeRecord(r));
}

void EmptyTreaty(TreatyRecord& r) { r = TreatyRecord{}; }

void RunTreatyMenu(Game& g) {
  Door& d = g.door;
  for (;;) {
    d.NewLine();
    d.WriteStarTitle("Treaty Menu", 10);
    d.WriteDivider(30, 2);
    for (size_t i = 0; i < kTreatyEntries.size(); ++i) {
      if (d.KeyWaiting()) continue;
      WriteMenuLine(d, static_cast<char>('1' + i), kTreatyEntries[i].Name);
    }
    if (!d.KeyWaiting()) WriteMenuLine(d, '0', "Done");
    d.WriteDivider(30, 2);
    d.Write("Your choice? ");
    d.SetColour(15);
    const char key = d.GetChoice("0123456789\r", '\r');
    if (key == '0' || key == '\r') {
      d.WriteLine("Done");
      return;
    }
    const int32_t code = key - '0';
    d.WriteLine(kTreatyEntries[static_cast<size_t>(code - 1)].Name);
    if (IsTreatyCode(code)) {
      ProposeTreaty(g, code);
    } else if (code == kTreatyFormalBreak) {
      BreakTreaty(g);
    } else {
      ShowRelations(g, g.CurrentLetter);
    }
  }
}

void HandleTreatyMail(Game& g) {
  Door& d = g.door;
  bool exists = false;
  const std::vector<TreatyRecord> records = ReadTreaties(g, &exists);
  if (!exists) return;
  EmpireRecord& own = g.CurrentEmpire();
  for (size_t i = 0; i < records.size(); ++i) {
    const TreatyRecord& r = records[i];
    if (!RecipientPresent(g, r) || r.RecipientId != own.EmpireId) continue;
    if (AnsweredSinceSave(g, i)) continue;
    TreatyAnswer answer{i, r, "", r.SenderId};
    // A record from an empire that no longer holds its slot (removed ones
    // are voided by the maintenance; this is a damaged file) is only emptied.
    if (SenderPresent(g, r) && r.SenderLetter != static_cast<uint8_t>(g.CurrentLetter)) {
      const char sender = static_cast<char>(r.SenderLetter);
      const std::string& sender_name = g.rec.Empire(sender).EmpireName;
      if (IsTreatyCode(r.TreatyKind)) {
        const std::string_view kind = RelationName(r.TreatyKind);
        d.Write(d.Highlight(sender_name) + " proposes a " + d.Highlight(kind) + ".  Accept?");
        const bool accepted = d.AskYesNo() == 'Y';
        answer.Report = "\x0B" + own.EmpireName + "\x07" +
                        (accepted ? " accepted your " : " rejected your ") + "\x0B" +
                        std::string(kind) + "\x07" + " proposal.";
        if (accepted) SetRelation(g, g.CurrentLetter, sender, static_cast<int16_t>(r.TreatyKind));
      } else if (r.TreatyKind == kTreatyFormalBreak) {
        d.Write(d.Highlight(sender_name) + " formally broke all relations with you.");
        d.NewLine();
        answer.Report = "Your treaty with \x0B" + own.EmpireName + "\x07 has been broken.";
        SetRelation(g, g.CurrentLetter, sender, RelationNone);
      }
    }
    g.AfterSave.TreatyAnswers.push_back(std::move(answer));
  }
}

void CarryOutTreatyAnswers(Game& g) {
  std::vector<TreatyAnswer> answers;
  answers.swap(g.AfterSave.TreatyAnswers);
  if (answers.empty()) return;
  bool exists = false;
  std::vector<TreatyRecord> records = ReadTreaties(g, &exists);
  if (!exists) return;
  bool changed = false;
  for (const TreatyAnswer& a : answers) {
    // Only the very record that was answered (the file is compacted by the
    // maintenance alone, before any visit's answers).
    if (a.Index < records.size() && records[a.Index] == a.Record) {
      EmptyTreaty(records[a.Index]);
      changed = true;
    }
  }
  if (!changed) return;
  RewriteTreaties(g, records);
  for (const TreatyAnswer& a : answers) {
    if (!a.Report.empty()) AddReport(g, a.Report, static_cast<int16_t>(a.ReportTo));
  }
}

void ShowRelations(Game& g, char letter) {
  Door& d = g.door;
  d.SetColour(15);
  d.NewLine();
  d.SetColour(1);
  d.Write("-*");
  d.SetColour(15);
  d.Write("Relations");
  d.SetColour(1);
  d.Write("*-");
  d.NewLine();
  d.NewLine();
  d.SetColour(15);
  d.Write("Id   Empire Name                          Relations");
  d.NewLine();
  d.WriteDivider(75, 1);
  const EmpireRecord& listed = g.rec.Empire(letter);
  for (int i = 0; i < kEmpireCount; ++i) {
    const char slot = IndexLetter(i);
    const EmpireRecord& e = g.rec.Empire(slot);
    if (e.EmpireId < 0 || slot == letter) continue;
    if (d.KeyWaiting()) continue;
    d.SetColour(1);
    d.Write("[");
    d.SetColour(15);
    d.Write(slot);
    d.SetColour(1);
    d.Write("]");
    d.SetColour(11);
    std::string name = e.EmpireName;
    if (name.size() < 40) name.append(40 - name.size(), ' ');
    d.Write("  " + name);
    d.SetColour(9);
    d.Write(RelationName(listed.Relation[static_cast<size_t>(i)]));
    d.NewLine();
  }
  d.WriteDivider(75, 1);
}

void CompactTreaties(Game& g) {
  bool exists = false;
  const std::vector<TreatyRecord> records = ReadTreaties(g, &exists);
  if (!exists) return;
  std::vector<TreatyRecord> kept;
  for (const TreatyRecord& r : records) {
    if (r.TreatyKind > kTreatyHandled && RecipientPresent(g, r)) kept.push_back(r);
  }
  RewriteTreaties(g, kept);
}

void VoidTreaties(Game& g, int32_t empire_id) {
  bool exists = false;
  std::vector<TreatyRecord> records = ReadTreaties(g, &exists);
  if (!exists) return;
  bool changed = false;
  for (TreatyRecord& r : records) {
    if (r.SenderId == empire_id) {
      EmptyTreaty(r);
      changed = true;
    }
  }
  if (changed) RewriteTreaties(g, records);
}

void ClearRelations(Game& g, char letter) {
  for (int i = 0; i < kEmpireCount; ++i) SetRelation(g, IndexLetter(i), letter, RelationNone);
}

}  // namespace cts
