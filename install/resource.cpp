/*
 * Sets or removes one key in a settings file by copying it line by line into a temporary file,
 * which then takes the old file's place. The exchange happens only after the copy has been closed
 * without error.
 */
#include "install/resource.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "install/kit/kit.h"

namespace cts::install {

namespace {
constexpr int kKeyColumn = 23;

// Compares only the key's length, folding ASCII letters, so a longer name that starts with the key
// matches too.
bool BeginsWithKey(std::string_view line, std::string_view key) {
  if (line.size() < key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(line[i]) != lower(key[i])) return false;
  }
  return true;
}
}  // namespace

std::string ResourceLine(std::string_view key, std::string_view value) {
  std::string line(key);
  // A 10-character key gets 13 blanks here; one of 23 or more gets only the separating blank
  // below.
  if (line.size() < kKeyColumn) line.append(kKeyColumn - line.size(), ' ');
  line += ' ';
  line += value;
  return line;
}

void SetResource(const std::string& dir, std::string_view key,
                 std::optional<std::string_view> value) {
  const std::string dat = dir + "RESOURCE.DAT";
  const std::string tmp = dir + "RESOURCE.$$$";
  const std::string bak = dir + "RESOURCE.BAK";

  kit::InFile in;
  in.Open(dat);  // a missing file reads as empty
  kit::OutFile out;
  out.Open(tmp);
  bool found = false;
  std::string line;
  while (in.ReadLine(line)) {
    if (!key.empty() && BeginsWithKey(line, key)) {
      if (!found && value) {
        out.SetFieldWidth(kKeyColumn);
        out.Write(key);
        out.SetFieldWidth(0);
        out.Write(" ").Write(*value).NewLine();
      }
      // Set even when nothing was written, so later matches are dropped and removal adds no line
      // at the end.
      found = true;
      continue;
    }
    out.Write(line).NewLine();
  }
  if (!found && value) {
    out.SetFieldWidth(kKeyColumn);
    out.Write(key);
    out.SetFieldWidth(0);
    out.Write(" ").Write(*value).NewLine();
  }
  in.Close();
  // Read before Close, which resets the descriptor; Close also writes the last buffered bytes, so
  // Error() is checked after it.
  const bool was_open = out.IsOpen();
  out.Close();
  // Only a new copy written whole replaces the file: a copy that could not be
  // created or written would otherwise leave the settings lost.
  if (!was_open || out.Error() != 0 || (in.Error() != 0 && in.Error() != ENOENT)) {
    if (was_open) std::remove(tmp.c_str());
    return;
  }
  std::remove(bak.c_str());
  std::rename(dat.c_str(), bak.c_str());
  std::rename(tmp.c_str(), dat.c_str());
}

}  // namespace cts::install
