/*
 * Converts the settings between CTSETUP.DAT text and an ExtraSettings. Reading runs ReadFileText,
 * then ParseExtraSettings, then a copy to the caller; parser and reader each fill a local struct
 * first, so out changes only once the whole text is accepted. Writing goes through
 * FormatExtraSettings, whose lines the parser reads back, to ReplaceFile.
 */
#include "game/records/settings_file.h"

#include <vector>

#include "base/file.h"
#include "base/text.h"

namespace cts {

Status ParseExtraSettings(std::string_view text, ExtraSettings& out) {
  ExtraSettings s = out;
  int line_no = 0;
  auto fail = [&](int code, const std::string& why) {
    return Status::Error(code, "line " + std::to_string(line_no) + ": " + why);
  };
  while (!text.empty()) {
    ++line_no;
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // A last line without LF is still parsed: substr took all that was left, and the empty view
    // then ends the loop.
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (TrimBlanks(line).empty() || TrimBlanks(line).front() == ';') continue;
    // Only the first '=' splits the line, so BankName=A=B gives the name A=B.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail(kErrDiskRead, "not of the form Key=Value");
    const std::string key = UpperText(TrimBlanks(line.substr(0, eq)));
    const std::string_view value = line.substr(eq + 1);
    if (key == "BANKNAME" || key == "FOODMARKETNAME") {
      // Tested before the cut, so a control byte past the 28th character also refuses the file.
      if (HasControlBytes(value)) return fail(kErrDiskRead, "control characters in a name");
      if (value.empty()) continue;
      std::string name = LeftText(value, static_cast<int>(kSettingsNameLength));
      (key == "BANKNAME" ? s.BankName : s.FoodMarketName) = std::move(name);
    } else if (key == "INACTIVEDAYS") {
      const std::string_view v = TrimBlanks(value);
      if (v.empty()) continue;
      int32_t n = 0;
      if (!TextToInt(v, n)) return fail(kErrInvalidNumeric, "InactiveDays is not a number");
      // Checked before the narrowing to uint8_t, which would turn 256 into 0.
      if (n < 0 || n > 20) return fail(kErrInvalidNumeric, "InactiveDays is not 0 to 20");
      s.InactiveDays = static_cast<uint8_t>(n);
    }
  }
  out = s;
  return Status::Ok();
}

std::string FormatExtraSettings(const ExtraSettings& s) {
  std::string t;
  t += "; Cinder Thrones Supreme settings -- changed by CTS EDIT and CTS RESET\r\n";
  t += "BankName=" + LeftText(s.BankName, static_cast<int>(kSettingsNameLength)) + "\r\n";
  t += "FoodMarketName=" + LeftText(s.FoodMarketName, static_cast<int>(kSettingsNameLength)) + "\r\n";
  t += "InactiveDays=" + std::to_string(s.InactiveDays) + "\r\n";
  return t;
}

FileRead ReadExtraSettingsFile(const std::filesystem::path& path, ExtraSettings& out) {
  const Result<std::string> bytes = ReadFileText(path);
  // Only a disk read error counts as Failed; any other code is reported as Missing.
  if (!bytes) return {bytes.code() == kErrDiskRead ? ReadStatus::Failed : ReadStatus::Missing, bytes.status()};
  // Starts from the defaults, not from out, so a key the file lacks gets its default and not the
  // caller's earlier value.
  ExtraSettings s;
  const std::string_view text(*bytes);
  if (Status parsed = ParseExtraSettings(text, s); !parsed) return {ReadStatus::Failed, std::move(parsed), true};
  out = s;
  return {};
}

Status WriteExtraSettingsFile(const std::filesystem::path& path, const ExtraSettings& s, FaultPlan* faults) {
  return ReplaceFile(path, FormatExtraSettings(s), faults).Within("cannot write " + path.string());
}

}  // namespace cts
