// Messages between the players of one game: MESSAGES.CT holds one 1731-byte
// record per message, appended when written and never reordered. Each
// addressee's entry holds its EmpireId while the message waits for it and -1
// once it was deleted or answered; an empire that later takes over a freed
// slot never matches the entry of its predecessor. The same record serves
// the messages between boards.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/records/fields.h"
#include "game/records/records.h"

namespace cts {

struct Game;

constexpr int kMessageLineCount = 20;
constexpr size_t kMessageLineLength = 80;
constexpr char kGameSender = '@';  // a message from the game itself

using MessageLines = std::array<std::string, kMessageLineCount>;

struct MessageRecord {
  uint8_t Sender = ' ';  // EmpireLetter, '@' for the game, ' ' when cleared
  int32_t SenderId = 0;
  std::array<int32_t, kEmpireCount> Recipients{};  // by letter: EmpireId, 0, or -1 once deleted
  MessageLines Lines;  // ShortString[80] each
  double Stamp = 0;    // Real6: Today when appended
};

template <class F, class R>
  requires SameRecord<R, MessageRecord>
constexpr void DescribeFields(F& f, R& r) {
  f.U8(r.Sender);
  f.I32(r.SenderId);
  f.Array(r.Recipients, &F::I32);
  f.ShortStrings(r.Lines, kMessageLineLength);
  f.Real6(r.Stamp);
}

constexpr size_t kMessageRecordSize = 1731;
CTS_CHECK_RECORD_SIZE(MessageRecord, kMessageRecordSize);

// Sender space, no ids, no addressees, every line 80 spaces, Stamp 0.
MessageRecord ClearedMessage();

// Every whole record of a file image, in file order (a torn end is left out).
std::vector<MessageRecord> DecodeMessageFile(std::span<const uint8_t> bytes);

// The message still waits in slot letter: its entry is the EmpireId the
// slot holds now, and that id is a real one.
bool WaitsFor(const MessageRecord& m, const GameRecords& rec, char letter);
// No slot is still addressed by the message.
bool NoValidRecipient(const MessageRecord& m, const GameRecords& rec);

// Stamps the record with Today and appends it to MESSAGES.CT (created when
// missing).
void AppendMessage(Game& g, MessageRecord m);

// Daily maintenance: MESSAGES.CT keeps only the records some current empire
// can still read; the file is replaced whole when anything goes.
void CompactMessages(Game& g);

// Stored text made fit for another caller's screen: the colour bytes 0 to 15
// are kept when keep_colours is set, the line break 255 when keep_breaks is;
// every other control byte (ESC among them) and DEL are dropped, and the bytes
// 16 and 17 (which the editor's colour code can store) become the printable
// '>' and '<'.
std::string SafeText(std::string_view text, bool keep_colours, bool keep_breaks);

}  // namespace cts
