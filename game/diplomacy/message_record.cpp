/*
 * Keeps the message file: decodes it, appends to it and drops records that nobody can read any
 * more, and also filters stored text for the screen. One test, WaitsFor, decides whether a slot is
 * still addressed, and compaction rests on it through NoValidRecipient. Reading and writing go
 * through the pending-file calls.
 */
#include "game/diplomacy/message_record.h"

#include "game/context.h"
#include "game/files/pending_file.h"
#include "game/records/codec.h"

namespace cts {

namespace {

constexpr std::string_view kMessageFile = "MESSAGES.CT";

}  // namespace

MessageRecord ClearedMessage() {
  MessageRecord m;
  m.Lines.fill(std::string(kMessageLineLength, ' '));
  return m;
}

std::vector<MessageRecord> DecodeMessageFile(std::span<const uint8_t> bytes) {
  return DecodeRecords<MessageRecord>(bytes, kMessageRecordSize);
}

bool WaitsFor(const MessageRecord& m, const GameRecords& rec, char letter) {
  const int32_t entry = m.Recipients[LetterSlot(letter)];
  // The sign test keeps an entry of 0 or -1 from matching a slot whose EmpireId holds the same
  // value.
  return entry > 0 && entry == rec.Empire(letter).EmpireId;
}

bool NoValidRecipient(const MessageRecord& m, const GameRecords& rec) {
  for (int i = 0; i < kEmpireCount; ++i) {
    if (WaitsFor(m, rec, IndexLetter(i))) return false;
  }
  return true;
}

void AppendMessage(Game& g, MessageRecord m) {
  m.Stamp = g.Today;
  const auto bytes = EncodeRecord(m);
  AppendPendingRecord(g, kMessageFile, kMessageRecordSize, bytes);
}

void CompactMessages(Game& g) {
  const auto image = ReadPendingFile(g, kMessageFile);
  if (!image) return;
  std::vector<uint8_t> kept;
  // With 3500 bytes two records end at 3462, and the 38 left over are enough to force a rewrite.
  bool dropped = image->size() % kMessageRecordSize != 0;  // a torn end goes too
  for (size_t at = 0; at + kMessageRecordSize <= image->size(); at += kMessageRecordSize) {
    const auto bytes = std::span<const uint8_t>(*image).subspan(at, kMessageRecordSize);
    MessageRecord m;
    if (!DecodeRecord(bytes, m) || NoValidRecipient(m, g.rec)) {
      dropped = true;
      continue;
    }
    kept.insert(kept.end(), bytes.begin(), bytes.end());  // as it stood, byte for byte
  }
  // If every record stays, the file is not written at all.
  if (dropped) PutPendingFile(g, kMessageFile, kept);
}

std::string SafeText(std::string_view text, bool keep_colours, bool keep_breaks) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    if (c <= 15) {
      if (keep_colours) out += ch;
    } else if (c == 16) {
      out += '>';
    } else if (c == 17) {
      out += '<';
    } else if (c == 255) {
      if (keep_breaks) out += ch;
    } else if (c >= 32 && c != 127) {
      out += ch;
    }
  }
  return out;
}

}  // namespace cts
