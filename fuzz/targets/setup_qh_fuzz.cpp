// SETUP.QH, read by QHDOOR: any file either is refused with a sentence or
// gives a drop file's path and eight line numbers; and what INSTALL writes
// for any directory, drop file and layout reads back to the same.
#include "fuzz/fuzz_target.h"
#include "install/batch.h"
#include "install/state.h"
#include "qhdoor/converter.h"

CTS_FUZZ_TARGET(setup_qh) {
  using cts::qhdoor::ParseSetupQh;
  const auto any = ParseSetupQh(cts::fuzz::AsText(data));
  if (any.ok()) {
    FUZZ_CHECK(!any->DropFilePath.empty());
    FUZZ_CHECK(any->DropFilePath.find_first_of("\r\n") == std::string::npos);
  } else {
    FUZZ_CHECK(any.reason().rfind("QHDOOR: ", 0) == 0);
  }

  // The installer's side: a path of printable characters without blanks at
  // its ends, and any line numbers.
  cts::fuzz::Reader in(data);
  cts::install::InstallerState s;
  for (auto& n : s.DropFileLayout) n = in.Word();
  std::string path;
  for (char c : in.Text(60))
    if (c > 32 && c < 127) path.push_back(c);
  if (path.empty()) path = "DOOR.SYS";
  const size_t cut = path.size() / 2;
  s.BbsDir = path.substr(0, cut);
  s.DropFileName = path.substr(cut);
  const auto back = ParseSetupQh(cts::install::SetupQhText(s));
  FUZZ_CHECK(back.ok());
  FUZZ_CHECK(back->DropFilePath == path);
  FUZZ_CHECK(back->Lines == s.DropFileLayout);
}
