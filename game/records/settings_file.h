// The game settings kept beside the record files (ExtraSettings), in the
// small text file CTSETUP.DAT in the game directory:
//
//   ; Cinder Thrones Supreme settings -- changed by CTS EDIT and CTS RESET
//   BankName=The Planetary Bank
//   FoodMarketName=The Planetary Food Market
//   InactiveDays=10
//
// One setting per line as Key=Value, lines ended by CR LF (a bare LF is
// accepted too). Blank lines and lines starting with ';' are comments. Keys are
// matched without regard to case; unknown keys are ignored and a missing key
// or an empty value keeps the default. Names are CP437 text, cut to 28
// characters; InactiveDays is a whole number 0..20. A damaged file (a line that
// is not Key=Value, control characters in a name, InactiveDays not a number or
// out of range) is refused: code 106 for a bad number, 100 for anything else.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "game/records/extra_settings.h"
#include "game/records/record_files.h"

namespace cts {

constexpr const char* kExtraSettingsFile = "CTSETUP.DAT";
constexpr size_t kSettingsNameLength = 28;

// Parses the file's text into out (which starts from the defaults): Ok, or
// the exit code of the damage with a sentence for the sysop; out is left as
// it was on damage.
Status ParseExtraSettings(std::string_view text, ExtraSettings& out);
std::string FormatExtraSettings(const ExtraSettings& s);

// Reads the file; a damaged one is Failed with the damage's code and, as the
// reason, the sentence for the sysop.
FileRead ReadExtraSettingsFile(const std::filesystem::path& path, ExtraSettings& out);
Status WriteExtraSettingsFile(const std::filesystem::path& path, const ExtraSettings& s,
                              FaultPlan* faults = nullptr);

}  // namespace cts
