// CTSETUP.DAT: settings that read without damage keep their bounds and are
// written back (FormatExtraSettings) into a file that reads the same.
#include "fuzz/fuzz_target.h"
#include "game/records/settings_file.h"

CTS_FUZZ_TARGET(ctsetup) {
  cts::ExtraSettings first;
  std::string why;
  const int code = cts::ParseExtraSettings(cts::fuzz::AsText(data), first, &why);
  FUZZ_CHECK(code == 0 || code == 100 || code == 106);
  if (code != 0) {
    FUZZ_CHECK(!why.empty());
    return;
  }
  FUZZ_CHECK(first.BankName.size() <= cts::kSettingsNameLength);
  FUZZ_CHECK(first.FoodMarketName.size() <= cts::kSettingsNameLength);
  FUZZ_CHECK(first.InactiveDays <= 20);
  const std::string written = cts::FormatExtraSettings(first);
  cts::ExtraSettings again;
  FUZZ_CHECK(cts::ParseExtraSettings(written, again, &why) == 0);
  FUZZ_CHECK(again.BankName == first.BankName);
  FUZZ_CHECK(again.FoodMarketName == first.FoodMarketName);
  FUZZ_CHECK(again.InactiveDays == first.InactiveDays);
}
