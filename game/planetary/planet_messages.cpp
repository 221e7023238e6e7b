/*
 * Carries messages between kingdoms from the editor to the queue, and from an arrived packet to
 * the addressee's screen. Sending picks empires from the last recon of the chosen kingdom and
 * stores their empire ids, each in the place of its letter. The receiving side keeps the record,
 * and the reader shows it to an empire whose own id stands in its slot. Replying or deleting
 * blanks that one entry, and the compaction later drops records without a valid recipient. Replies
 * take the same route as new messages, through the same body and queue helpers.
 */
#include "game/planetary/planet_messages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/text.h"
#include "game/context.h"
#include "game/diplomacy/message_editor.h"
#include "game/diplomacy/message_view.h"
#include "game/files/file_failure.h"
#include "game/planetary/planet_file.h"
#include "game/planetary/planetary_menu.h"
#include "game/screens/status.h"
#include "game/planetary/packet_queue.h"

namespace cts {

namespace {

// An id of zero or below marks a slot with nobody to write to.
bool Occupied(const PlanetRecord& r, char letter) { return r.Ids[LetterSlot(letter)] > 0; }

// The letters of the other kingdom chosen, in the order chosen.
std::vector<char> PickAtKingdom(Game& g, const PlanetRecord& r, int kingdom) {
  std::vector<char> picks;
  PickAddressees(
      g.door, picks, [&](char letter) { return Occupied(r, letter); },
      [&] { ListPlayersAt(g, r, kingdom); });
  return picks;
}

// Gives null for a kingdom number out of range and also when the list is empty, as it is after
// PLANET.CTS could not be read. Callers have to test the result before using it.
const PlanetRecord* ReconIn(const std::vector<PlanetRecord>& planets, int kingdom) {
  if (!IsKingdomNumber(kingdom) || static_cast<size_t>(kingdom) > planets.size()) return nullptr;
  return &planets[static_cast<size_t>(kingdom - 1)];
}

std::string KingdomNameOf(const Game& g, int kingdom) {
  return IsKingdomNumber(kingdom) ? g.planet.Kingdoms[kingdom].Name : "";
}

void ShowPlanetMessage(Game& g, const PlanetMessageBody& b, const std::vector<PlanetRecord>& planets) {
  Door& d = g.door;
  const MessageRecord& m = b.Message;
  WriteMessageFrom(d, 4);
  const std::string kingdom = KingdomNameOf(g, b.SenderKingdom);
  const PlanetRecord* r = ReconIn(planets, b.SenderKingdom);
  // The letter alone does not prove who wrote: the slot may hold another empire by now. The name
  // is shown as the sender's only when the id in the recon equals the id the message carries.
  const bool known = r && IsEmpireLetter(m.Sender) && m.SenderId > 0 &&
                     r->Ids[LetterSlot(static_cast<char>(m.Sender))] == m.SenderId;
  // The name the record holds for the sender's slot: the divider counts it
  // even when the slot has changed hands since.
  const std::string name = r && IsEmpireLetter(m.Sender)
                               ? CleanText(r->EmpireName(LetterIndex(static_cast<char>(m.Sender))), 30)
                               : "";
  if (known)
    d.Write(d.Highlight(name) + " on " + d.Highlight(kingdom));
  else
    d.Write("Unknown on " + kingdom);
  WriteMessageBody(d, m, 4, static_cast<int>(name.size() + kingdom.size() + 19));
}

// Edits the message and, when saved, queues it for its destination.
PlanetaryStatus EditAndQueue(Game& g, PlanetMessageBody& b) {
  // Leaving the editor without saving counts as success: nothing is queued and the caller goes on.
  if (!EditMessage(g, b.Message.Lines)) return {};
  return PlanetaryStatus::Of(
      QueuePacket(g, EncodeRecord(b), "MESSAGE", b.DestinationKingdom).Within("CTS.LOC could not be written"));
}

// Fills in who writes and to which kingdom. The recipients stay as ClearedMessage leaves them, so
// the caller has to enter them before queueing.
PlanetMessageBody NewBody(Game& g, int destination) {
  PlanetMessageBody b;
  b.SenderKingdom = g.planet.Settings.OwnKingdom;
  b.DestinationKingdom = static_cast<int16_t>(destination);
  b.Message = ClearedMessage();
  b.Message.Sender = static_cast<uint8_t>(g.CurrentLetter);
  b.Message.SenderId = g.CurrentEmpire().EmpireId;
  return b;
}

}  // namespace

PlanetaryStatus SendPlanetMessage(Game& g, const PlanetView& view) {
  Door& d = g.door;
  // A kingdom without a recon is not accepted here, because the ids of the addressees come from
  // that recon.
  const int k = ChooseKingdom(g, view, false);
  if (k == 0) return {};
  const PlanetRecord& r = view.Of(k);
  PlanetMessageBody b = NewBody(g, k);
  for (char letter : PickAtKingdom(g, r, k)) {
    const size_t i = LetterSlot(letter);
    // The id goes into the slot of its letter, since the reader at the other board looks in its
    // own slot and compares the id there with its own.
    b.Message.Recipients[i] = r.Ids[i];
  }
  d.NewLine();
  // Choosing nobody leaves no positive id, and then the editor is not opened at all.
  if (std::none_of(b.Message.Recipients.begin(), b.Message.Recipients.end(), [](int32_t id) { return id > 0; })) {
    d.WriteLine("Aborted.");
    return {};
  }
  PlanetaryStatus stop = EditAndQueue(g, b);
  d.NewLine();
  return stop;
}

void StoreArrivedMessage(PacketContext& ctx, std::span<const uint8_t> body) {
  PlanetMessageBody b;
  // A body that is too short is dropped without a report; bytes beyond the record size are
  // ignored. The record is added to the context's output list, and nothing is written to disk at
  // this point.
  if (body.size() < kPlanetMessageSize || !DecodeRecord(body.first(kPlanetMessageSize), b)) return;
  // Kept with the game's own colour codes and line breaks only.
  for (std::string& line : b.Message.Lines) line = SafeText(line, true, true);
  ctx.Out.Messages.push_back(EncodeRecord(b));
}

void ReadPlanetMessages(Game& g) {
  Door& d = g.door;
  if (!g.HasEmpire()) return;
  const RecordFile file(g.File(kPlanetMessageFile), kPlanetMessageSize, g.faults);
  Result<std::vector<uint8_t>> all = file.ReadAll();
  if (!all) return;
  std::vector<uint8_t> image = std::move(*all);
  std::vector<PlanetRecord> planets;
  if (!ReadAllPlanets(g, planets)) planets.clear();  // senders then show as unknown
  const char me = g.CurrentLetter;
  const size_t mine = LetterSlot(me);
  const int32_t my_id = g.CurrentEmpire().EmpireId;
  // The division drops an incomplete record at the end of the file, so each subspan below lies
  // within the image.
  const size_t count = image.size() / kPlanetMessageSize;
  for (size_t n = 0; n < count; ++n) {
    PlanetMessageBody b;
    DecodeRecord(std::span<const uint8_t>(image).subspan(n * kPlanetMessageSize, kPlanetMessageSize), b);
    // Matching the id as well as the slot keeps a new empire from reading mail meant for the
    // slot's former holder.
    if (my_id <= 0 || b.Message.Recipients[mine] != my_id) continue;
    ShowPlanetMessage(g, b, planets);
    d.Write(d.BracketHint("R", "to Reply, ") + d.BracketHint("D", "to Delete, or ") +
            d.BracketHint("I", "to Ignore for now"));
    WriteArrows(g, 4, 12, 15);
    const char choice = d.GetChoice("RDI", 0);
    d.WriteLine(choice == 'R' ? "Reply" : choice == 'D' ? "Delete" : "Ignore");
    d.SetColour(7);
    if (choice == 'R') {
      PlanetMessageBody reply = NewBody(g, b.SenderKingdom);
      const PlanetRecord* r = ReconIn(planets, b.SenderKingdom);
      d.Write("Private Reply?");
      if (d.AskYesNo() == 'Y') {
        if (r && IsEmpireLetter(b.Message.Sender)) {
          const size_t s = LetterSlot(static_cast<char>(b.Message.Sender));
          reply.Message.Recipients[s] = r->Ids[s];
        }
      } else if (r) {
        // A reply that is not private goes to each occupied slot of the sender's kingdom, whoever
        // else received the first message.
        for (size_t i = 0; i < reply.Message.Recipients.size(); ++i)
          if (r->Ids[i] > 0) reply.Message.Recipients[i] = r->Ids[i];
      }
      // A sender kingdom outside the valid numbers has no destination to queue for, so no reply is
      // written, yet the message still counts as answered below.
      if (IsKingdomNumber(b.SenderKingdom))
        if (PlanetaryStatus stop = EditAndQueue(g, reply); !stop) EndOnFileFailure(Status::Error(stop.ExitCode, stop.Message));
    }
    // Reply and Delete both take the message away from this empire; Ignore leaves the file
    // untouched, so it is shown again next time.
    if (choice != 'I') {
      // Put back in its place in the file as it is now (messages that arrived
      // meanwhile stay).
      Result<std::vector<uint8_t>> read = file.ReadAll();
      std::vector<uint8_t> now = read ? std::move(*read) : std::vector<uint8_t>{};
      if (read && now.size() >= (n + 1) * kPlanetMessageSize) {
        PlanetMessageBody current;
        DecodeRecord(std::span<const uint8_t>(now).subspan(n * kPlanetMessageSize, kPlanetMessageSize), current);
        // Just this empire's entry changes, so the other addressees still find the message. -1 can
        // match no reader, as an id must be positive to match.
        current.Message.Recipients[mine] = -1;
        const auto bytes = EncodeRecord(current);
        std::copy(bytes.begin(), bytes.end(), now.begin() + static_cast<std::ptrdiff_t>(n * kPlanetMessageSize));
        if (Status st = ReplaceFile(file.Path(), now, g.faults); !st) EndOnFileFailure(st);
      }
    }
    d.NewLine();
  }
}

Status CompactPlanetMessages(Game& g) {
  const RecordFile file(g.File(kPlanetMessageFile), kPlanetMessageSize, g.faults);
  return file.Compact([&](std::span<const uint8_t> rec) {
    PlanetMessageBody b;
    // Returning true keeps the record, so the test for no valid recipient is negated.
    DecodeRecord(rec, b);
    return !NoValidRecipient(b.Message, g.rec);
  });
}

}  // namespace cts
