#include "game/records/record_edits.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <optional>


namespace cts {

const RecordFileEdits::OfFile* RecordFileEdits::Of(std::string_view file) const {
  for (const auto& f : files_)
    if (f.file == file) return &f;
  return nullptr;
}

RecordFileEdits::OfFile& RecordFileEdits::File(std::string_view file, size_t record_size) {
  for (auto& f : files_) {
    if (f.file != file) continue;
    assert(f.record_size == record_size);  // one file, one record size
    return f;
  }
  OfFile& f = files_.emplace_back();
  f.file = std::string(file);
  f.record_size = record_size;
  return f;
}

void RecordFileEdits::Append(std::string_view file, size_t record_size, std::span<const uint8_t> record) {
  assert(record_size != 0 && record.size() % record_size == 0);
  OfFile& f = File(file, record_size);
  f.appends.insert(f.appends.end(), record.begin(), record.end());
}

void RecordFileEdits::Append(std::string_view file, size_t record_size, std::vector<uint8_t>&& records) {
  assert(record_size != 0 && records.size() % record_size == 0);
  OfFile& f = File(file, record_size);
  if (f.appends.empty()) {
    f.appends = std::move(records);
    return;
  }
  f.appends.insert(f.appends.end(), records.begin(), records.end());
}

void RecordFileEdits::ReplaceFirst(std::string_view file, size_t record_size, std::span<const uint8_t> match,
                                   std::span<const uint8_t> record) {
  if (match.size() != record_size || record_size == 0) return;  // no record has these bytes
  OfFile& f = File(file, record_size);
  f.matches.insert(f.matches.end(), match.begin(), match.end());
  // The matched record's own bytes stand where the new one is shorter.
  const size_t take = std::min(record.size(), record_size);
  f.replaced.insert(f.replaced.end(), record.begin(), record.begin() + static_cast<ptrdiff_t>(take));
  f.replaced.insert(f.replaced.end(), match.begin() + static_cast<ptrdiff_t>(take), match.end());
}

namespace {

uint64_t HashOf(std::span<const uint8_t> bytes) {
  uint64_t h = 0x243F6A8885A308D3ull ^ bytes.size();
  size_t at = 0;
  const auto mix = [&h](uint64_t w) {
    h ^= w;
    h *= 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  };
  for (; at + 8 <= bytes.size(); at += 8) {
    uint64_t w;
    std::memcpy(&w, bytes.data() + at, 8);
    mix(w);
  }
  if (at < bytes.size()) {
    uint64_t w = 0;
    std::memcpy(&w, bytes.data() + at, bytes.size() - at);
    mix(w);
  }
  return h ^ (h >> 32);
}

constexpr uint32_t kNone = UINT32_MAX;

// An open-addressed table of distinct record contents, each entry naming one
// record of a flat buffer (by index) that has them and carrying two numbers
// for its user. Sized for count contents at most.
class ContentTable {
 public:
  struct Entry {
    uint32_t tag = 0;
    uint32_t record = kNone;  // kNone: a free entry
    uint32_t a = kNone, b = kNone;
  };
  ContentTable(const uint8_t* records, size_t size, size_t count) : records_(records), size_(size) {
    size_t capacity = 16;
    while (capacity < 2 * count) capacity *= 2;
    mask_ = capacity - 1;
    table_.resize(capacity);
  }
  // The entry for these contents; a free one (record kNone) when they are not
  // in the table, which the caller fills in with record set to one of its own
  // that has them.
  Entry& Find(std::span<const uint8_t> rec) {
    const uint64_t h = HashOf(rec);
    const auto tag = static_cast<uint32_t>(h >> 32);
    for (size_t at = h & mask_;; at = (at + 1) & mask_) {
      Entry& e = table_[at];
      if (e.record == kNone) {
        e.tag = tag;
        return e;
      }
      if (e.tag == tag && std::memcmp(records_ + size_t{e.record} * size_, rec.data(), size_) == 0) return e;
    }
  }

 private:
  const uint8_t* records_;
  size_t size_;
  size_t mask_ = 0;
  std::vector<Entry> table_;
};

// Where each replacement goes when they were queued in file order, as
// whoever queues them while walking the file does: one walk of the file, each
// replacement taking the next record with its bytes. That is the rule's own
// choice unless a record the walk passed over has the bytes of a later
// replacement; then, or when a replacement finds no record, nothing.
std::optional<std::vector<uint32_t>> PlacesInFileOrder(const std::vector<uint8_t>& image,
                                                       const RecordFileEdits::OfFile& f) {
  const size_t size = f.record_size;
  const size_t n = f.Replacements();
  const size_t records = image.size() / size;
  if (n > records || records >= kNone) return std::nullopt;
  std::vector<uint32_t> places(n);
  std::vector<uint32_t> passed;
  size_t next = 0;
  for (size_t at = 0; at < records && next < n; ++at) {
    if (std::memcmp(image.data() + at * size, f.Match(next).data(), size) == 0) {
      places[next++] = static_cast<uint32_t>(at);
    } else {
      passed.push_back(static_cast<uint32_t>(at));
    }
  }
  if (next < n) return std::nullopt;
  if (!passed.empty()) {
    // The first record passed over with each contents.
    ContentTable first_passed(image.data(), size, passed.size());
    for (uint32_t at : passed) {
      auto& e = first_passed.Find(std::span<const uint8_t>(image).subspan(size_t{at} * size, size));
      if (e.record == kNone) e.record = at;
    }
    for (size_t i = 0; i < n; ++i) {
      const auto& e = first_passed.Find(f.Match(i));
      if (e.record != kNone && e.record < places[i]) return std::nullopt;
    }
  }
  return places;
}

// Each replacement takes the first record with its bytes that no earlier one
// took; true when any record changed. Linear in the file and the list: in
// file order at once when they were queued so, otherwise the replacements
// waiting for each record contents are chained through next[] in the order
// queued, their heads in a table over the flat buffers.
bool ApplyReplacements(std::vector<uint8_t>& image, const RecordFileEdits::OfFile& f) {
  const size_t size = f.record_size;
  const size_t n = f.Replacements();
  if (n == 0 || size == 0) return false;
  assert(n < kNone);
  const auto put = [&](size_t record, size_t replacement) {
    const auto by = f.Replaced(replacement);
    std::copy(by.begin(), by.end(), image.begin() + static_cast<ptrdiff_t>(record * size));
  };
  if (const auto places = PlacesInFileOrder(image, f)) {
    for (size_t i = 0; i < n; ++i) put((*places)[i], i);
    return true;
  }
  // By contents: entry.a is the next replacement waiting, entry.b the last.
  ContentTable waiting(f.matches.data(), size, n);
  std::vector<uint32_t> next(n, kNone);
  for (size_t i = 0; i < n; ++i) {
    auto& e = waiting.Find(f.Match(i));
    const auto index = static_cast<uint32_t>(i);
    if (e.record == kNone) {
      e.record = e.a = index;
    } else {
      next[e.b] = index;
    }
    e.b = index;
  }
  size_t left = n;
  bool changed = false;
  for (size_t at = 0; at + size <= image.size() && left > 0; at += size) {
    auto& e = waiting.Find(std::span<const uint8_t>(image).subspan(at, size));
    if (e.record == kNone || e.a == kNone) continue;
    put(at / size, e.a);
    e.a = next[e.a];
    --left;
    changed = true;
  }
  return changed;
}

}  // namespace

bool ApplyRecordEdits(std::vector<uint8_t>& image, const RecordFileEdits::OfFile& f) {
  if (f.record_size == 0) return false;
  const size_t whole = image.size() / f.record_size * f.record_size;
  bool changed = whole != image.size() && !f.appends.empty();
  if (changed) image.resize(whole);  // a torn record at the end is overwritten
  if (ApplyReplacements(image, f)) changed = true;
  if (!f.appends.empty()) {
    image.insert(image.end(), f.appends.begin(), f.appends.end());
    changed = true;
  }
  return changed;
}

bool RecordFileEdits::ReplaceAppended(std::string_view file, size_t record_size, std::span<const uint8_t> match,
                                      std::span<const uint8_t> record) {
  if (match.size() != record_size || record_size == 0) return false;
  for (auto& f : files_) {
    if (f.file != file || f.record_size != record_size) continue;
    for (size_t at = 0; at + record_size <= f.appends.size(); at += record_size) {
      if (!std::equal(match.begin(), match.end(), f.appends.begin() + static_cast<ptrdiff_t>(at))) continue;
      const size_t take = std::min(record.size(), record_size);
      std::copy(record.begin(), record.begin() + static_cast<ptrdiff_t>(take),
                f.appends.begin() + static_cast<ptrdiff_t>(at));
      return true;
    }
  }
  return false;
}

void RecordFileEdits::Drop(std::string_view file) {
  std::erase_if(files_, [&](const OfFile& f) { return f.file == file; });
}

void RecordFileEdits::Merge(const RecordFileEdits& later) {
  for (const OfFile& l : later.files_) {
    OfFile& f = File(l.file, l.record_size);
    f.matches.insert(f.matches.end(), l.matches.begin(), l.matches.end());
    f.replaced.insert(f.replaced.end(), l.replaced.begin(), l.replaced.end());
    f.appends.insert(f.appends.end(), l.appends.begin(), l.appends.end());
  }
}

}  // namespace cts
