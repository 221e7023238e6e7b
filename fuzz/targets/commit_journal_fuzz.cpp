// COMMIT.JNL, the journal of changes that reach the disk together, read back
// by the next start: any bytes that are accepted are exactly what the game
// writes for the journal they give (in its present form or its first one); a
// journal read back gives the same writes, ends (copied or written straight
// into their files) and removals; the same
// journal cut short or with a byte changed is refused.
//
// Input: a choice byte, a damage position (two bytes), a damage byte, then
// the changes (a kind byte, a size byte, that many bytes) until the input
// ends. The whole input is also read as a journal itself.
#include "fuzz/fuzz_target.h"
#include "game/records/commit_journal.h"

namespace {

bool Same(const cts::CommitJournal& a, const cts::CommitJournal& b) {
  if (a.WriterPid != b.WriterPid || a.Writes.size() != b.Writes.size() || a.Tails.size() != b.Tails.size() ||
      a.Removals.size() != b.Removals.size() || a.DirectTails.size() != b.DirectTails.size())
    return false;
  for (size_t i = 0; i < a.DirectTails.size(); ++i)
    if (a.DirectTails[i].Name != b.DirectTails[i].Name || a.DirectTails[i].OldSize != b.DirectTails[i].OldSize ||
        a.DirectTails[i].NewSize != b.DirectTails[i].NewSize || a.DirectTails[i].Hash != b.DirectTails[i].Hash ||
        a.DirectTails[i].Existed != b.DirectTails[i].Existed)
      return false;
  for (size_t i = 0; i < a.Writes.size(); ++i)
    if (a.Writes[i].Name != b.Writes[i].Name || a.Writes[i].Bytes != b.Writes[i].Bytes) return false;
  for (size_t i = 0; i < a.Tails.size(); ++i)
    if (a.Tails[i].Name != b.Tails[i].Name || a.Tails[i].Offset != b.Tails[i].Offset ||
        a.Tails[i].Bytes != b.Tails[i].Bytes)
      return false;
  for (size_t i = 0; i < a.Removals.size(); ++i)
    if (a.Removals[i].Path != b.Removals[i].Path || a.Removals[i].Size != b.Removals[i].Size ||
        a.Removals[i].Hash != b.Removals[i].Hash)
      return false;
  return true;
}

}  // namespace

CTS_FUZZ_TARGET(commit_journal) {
  const std::vector<uint8_t> input(data.begin(), data.end());
  if (const auto raw = cts::DecodeCommitJournal(data)) {
    const bool first_form = raw->WriterPid == 0 && raw->Tails.empty() &&
                            cts::EncodeFirstCommitJournal(*raw) == input;
    FUZZ_CHECK(first_form || cts::EncodeCommitJournal(*raw) == input);
  }

  cts::fuzz::Reader in(data);
  const uint8_t choice = in.Byte();
  const uint16_t at = in.Word();
  const uint8_t change = in.Byte();
  cts::CommitJournal journal_of;
  journal_of.WriterPid = at;
  while (!in.AtEnd()) {
    const uint8_t kind = in.Byte();
    const std::string text = in.Text(in.Byte());
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    if (kind % 4 == 3)
      journal_of.DirectTails.push_back({text.substr(0, kind % 16), kind & 8 ? kind * 5u : 0u,
                                        kind * 5u + bytes.size(), cts::TailHash(bytes), (kind & 8) != 0});
    else if (kind % 4 == 0)
      journal_of.Removals.push_back({"mail/in/" + std::to_string(kind), bytes.size(), cts::ContentHash(bytes)});
    else if (kind % 4 == 1)
      journal_of.Writes.push_back({text.substr(0, kind % 16), bytes});
    else
      journal_of.Tails.push_back({text.substr(0, kind % 16), kind * 7u, bytes});
  }
  const std::vector<uint8_t> journal = cts::EncodeCommitJournal(journal_of);
  const auto back = cts::DecodeCommitJournal(journal);
  FUZZ_CHECK(back.has_value());
  FUZZ_CHECK(Same(*back, journal_of));
  // The first form, as an older build wrote it, reads back too.
  cts::CommitJournal old = journal_of;
  old.WriterPid = 0;
  old.Tails.clear();
  old.DirectTails.clear();
  const auto old_back = cts::DecodeCommitJournal(cts::EncodeFirstCommitJournal(old));
  FUZZ_CHECK(old_back.has_value());
  FUZZ_CHECK(Same(*old_back, old));

  std::vector<uint8_t> damaged = journal;
  if (choice & 1)
    damaged.resize(at % journal.size());  // cut short, down to nothing
  else
    damaged[at % journal.size()] ^= static_cast<uint8_t>(change | 1);
  FUZZ_CHECK(!cts::DecodeCommitJournal(damaged));
  // Bytes after a whole journal make it another file.
  damaged = journal;
  damaged.push_back(change);
  FUZZ_CHECK(!cts::DecodeCommitJournal(damaged));
}
