// The display files: prepared screens, the coloured instructions, templates
// with "%%" values and named sections of help and list files. A file that
// cannot be opened is passed over without a word.
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "base/file.h"
#include "game/door/door.h"
#include "platform/file_names.h"

namespace cts {

namespace {

constexpr size_t kBlockSize = 4096;

// Opens a display file: only a plain file, and never waited for (a named
// pipe, a directory or a device in its place counts as missing).
bool OpenDisplayFile(const std::filesystem::path& name, std::istringstream& in) {
  std::string bytes;
  if (ReadWholeFile(FindFileAnyCase(name), bytes) != ReadStatus::Ok) return false;
  in.str(std::move(bytes));
  return true;
}

// Reads a text file into lines. A line ends at CR LF, LF or CR; Ctrl-Z ends
// the text, as DOS editors leave it.
bool ReadTextLines(const std::filesystem::path& name, std::vector<std::string>* lines) {
  std::istringstream in;
  if (!OpenDisplayFile(name, in)) return false;
  std::string line;
  bool pending = false;  // a line has been started
  std::array<char, kBlockSize> block{};
  bool ended = false;
  bool after_cr = false;
  while (!ended && in) {
    in.read(block.data(), block.size());
    const auto got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    for (size_t i = 0; i < got; ++i) {
      const char c = block[i];
      if (c == '\x1A') {
        ended = true;
        break;
      }
      if (c == '\n' && after_cr) {
        after_cr = false;
        continue;
      }
      after_cr = false;
      if (c == '\r' || c == '\n') {
        lines->push_back(line);
        line.clear();
        pending = false;
        after_cr = c == '\r';
        continue;
      }
      line += c;
      pending = true;
    }
  }
  if (pending) lines->push_back(line);
  return true;
}

// Position of a colour digit in "123456789ABCDEF"; anything else counts 0.
int CodeDigit(char c) {
  static constexpr std::string_view kDigits = "123456789ABCDEF";
  const size_t at = kDigits.find(c);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

}  // namespace

// Each block read is one write operation: the caller's line takes it whole,
// and a key waiting (looked at before every block) stops the file there.
void Door::ShowRawFile(const std::filesystem::path& name) {
  std::istringstream in;
  if (!OpenDisplayFile(name, in)) return;
  std::vector<char> block(kBlockSize);
  for (;;) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = static_cast<size_t>(in.gcount());
    if (got == 0) return;
    if (KeyWaiting()) {
      NewLine();
      return;
    }
    Write(std::string_view(block.data(), got));
  }
}

void Door::ShowCodedFile(const std::filesystem::path& name) {
  std::vector<std::string> lines;
  if (!ReadTextLines(name, &lines)) return;
  int shown = 0;
  for (std::string& line : lines) {
    if (keyboard_.KeyPressed()) return;
    for (size_t at = line.find("^\\"); at != std::string::npos; at = line.find("^\\")) {
      const char x = at + 2 < line.size() ? line[at + 2] : '\0';
      const char y = at + 3 < line.size() ? line[at + 3] : '\0';
      const int colour = CodeDigit(y) + 16 * CodeDigit(x);
      line.replace(at, 4, ColourCode(static_cast<uint8_t>(colour)));
    }
    Write(line);
    NewLine();
    if (++shown % 22 == 0) Pause();
  }
}

void Door::ShowTemplateFile(const std::filesystem::path& name, std::string values) {
  values += "%%";
  std::vector<std::string> lines;
  if (!ReadTextLines(name, &lines)) return;
  console_.TextColor(7);
  int count = 0;
  for (const std::string& line : lines) {
    if (KeyWaiting()) return;
    if (++count == 25) {
      Pause();
      count = 0;
    }
    if (line == ">-PAUSE-<") {
      Pause();
      count = 0;
      continue;
    }
    std::string out;
    size_t from = 0;
    for (size_t at = line.find("%%"); at != std::string::npos; at = line.find("%%", from)) {
      out.append(line, from, at - from);
      const size_t end = values.find("%%");
      if (end == std::string::npos) {
        values.clear();  // the list is used up: empty values
      } else {
        out.append(values, 0, end);
        values.erase(0, end + 2);
      }
      from = at + 2;
    }
    out.append(line, from, std::string::npos);
    Write(out);
    NewLine();
  }
}

void Door::ShowFileSection(const std::filesystem::path& name, std::string_view section) {
  std::vector<std::string> lines;
  if (!ReadTextLines(name, &lines)) return;
  bool showing = false;
  const std::string marker = "^" + std::string(section);
  for (const std::string& line : lines) {
    if (line == "^END") showing = false;
    if (showing) {
      Write(line);
      NewLine();
    }
    if (line == marker) showing = true;
  }
}

}  // namespace cts
