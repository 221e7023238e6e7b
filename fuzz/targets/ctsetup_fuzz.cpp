// CTSETUP.DAT: settings that read without damage keep their bounds and are
// written back (FormatExtraSettings) into a file that reads the same.
#include "fuzz/fuzz_target.h"
#include "game/records/settings_file.h"

CTS_FUZZ_TARGET(ctsetup) {
  cts::ExtraSettings first;
  const cts::Status parsed = cts::ParseExtraSettings(cts::fuzz::AsText(data), first);
  FUZZ_CHECK(parsed.code == 0 || parsed.code == 100 || parsed.code == 106);
  if (!parsed) {
    FUZZ_CHECK(!parsed.reason.empty());
    return;
  }
  FUZZ_CHECK(first.BankName.size() <= cts::kSettingsNameLength);
  FUZZ_CHECK(first.FoodMarketName.size() <= cts::kSettingsNameLength);
  FUZZ_CHECK(first.InactiveDays <= 20);
  const std::string written = cts::FormatExtraSettings(first);
  cts::ExtraSettings again;
  FUZZ_CHECK(cts::ParseExtraSettings(written, again).ok());
  FUZZ_CHECK(again.BankName == first.BankName);
  FUZZ_CHECK(again.FoodMarketName == first.FoodMarketName);
  FUZZ_CHECK(again.InactiveDays == first.InactiveDays);
}
