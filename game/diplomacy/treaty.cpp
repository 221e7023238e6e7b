/*
 * Treaty dealings travel as records in TREATY.CT: the menu files a proposal or a formal break as
 * one record, and the relation between the two empires stays as it was until the addressee's mail
 * is handled. That step puts each record to the player as a question or a notice, writes the
 * resulting code into both Relation arrays, empties the record and commits. Records name an empire
 * by slot letter and id together, so a newcomer in a freed slot is not taken for the old holder.
 * The maintenance functions queue their changes to the file without committing them.
 */
#include "game/diplomacy/treaty.h"

#include <array>
#include <string>

#include "game/context.h"
#include "game/files/game_files.h"
#include "game/files/news.h"
#include "game/files/pending_file.h"
#include "game/records/codec.h"
#include "game/screens/status.h"

namespace cts {

namespace {

constexpr std::string_view kTreatyFile = "TREATY.CT";
constexpr std::string_view kHelpFile = "CTTREATY.HLP";

// The help sections of the treaty menu's keys '1'..'9': the seven treaties
// by their relation code, then the two actions.
constexpr std::array<std::string_view, 9> kHelpKeys = {
    "PEACETREATY", "TRADEAGREEMENT", "DEFENSEAGREEMENT", "PROTECTIVEALLIANCE", "SOLDIERALLIANCE",
    "TANKDEFENSE", "FULLDEFENSE",    "BREAKPACT",        "VIEWTREATIES",
};

constexpr int32_t kViewTreatiesKey = 9;  // the menu's key for the list

// The menu's names: the treaties' relation names, then the two actions.
std::string_view EntryName(int32_t key_code) {
  if (key_code == kTreatyFormalBreak) return "Break Pact Formally";
  if (key_code == kViewTreatiesKey) return "View Treaties";
  return RelationName(key_code);
}

// Relies on the treaty codes being contiguous. The menu uses it to keep the two action keys away
// from ProposeTreaty, and the mail to tell a proposal from a break or an unknown kind.
bool IsTreatyCode(int32_t code) {
  return code >= RelationPeaceTreaty && code <= RelationFullDefenseAlliance;
}

// The record's addressee still holds its slot.
bool RecipientPresent(const Game& g, const TreatyRecord& r) {
  return r.RecipientId > 0 && g.rec.Holds(r.RecipientLetter, r.RecipientId);
}

bool SenderPresent(const Game& g, const TreatyRecord& r) {
  return g.rec.Holds(r.SenderLetter, r.SenderId);
}

// Overwrites whatever code the pair had, so a newly accepted treaty replaces the older one instead
// of adding to it. Changes memory only; the caller sees to the commit.
void SetRelation(Game& g, char a, char b, int16_t code) {
  g.rec.Empire(a).Relation[LetterSlot(b)] = code;
  g.rec.Empire(b).Relation[LetterSlot(a)] = code;
}

// A missing file and a file without records both give an empty list; only exists tells them apart.
// Callers stop on a missing file, so upkeep does not create one.
std::vector<TreatyRecord> ReadTreaties(Game& g, bool* exists) {
  auto image = ReadPendingFile(g, kTreatyFile);
  if (exists) *exists = image.has_value();
  if (!image) return {};
  return DecodeTreatyFile(*image);
}

void RewriteTreaties(Game& g, const std::vector<TreatyRecord>& records) {
  PutPendingFile(g, kTreatyFile, EncodeTreatyFile(records));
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

// Serves proposals and breaks alike; only the kind differs. Append comes before commit, as the
// append by itself only queues the record.
void FileTreaty(Game& g, char target, int32_t kind) {
  TreatyRecord r;
  EmptyTreaty(r);
  r.SenderId = g.CurrentEmpire().EmpireId;
  r.SenderLetter = static_cast<uint8_t>(g.CurrentLetter);
  r.RecipientId = g.rec.Empire(target).EmpireId;
  r.RecipientLetter = static_cast<uint8_t>(target);
  r.TreatyKind = kind;
  AppendTreaty(g, r);
  CommitAction(g);
}

// Keys '1'..'7': a proposal of that treaty.
void ProposeTreaty(Game& g, int32_t code) {
  Door& d = g.door;
  // A reference into the empire record, so setting it below marks the help as seen for good. Code
  // 1 uses entry 0, and code 7 entry 6.
  uint8_t& seen = g.CurrentEmpire().TreatyHelpSeen[static_cast<size_t>(code - 1)];
  if (seen == 0) {
    d.ShowFileSection(g.File(kHelpFile), kHelpKeys[static_cast<size_t>(code - 1)]);
    // Set before a target is chosen: a player who then backs out is not shown this section again.
    seen = 1;
  }
  const char target = ChooseTarget(g, false, 'R');
  if (target == '\r') return;
  FileTreaty(g, target, code);  // on disk before the caller is told
  d.Write(d.Highlight(EntryName(code)) + " proposed to " +
          d.Highlight(g.rec.Empire(target).EmpireName));
  d.NewLine();
}

// Key '8': the formal break, only where there is a treaty to break.
void BreakTreaty(Game& g) {
  Door& d = g.door;
  const char target = ChooseTarget(g, false, 'R');
  if (target == '\r') return;
  // Looking at the caller's own side is enough, because SetRelation writes both sides alike.
  if (g.CurrentEmpire().Relation[LetterSlot(target)] == RelationNone) {
    d.WriteLine("But you don't have a treaty with that empire!");
    return;
  }
  FileTreaty(g, target, kTreatyFormalBreak);  // on disk before the caller is told
  d.Write("Message sent to " + d.Highlight(g.rec.Empire(target).EmpireName));
  d.NewLine();
}

// The record is emptied and the sender's report (if any) queued, and the
// answer is committed at once: together with the relations it changed.
void Answer(Game& g, const TreatyRecord& r, const std::string& report) {
  TreatyRecord empty;
  EmptyTreaty(empty);
  // The record is identified by its old bytes, not by its position, so r must still be exactly as
  // it was read from the file.
  g.Pending.ReplaceFirst(kTreatyFile, kTreatyRecordSize, EncodeRecord(r), EncodeRecord(empty));
  if (!report.empty()) AddReport(g, report, static_cast<int16_t>(r.SenderId));
  CommitAction(g);
}

}  // namespace

std::vector<TreatyRecord> DecodeTreatyFile(std::span<const uint8_t> bytes) {
  return DecodeRecords<TreatyRecord>(bytes, kTreatyRecordSize);
}

std::vector<uint8_t> EncodeTreatyFile(const std::vector<TreatyRecord>& records) {
  return EncodeRecords(records);
}

void AppendTreaty(Game& g, const TreatyRecord& r) {
  AppendPendingRecord(g, kTreatyFile, kTreatyRecordSize, EncodeRecord(r));
}

void EmptyTreaty(TreatyRecord& r) { r = TreatyRecord{}; }

void RunTreatyMenu(Game& g) {
  Door& d = g.door;
  for (;;) {
    d.NewLine();
    d.WriteStarTitle("Treaty Menu", 10);
    d.WriteDivider(30, 2);
    for (int32_t code = RelationPeaceTreaty; code <= kViewTreatiesKey; ++code) {
      // A key typed ahead cuts the list short and stays waiting for GetChoice below, so a player
      // who knows the menu need not sit through it.
      if (d.KeyWaiting()) continue;
      WriteMenuLine(d, static_cast<char>('0' + code), EntryName(code));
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
    // Both ways of leaving have returned by now, so code is 1 to 9, and the last branch below is
    // reached only by 9.
    const int32_t code = key - '0';
    d.WriteLine(EntryName(code));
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
  // The loop walks this decoded copy while Answer changes the pending file, so emptying one record
  // does not disturb the ones still to come. File order matters: a treaty accepted from one record
  // is undone by a later break from the same sender.
  const std::vector<TreatyRecord> records = ReadTreaties(g, &exists);
  if (!exists) return;
  EmpireRecord& own = g.CurrentEmpire();
  for (const TreatyRecord& r : records) {
    if (!RecipientPresent(g, r) || r.RecipientId != own.EmpireId) continue;
    // Stays empty for an absent sender, a record from the current empire itself or an unknown
    // kind; Answer then empties the record and tells nobody.
    std::string report;
    // A record from an empire that no longer holds its slot (removed ones
    // are voided by the maintenance; this is a damaged file) is only emptied.
    if (SenderPresent(g, r) && r.SenderLetter != static_cast<uint8_t>(g.CurrentLetter)) {
      const char sender = static_cast<char>(r.SenderLetter);
      const std::string& sender_name = g.rec.Empire(sender).EmpireName;
      if (IsTreatyCode(r.TreatyKind)) {
        const std::string_view kind = RelationName(r.TreatyKind);
        d.Write(d.Highlight(sender_name) + " proposes a " + d.Highlight(kind) + ".  Accept?");
        const bool accepted = d.AskYesNo() == 'Y';
        report = "\x0B" + own.EmpireName + "\x07" +
                 (accepted ? " accepted your " : " rejected your ") + "\x0B" + std::string(kind) +
                 "\x07" + " proposal.";
        // Must come before Answer, whose commit would otherwise empty the record without the new
        // relation.
        if (accepted) SetRelation(g, g.CurrentLetter, sender, static_cast<int16_t>(r.TreatyKind));
      } else if (r.TreatyKind == kTreatyFormalBreak) {
        d.Write(d.Highlight(sender_name) + " formally broke all relations with you.");
        d.NewLine();
        report = "Your treaty with \x0B" + own.EmpireName + "\x07 has been broken.";
        SetRelation(g, g.CurrentLetter, sender, RelationNone);
      }
    }
    Answer(g, r, report);
  }
}

void CompactTreaties(Game& g) {
  bool exists = false;
  const std::vector<TreatyRecord> records = ReadTreaties(g, &exists);
  if (!exists) return;
  std::vector<TreatyRecord> kept;
  for (const TreatyRecord& r : records) {
    // The sender is not checked here: a record whose sender has gone is left to VoidTreaties or to
    // the addressee's next mail.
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
    // Matches only what the empire sent. Records addressed to it are dropped by CompactTreaties
    // once it no longer holds its slot.
    if (r.SenderId == empire_id) {
      EmptyTreaty(r);
      changed = true;
    }
  }
  // Emptied records keep their place in the file until CompactTreaties drops them; with no match,
  // nothing is queued.
  if (changed) RewriteTreaties(g, records);
}

void ClearRelations(Game& g, char letter) {
  // Runs over every slot, the empire's own included, so whoever takes the slot next starts without
  // inherited treaties on either side.
  for (int i = 0; i < kEmpireCount; ++i) SetRelation(g, IndexLetter(i), letter, RelationNone);
}

}  // namespace cts
