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
// characters; InactiveDays is a whole number 0..20.
//
// A missing file is created with the defaults. A damaged file (a line that is
// not Key=Value, control characters in a name, InactiveDays not a number or
// out of range) stops the program with a message on the local console: exit
// code 106 for a bad number, 100 for anything else.
#pragma once

#include <string>
#include <string_view>

#include "game/context.h"
#include "game/records/extra_settings.h"

namespace cts {

constexpr const char* kExtraSettingsFile = "CTSETUP.DAT";
constexpr size_t kSettingsNameLength = 28;

// Parses the file's text into out (which starts from the defaults). Returns 0
// or the exit code of the damage, with a sentence for the sysop in *error.
int ParseExtraSettings(std::string_view text, ExtraSettings& out, std::string* error);
std::string FormatExtraSettings(const ExtraSettings& s);

void LoadExtraSettings(Game& g);
void SaveExtraSettings(Game& g);

}  // namespace cts
