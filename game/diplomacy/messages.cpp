#include "game/diplomacy/messages.h"

#include <algorithm>
#include <string>

#include "base/text.h"
#include "game/context.h"
#include "game/diplomacy/message_editor.h"
#include "game/diplomacy/message_record.h"
#include "game/files/pending_file.h"
#include "game/records/codec.h"
#include "game/screens/status.h"

namespace cts {

namespace {

constexpr std::string_view kMessageFile = "MESSAGES.CT";
constexpr std::string_view kMessageScratch = "MESSAGES.PAK";
constexpr size_t kRecipientsOffset = 5;

bool Occupied(const EmpireRecord& e) { return e.EmpireId > 0; }

void WriteLetters(Door& d, const GameRecords& rec, const PickList& picks, size_t from) {
  d.SetColour(11);
  for (size_t i = from; i < picks.Ids.size(); ++i) d.Write(LetterOfId(rec, picks.Ids[i]));
  d.SetColour(7);
}

void WritePickerPrompt(Game& g, const PickList& picks) {
  Door& d = g.door;
  d.SetColour(9);
  d.Write("(");
  d.SetColour(11);
  d.Write("A");
  d.SetColour(3);
  d.Write("-");
  d.SetColour(11);
  d.Write("Y");
  d.SetColour(3);
  d.Write(",");
  d.SetColour(11);
  d.Write("?");
  d.SetColour(3);
  d.Write("=List");
  d.SetColour(9);
  d.Write(")");
  d.SetColour(7);
  d.Write(" Send to: ");
  WriteLetters(d, g.rec, picks, 0);
}

void Toggle(Game& g, PickList& picks, char letter) {
  Door& d = g.door;
  const EmpireRecord& e = g.rec.Empire(letter);
  if (letter == g.CurrentLetter || !Occupied(e)) return;
  auto it = std::find(picks.Ids.begin(), picks.Ids.end(), e.EmpireId);
  if (it == picks.Ids.end()) {
    picks.Ids.push_back(e.EmpireId);
    d.SetColour(11);
    d.Write(letter);
    d.SetColour(7);
    return;
  }
  const auto p = static_cast<size_t>(it - picks.Ids.begin());
  d.Write("\b \b");
  for (size_t i = p + 1; i < picks.Ids.size(); ++i) d.Write('\b');
  picks.Ids.erase(it);
  WriteLetters(d, g.rec, picks, p);
}

// The name of a message's sender as the reader sees it.
std::string SenderName(const Game& g, const MessageRecord& m) {
  if (m.Sender == kGameSender) return "The Game Itself";
  if (m.Sender >= 'A' && m.Sender <= 'Y') {
    const EmpireRecord& e = g.rec.Empire(static_cast<char>(m.Sender));
    if (e.EmpireId == m.SenderId) return SafeText(e.EmpireName, false, false);
  }
  return ">>UNKNOWN<<";
}

// The sender still holds the slot it wrote from.
bool SenderStillThere(const Game& g, const MessageRecord& m) {
  return m.Sender >= 'A' && m.Sender <= 'Y' &&
         g.rec.Empire(static_cast<char>(m.Sender)).EmpireId == m.SenderId;
}

// Lines 1 to 20 as shown: each begins with the colour in force at the end of
// the line before (7 before the first) and is cut to 80 characters.
MessageLines DisplayLines(const MessageRecord& m) {
  MessageLines out;
  char colour = 7;
  for (size_t i = 0; i < out.size(); ++i) {
    std::string line = std::string(1, colour) + m.Lines[i];
    if (line.size() > kMessageLineLength) line.resize(kMessageLineLength);
    for (char c : line) {
      if (static_cast<uint8_t>(c) <= 15) colour = c;
    }
    out[i] = std::move(line);
  }
  return out;
}

// How many lines the body has: those before the last line holding "/S"
// within its first five characters; all twenty when none does.
size_t BodyLength(const MessageLines& lines) {
  for (size_t i = lines.size(); i-- > 0;) {
    const std::string upper = UpperText(lines[i]);
    const size_t at = upper.find("/S");
    if (at != std::string::npos && at < 5) return i;
  }
  return lines.size();
}

void ShowMessage(Game& g, const MessageRecord& m) {
  Door& d = g.door;
  d.SetColour(3);
  d.Write('\xDA');
  d.WriteDivider(78, 3);
  d.SetColour(3);
  d.Write("\xB3 ");
  d.SetColour(7);
  d.Write("Message From: ");
  d.Write(d.Highlight(SenderName(g, m)));
  d.NewLine();
  d.SetColour(3);
  d.Write('\xC3');
  d.WriteDivider(30, 3);
  const MessageLines lines = DisplayLines(m);
  const size_t body = BodyLength(lines);
  for (size_t i = 0; i < body; ++i) {
    d.SetColour(3);
    d.Write("\xB3 ");
    d.SetColour(7);
    d.WriteWrapped(SafeText(lines[i], true, true));
  }
}

// Answers the message; true when it is to be deleted for the reader.
bool Reply(Game& g, const MessageRecord& answered) {
  Door& d = g.door;
  if (answered.Sender == kGameSender) {
    d.WriteLine("Sorry, message is from the Computer.");
    return false;
  }
  if (!SenderStillThere(g, answered)) {
    d.WriteLine("Sorry.  Player not existant!");
    return false;
  }
  MessageRecord reply = ClearedMessage();
  d.Write("Private Reply?");
  if (d.AskYesNo() == 'Y') {
    const char sender = static_cast<char>(answered.Sender);
    reply.Recipients[static_cast<size_t>(LetterIndex(sender))] = g.rec.Empire(sender).EmpireId;
  } else {
    for (int i = 0; i < kEmpireCount; ++i) {
      const char letter = IndexLetter(i);
      if (letter == g.CurrentLetter) continue;
      // Only addressees that still hold their slots: a newcomer in a freed
      // slot is no party to the conversation.
      if (WaitsFor(answered, g.rec, letter)) {
        reply.Recipients[static_cast<size_t>(i)] = g.rec.Empire(letter).EmpireId;
      }
    }
  }
  const bool saved = EditMessage(g, reply.Lines);
  reply.Sender = static_cast<uint8_t>(g.CurrentLetter);
  reply.SenderId = g.CurrentEmpire().EmpireId;
  if (saved) AppendMessage(g, reply);
  return true;
}

}  // namespace

void RecipientPicker(Game& g, PickList& picks) {
  Door& d = g.door;
  const std::string allowed = std::string("\r?ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  WritePickerPrompt(g, picks);
  for (;;) {
    const char key = d.GetChoice(allowed, '\r');
    if (key == '\r') return;
    if (key == '?') {
      ShowScores(g, false);
      WritePickerPrompt(g, picks);
    } else if (key == 'Z') {
      for (int i = 0; i < kEmpireCount; ++i) Toggle(g, picks, IndexLetter(i));
    } else {
      Toggle(g, picks, key);
    }
  }
}

void SendMessages(Game& g) {
  Door& d = g.door;
  for (bool first = true;; first = false) {
    d.Write(first ? "Do you wish to send a message?" : "Do you wish to send another message?");
    if (d.AskNoYes() != 'Y') {
      d.NewLine();
      d.SetColour(7);
      return;
    }
    MessageRecord m = ClearedMessage();
    PickList picks;
    RecipientPicker(g, picks);
    for (int32_t id : picks.Ids) {
      const char letter = LetterOfId(g.rec, id);
      if (letter != kGameSender) m.Recipients[static_cast<size_t>(LetterIndex(letter))] = id;
    }
    if (NoValidRecipient(m, g.rec)) {
      d.SetColour(3);
      d.Write("Aborted.");
      d.NewLine();
      continue;
    }
    m.Sender = static_cast<uint8_t>(g.CurrentLetter);
    m.SenderId = g.CurrentEmpire().EmpireId;
    if (EditMessage(g, m.Lines)) AppendMessage(g, m);
  }
}

void ReadMessages(Game& g) {
  Door& d = g.door;
  const auto file = g.File(kMessageFile);
  auto image = ReadPendingFile(file);
  if (!image) return;
  const char me = g.CurrentLetter;
  const auto my_entry = kRecipientsOffset + 4 * static_cast<size_t>(LetterIndex(me));
  for (size_t at = 0; at + kMessageRecordSize <= image->size(); at += kMessageRecordSize) {
    MessageRecord m;
    if (!DecodeRecord(std::span<const uint8_t>(*image).subspan(at, kMessageRecordSize), m)) break;
    if (m.Recipients[static_cast<size_t>(LetterIndex(me))] != g.CurrentEmpire().EmpireId) continue;
    ShowMessage(g, m);
    d.Write(d.BracketHint("R", "to Reply, ") + d.BracketHint("D", "to Delete, or ") +
            d.BracketHint("I", "to Ignore for now"));
    WriteArrows(g, 3, 11, 15);
    const char choice = d.GetChoice("RDI", 0);
    d.WriteLine(choice == 'R' ? "Reply" : choice == 'D' ? "Delete" : "Ignore");
    bool remove = choice == 'D';
    if (choice == 'R') {
      remove = Reply(g, m);
      // The reply went to the end of the file: the rest is read from there.
      image = ReadPendingFile(file);
      if (!image || image->size() < at + kMessageRecordSize) return;
    }
    if (remove) {
      ByteWriter w;
      w.I32(-1);
      std::copy(w.Data().begin(), w.Data().end(),
                image->begin() + static_cast<std::ptrdiff_t>(at + my_entry));
      ReplacePendingFile(file, g.File(kMessageScratch), *image);
    }
    d.NewLine();
  }
}

}  // namespace cts
