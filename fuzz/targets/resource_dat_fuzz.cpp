// RESOURCE.DAT as INSTALL rewrites it: one key set (or removed) in a file of
// any bytes. Afterwards the key has exactly one line holding the new value
// (none when removed), every other line is kept in its order, and the old
// file is kept as RESOURCE.BAK.
#include <fstream>
#include <iterator>

#include "fuzz/fuzz_target.h"
#include "install/resource.h"

namespace {

// The lines as the installer's reader takes them: LF ends a line, CR is
// left out, a last line without its LF counts.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string cur;
  bool any = false;
  for (char c : bytes) {
    any = true;
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
      any = false;
    } else if (c != '\r') {
      cur.push_back(c);
    }
  }
  if (any) lines.push_back(cur);
  return lines;
}

bool BeginsWith(const std::string& line, std::string_view key) {
  if (line.size() < key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(line[i]) != lower(key[i])) return false;
  }
  return true;
}

std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

CTS_FUZZ_TARGET(resource_dat) {
  static constexpr std::string_view kKeys[] = {"LockBaudRate", "SpecialEffects", "BiosOutput",
                                               "Registration"};
  cts::fuzz::Reader in(data);
  const std::string_view key = kKeys[in.Byte() % 4];
  const bool remove = in.Byte() % 4 == 0;
  std::string value = in.Text(in.Byte() % 16);
  for (char& c : value)
    if (c == '\r' || c == '\n') c = ' ';
  const std::string old = in.Rest();

  const std::filesystem::path& dir = cts::fuzz::ScratchDir();
  std::filesystem::remove(dir / "RESOURCE.BAK");
  std::ofstream(dir / "RESOURCE.DAT", std::ios::binary | std::ios::trunc) << old;
  cts::install::SetResource(dir.string() + "/", key,
                            remove ? std::nullopt : std::optional<std::string_view>(value));

  const std::vector<std::string> after = Lines(Read(dir / "RESOURCE.DAT"));
  std::vector<std::string> others_before, others_after;
  for (const auto& l : Lines(old))
    if (!BeginsWith(l, key)) others_before.push_back(l);
  size_t key_lines = 0;
  for (const auto& l : after) {
    if (BeginsWith(l, key)) {
      ++key_lines;
      FUZZ_CHECK(l == cts::install::ResourceLine(key, value));
    } else {
      others_after.push_back(l);
    }
  }
  FUZZ_CHECK(key_lines == (remove ? 0u : 1u));
  FUZZ_CHECK(others_after == others_before);
  FUZZ_CHECK(Read(dir / "RESOURCE.BAK") == old);
}
