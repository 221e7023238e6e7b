// COMMIT.JNL, the journal of changes that reach the disk together, read back
// by the next start: any bytes that are accepted are exactly what the game
// writes for the commit they give; a commit journaled reads back to the same
// writes and removals; the same journal cut short or with a byte changed is
// refused (and gives an empty commit).
//
// Input: a choice byte, a damage position (two bytes), a damage byte, then
// the changes (a kind byte, a size byte, that many bytes) until the input
// ends. The whole input is also read as a journal itself.
#include "fuzz/fuzz_target.h"
#include "game/records/commit_journal.h"

namespace {

bool Same(const cts::FileCommit& a, const cts::FileCommit& b) {
  if (a.Writes.size() != b.Writes.size() || a.Removals.size() != b.Removals.size()) return false;
  for (size_t i = 0; i < a.Writes.size(); ++i)
    if (a.Writes[i].Name != b.Writes[i].Name || a.Writes[i].Bytes != b.Writes[i].Bytes) return false;
  for (size_t i = 0; i < a.Removals.size(); ++i)
    if (a.Removals[i].Path != b.Removals[i].Path || a.Removals[i].Size != b.Removals[i].Size ||
        a.Removals[i].Hash != b.Removals[i].Hash)
      return false;
  return true;
}

}  // namespace

CTS_FUZZ_TARGET(commit_journal) {
  cts::FileCommit raw;
  if (cts::DecodeCommitJournal(data, raw))
    FUZZ_CHECK(cts::EncodeCommitJournal(raw) == std::vector<uint8_t>(data.begin(), data.end()));
  else
    FUZZ_CHECK(raw.Empty());

  cts::fuzz::Reader in(data);
  const uint8_t choice = in.Byte();
  const uint16_t at = in.Word();
  const uint8_t change = in.Byte();
  cts::FileCommit commit;
  while (!in.AtEnd()) {
    const uint8_t kind = in.Byte();
    const std::string text = in.Text(in.Byte());
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    if (kind & 1)
      commit.Remove("mail/in/" + std::to_string(kind), bytes);
    else
      commit.Put(text.substr(0, kind % 16), bytes);  // a later write of a name replaces an earlier one
  }
  const std::vector<uint8_t> journal = cts::EncodeCommitJournal(commit);
  cts::FileCommit back;
  FUZZ_CHECK(cts::DecodeCommitJournal(journal, back));
  FUZZ_CHECK(Same(back, commit));

  std::vector<uint8_t> damaged = journal;
  if (choice & 1)
    damaged.resize(at % journal.size());  // cut short, down to nothing
  else
    damaged[at % journal.size()] ^= static_cast<uint8_t>(change | 1);
  cts::FileCommit refused;
  refused.Put("X", {1});
  FUZZ_CHECK(!cts::DecodeCommitJournal(damaged, refused));
  FUZZ_CHECK(refused.Empty());
  // Bytes after a whole journal make it another file.
  damaged = journal;
  damaged.push_back(change);
  FUZZ_CHECK(!cts::DecodeCommitJournal(damaged, refused));
}
