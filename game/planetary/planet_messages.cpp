#include "game/planetary/planet_messages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/text.h"
#include "game/context.h"
#include "game/diplomacy/message_editor.h"
#include "game/files/file_failure.h"
#include "game/planetary/planet_file.h"
#include "game/planetary/planetary_menu.h"
#include "game/screens/status.h"

namespace cts {

namespace {

bool Occupied(const PlanetRecord& r, char letter) { return r.Ids[static_cast<size_t>(LetterIndex(letter))] > 0; }

void WriteLetters(Door& d, const std::vector<char>& picks, size_t from) {
  d.SetColour(11);
  for (size_t i = from; i < picks.size(); ++i) d.Write(picks[i]);
  d.SetColour(7);
}

void WritePickerPrompt(Door& d, const std::vector<char>& picks) {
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
  WriteLetters(d, picks, 0);
}

// The letters of the other kingdom chosen, in the order chosen.
std::vector<char> PickAtKingdom(Game& g, const PlanetRecord& r, int kingdom) {
  Door& d = g.door;
  std::vector<char> picks;
  auto toggle = [&](char letter) {
    if (!Occupied(r, letter)) return;
    auto it = std::find(picks.begin(), picks.end(), letter);
    if (it == picks.end()) {
      picks.push_back(letter);
      d.SetColour(11);
      d.Write(letter);
      d.SetColour(7);
      return;
    }
    const auto p = static_cast<size_t>(it - picks.begin());
    d.Write("\b \b");
    for (size_t i = p + 1; i < picks.size(); ++i) d.Write('\b');
    picks.erase(it);
    WriteLetters(d, picks, p);
  };
  WritePickerPrompt(d, picks);
  for (;;) {
    const char key = d.GetChoice("\r?ABCDEFGHIJKLMNOPQRSTUVWXYZ", '\r');
    if (key == '\r') return picks;
    if (key == '?') {
      ListPlayersAt(g, r, kingdom);
      WritePickerPrompt(d, picks);
    } else if (key == 'Z') {
      for (int i = 0; i < kEmpireCount; ++i) toggle(IndexLetter(i));
    } else {
      toggle(key);
    }
  }
}

// Lines 1 to 20 as shown: each begins with the colour in force at the end
// of the line before (7 before the first) and is cut to 80 characters.
MessageLines DisplayLines(const MessageRecord& m) {
  MessageLines out;
  char colour = 7;
  for (size_t i = 0; i < out.size(); ++i) {
    std::string line = std::string(1, colour) + m.Lines[i];
    if (line.size() > kMessageLineLength) line.resize(kMessageLineLength);
    for (char c : line)
      if (static_cast<uint8_t>(c) <= 15) colour = c;
    out[i] = std::move(line);
  }
  return out;
}

// The lines before the last one holding "/S" within its first five
// characters; all twenty when none does.
size_t BodyLength(const MessageLines& lines) {
  for (size_t i = lines.size(); i-- > 0;) {
    const size_t at = UpperText(lines[i]).find("/S");
    if (at != std::string::npos && at < 5) return i;
  }
  return lines.size();
}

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
  d.SetColour(4);
  d.Write('\xDA');
  d.WriteDivider(78, 4);
  d.SetColour(4);
  d.Write("\xB3 ");
  d.SetColour(7);
  d.Write("Message From: ");
  const std::string kingdom = KingdomNameOf(g, b.SenderKingdom);
  const PlanetRecord* r = ReconIn(planets, b.SenderKingdom);
  const bool known = r && m.Sender >= 'A' && m.Sender <= 'Y' && m.SenderId > 0 &&
                     r->Ids[static_cast<size_t>(LetterIndex(static_cast<char>(m.Sender)))] == m.SenderId;
  const std::string name = known ? CleanText(r->EmpireName(LetterIndex(static_cast<char>(m.Sender))), 30) : "";
  if (known)
    d.Write(d.Highlight(name) + " on " + d.Highlight(kingdom));
  else
    d.Write("Unknown on " + kingdom);
  d.NewLine();
  d.SetColour(4);
  d.Write('\xC3');
  d.WriteDivider(static_cast<int>(name.size() + kingdom.size() + 19), 4);
  const MessageLines lines = DisplayLines(m);
  const size_t body = BodyLength(lines);
  for (size_t i = 0; i < body; ++i) {
    d.SetColour(4);
    d.Write("\xB3 ");
    d.SetColour(7);
    d.WriteWrapped(SafeText(lines[i], true, true));
  }
}

// Edits the message and, when saved, queues it for its destination.
PlanetaryStop EditAndQueue(Game& g, PlanetMessageBody& b) {
  if (!EditMessage(g, b.Message.Lines)) return {};
  if (int err = QueuePacket(g, EncodeRecord(b), "MESSAGE", b.DestinationKingdom); err != 0)
    return PlanetaryStop::End(err, "CTS.LOC could not be written");
  return {};
}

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

PlanetaryStop SendPlanetMessage(Game& g, const PlanetView& view) {
  Door& d = g.door;
  const int k = ChooseKingdom(g, view, false);
  if (k == 0) return {};
  const PlanetRecord& r = view.Of(k);
  PlanetMessageBody b = NewBody(g, k);
  for (char letter : PickAtKingdom(g, r, k)) {
    const size_t i = static_cast<size_t>(LetterIndex(letter));
    b.Message.Recipients[i] = r.Ids[i];
  }
  d.NewLine();
  if (std::none_of(b.Message.Recipients.begin(), b.Message.Recipients.end(), [](int32_t id) { return id > 0; })) {
    d.WriteLine("Aborted.");
    return {};
  }
  PlanetaryStop stop = EditAndQueue(g, b);
  d.NewLine();
  return stop;
}

void StoreArrivedMessage(PacketContext& ctx, std::span<const uint8_t> body) {
  PlanetMessageBody b;
  if (body.size() < kPlanetMessageSize || !DecodeRecord(body.first(kPlanetMessageSize), b)) return;
  // Kept with the game's own colour codes and line breaks only.
  for (std::string& line : b.Message.Lines) line = SafeText(line, true, true);
  ctx.Out.Messages.push_back(EncodeRecord(b));
}

void ReadPlanetMessages(Game& g) {
  Door& d = g.door;
  if (!g.HasEmpire()) return;
  const RecordFile file(g.File(kPlanetMessageFile), kPlanetMessageSize);
  std::vector<uint8_t> image;
  if (file.ReadAll(image) != ReadStatus::Ok) return;
  std::vector<PlanetRecord> planets;
  if (ReadAllPlanets(g, planets)) planets.clear();  // senders then show as unknown
  const char me = g.CurrentLetter;
  const size_t mine = static_cast<size_t>(LetterIndex(me));
  const int32_t my_id = g.CurrentEmpire().EmpireId;
  const size_t count = image.size() / kPlanetMessageSize;
  for (size_t n = 0; n < count; ++n) {
    PlanetMessageBody b;
    DecodeRecord(std::span<const uint8_t>(image).subspan(n * kPlanetMessageSize, kPlanetMessageSize), b);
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
        if (r && b.Message.Sender >= 'A' && b.Message.Sender <= 'Y') {
          const size_t s = static_cast<size_t>(LetterIndex(static_cast<char>(b.Message.Sender)));
          reply.Message.Recipients[s] = r->Ids[s];
        }
      } else if (r) {
        for (size_t i = 0; i < reply.Message.Recipients.size(); ++i)
          if (r->Ids[i] > 0) reply.Message.Recipients[i] = r->Ids[i];
      }
      if (IsKingdomNumber(b.SenderKingdom))
        if (PlanetaryStop stop = EditAndQueue(g, reply)) EndOnFileFailure(Status::Error(stop.ExitCode, stop.Message));
    }
    if (choice != 'I') {
      // Put back in its place in the file as it is now (messages that arrived
      // meanwhile stay).
      std::vector<uint8_t> now;
      if (file.ReadAll(now) == ReadStatus::Ok && now.size() >= (n + 1) * kPlanetMessageSize) {
        PlanetMessageBody current;
        DecodeRecord(std::span<const uint8_t>(now).subspan(n * kPlanetMessageSize, kPlanetMessageSize), current);
        current.Message.Recipients[mine] = -1;
        const auto bytes = EncodeRecord(current);
        std::copy(bytes.begin(), bytes.end(), now.begin() + static_cast<std::ptrdiff_t>(n * kPlanetMessageSize));
        if (Status st = ReplaceFile(file.Path(), now); !st) EndOnFileFailure(st);
      }
    }
    d.NewLine();
  }
}

Status CompactPlanetMessages(Game& g) {
  const RecordFile file(g.File(kPlanetMessageFile), kPlanetMessageSize);
  return file.Compact(g.File("MESSAGEF.PAK"), [&](std::span<const uint8_t> rec) {
    PlanetMessageBody b;
    DecodeRecord(rec, b);
    for (int i = 0; i < kEmpireCount; ++i) {
      const int32_t id = b.Message.Recipients[static_cast<size_t>(i)];
      if (id > 0 && id == g.rec.Empires[static_cast<size_t>(i)].EmpireId) return true;
    }
    return false;
  });
}

}  // namespace cts
