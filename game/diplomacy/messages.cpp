#include "game/diplomacy/messages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "game/context.h"
#include "game/diplomacy/message_editor.h"
#include "game/diplomacy/message_record.h"
#include "game/diplomacy/message_view.h"
#include "game/files/game_files.h"
#include "game/files/pending_file.h"
#include "game/records/codec.h"
#include "game/screens/status.h"

namespace cts {

namespace {

constexpr std::string_view kMessageFile = "MESSAGES.CT";
constexpr size_t kRecipientsOffset = 5;

bool Occupied(const EmpireRecord& e) { return e.EmpireId > 0; }

// The name of a message's sender as the reader sees it.
std::string SenderName(const Game& g, const MessageRecord& m) {
  if (m.Sender == kGameSender) return "The Game Itself";
  if (g.rec.Holds(m.Sender, m.SenderId)) return SafeText(g.rec.Empire(static_cast<char>(m.Sender)).EmpireName, false, false);
  return ">>UNKNOWN<<";
}

// The sender still holds the slot it wrote from.
bool SenderStillThere(const Game& g, const MessageRecord& m) {
  return g.rec.Holds(m.Sender, m.SenderId);
}

void ShowMessage(Game& g, const MessageRecord& m) {
  Door& d = g.door;
  WriteMessageFrom(d, 3);
  d.Write(d.Highlight(SenderName(g, m)));
  WriteMessageBody(d, m, 3, 30);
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
  // Keys the caller typed ahead of the question are the reply's own first
  // keys; only a first key that answers the question (Y, N, Enter) answers it.
  std::string ahead;
  while (d.KeyWaiting()) ahead += static_cast<char>(d.GetKey());
  if (!ahead.empty() && std::string_view("YyNn\r").find(ahead[0]) != std::string_view::npos) {
    d.PutBackKeys(ahead.substr(0, 1));
    ahead.erase(0, 1);
  }
  d.Write("Private Reply?");
  const char choice = d.AskYesNo();
  d.PutBackKeys(ahead);
  if (choice == 'Y') {
    const char sender = static_cast<char>(answered.Sender);
    reply.Recipients[LetterSlot(sender)] = g.rec.Empire(sender).EmpireId;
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
    // A reply to nobody would be written and never read.
    if (NoValidRecipient(reply, g.rec)) {
      d.WriteLine("Nobody else received that message: only a private reply reaches its sender.");
      return false;
    }
  }
  const bool saved = EditMessage(g, reply.Lines);
  reply.Sender = static_cast<uint8_t>(g.CurrentLetter);
  reply.SenderId = g.CurrentEmpire().EmpireId;
  if (saved) AppendMessage(g, reply);
  return true;
}

}  // namespace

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
    std::vector<char> picks;
    PickAddressees(
        d, picks, [&](char letter) { return letter != g.CurrentLetter && Occupied(g.rec.Empire(letter)); },
        [&] { ShowScores(g, false); });
    for (char letter : picks) {
      m.Recipients[LetterSlot(letter)] = g.rec.Empire(letter).EmpireId;
    }
    if (NoValidRecipient(m, g.rec)) {
      d.SetColour(3);
      d.Write("Aborted.");
      d.NewLine();
      continue;
    }
    m.Sender = static_cast<uint8_t>(g.CurrentLetter);
    m.SenderId = g.CurrentEmpire().EmpireId;
    if (EditMessage(g, m.Lines)) {
      AppendMessage(g, m);
      CommitAction(g);  // sent: on disk with the turn so far
    }
  }
}

bool ReadMessages(Game& g) {
  Door& d = g.door;
  auto image = ReadPendingFile(g, kMessageFile);
  if (!image) return false;
  bool shown = false;
  const char me = g.CurrentLetter;
  const auto my_entry = kRecipientsOffset + 4 * LetterSlot(me);
  for (size_t at = 0; at + kMessageRecordSize <= image->size(); at += kMessageRecordSize) {
    // Only the caller's own messages are decoded whole.
    if (ByteReader(std::span<const uint8_t>(*image).subspan(at + my_entry, 4)).I32() != g.CurrentEmpire().EmpireId)
      continue;
    MessageRecord m;
    if (!DecodeRecord(std::span<const uint8_t>(*image).subspan(at, kMessageRecordSize), m)) break;
    shown = true;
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
      image = ReadPendingFile(g, kMessageFile);
      if (!image || image->size() < at + kMessageRecordSize) return true;
    }
    if (remove) {
      ByteWriter w;
      w.I32(-1);
      std::copy(w.Data().begin(), w.Data().end(),
                image->begin() + static_cast<std::ptrdiff_t>(at + my_entry));
      PutPendingFile(g, kMessageFile, *image);
    }
    // The reply and the deletion reach the disk as the caller leaves the message.
    if (!g.Pending.Empty()) CommitAction(g);
    d.NewLine();
  }
  return shown;
}

}  // namespace cts
