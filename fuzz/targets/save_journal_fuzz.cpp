// SAVE.NEW, the journal of files saved together with the records: a journal
// as the game writes it reads back to the same files; the same journal cut
// short or with a byte changed is refused; and any bytes that are accepted
// are exactly what the game writes for the files they give.
//
// Input: a choice byte, a damage position (two bytes), a damage byte, then
// the files (a name choice byte, a size byte, that many image bytes) until
// the input ends. The whole input is also read as a journal itself.
#include "fuzz/fuzz_target.h"
#include "game/files/saved_together.h"

namespace {

constexpr const char* kNames[] = {"TRADE.CT", "MESSAGES.CT", "TREATY.CT", "COVERT.CT", "../X.CT", "A"};

}  // namespace

CTS_FUZZ_TARGET(save_journal) {
  const std::vector<uint8_t> empires{'E', 'M', 'P', static_cast<uint8_t>(data.size())};
  if (const auto raw = cts::DecodeJournal(data, empires))
    FUZZ_CHECK(cts::EncodeJournal(empires, *raw) == std::vector<uint8_t>(data.begin(), data.end()));

  cts::fuzz::Reader in(data);
  const uint8_t choice = in.Byte();
  const uint16_t at = in.Word();
  const uint8_t change = in.Byte();
  cts::JournalFiles files;
  bool plain = true;
  while (!in.AtEnd()) {
    const uint8_t pick = in.Byte();
    const size_t name = pick % std::size(kNames);
    plain = plain && name != 4;  // "../X.CT" leaves the game directory
    const std::string image = in.Text(in.Byte());
    files.emplace_back(kNames[name], std::vector<uint8_t>(image.begin(), image.end()));
  }
  const std::vector<uint8_t> journal = cts::EncodeJournal(empires, files);
  const auto back = cts::DecodeJournal(journal, empires);
  FUZZ_CHECK(back.has_value() == plain);
  if (back) FUZZ_CHECK(*back == files);
  // Written for other records: refused.
  FUZZ_CHECK(!cts::DecodeJournal(journal, std::vector<uint8_t>{'X'}));

  std::vector<uint8_t> damaged = journal;
  if (choice & 1) {
    damaged.resize(at % journal.size());  // cut short, down to nothing
  } else {
    damaged[at % journal.size()] ^= static_cast<uint8_t>(change | 1);
  }
  FUZZ_CHECK(!cts::DecodeJournal(damaged, empires));
}
