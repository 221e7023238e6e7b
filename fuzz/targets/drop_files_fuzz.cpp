// Every drop file QHDOOR reads, in each layout SETUP.QH can give (the
// installer's own and any other), DOOR32.SYS and PCBOARD.SYS: a drop file that
// converts gives particulars that, written as DOORFILE.QH, read back the
// same in the game; one that does not is refused with a sentence.
#include "base/doorfile.h"
#include "fuzz/fuzz_target.h"
#include "qhdoor/converter.h"

namespace {

void ReadsBackTheSame(const cts::Result<cts::DoorFile>& converted) {
  if (!converted.ok()) {
    FUZZ_CHECK(converted.reason().rfind("QHDOOR: ", 0) == 0);
    return;
  }
  const cts::DoorFile& door = *converted;
  FUZZ_CHECK(!door.Name.empty());
  for (char c : door.Name) FUZZ_CHECK(static_cast<unsigned char>(c) >= 32 && c != 127);
  const cts::Result<cts::DoorFile> back = cts::ParseDoorFile(cts::FormatDoorFile(door));
  FUZZ_CHECK(back.ok());
  FUZZ_CHECK(*back == door);
}

}  // namespace

CTS_FUZZ_TARGET(drop_files) {
  // The layouts the installer writes for the boards it knows.
  static const cts::qhdoor::SetupQh kLayouts[] = {
      {"DOOR.SYS", {10, 0, 20, 0, 21, 2, 1, 19}},   {"DORINFO1.DEF", {7, 8, 0, 0, 0, 5, 4, 12}},
      {"DORINFO1.DEF", {3, 4, 0, 0, 0, 1, 2, 9}},   {"SFDOORS.BBS", {2, 0, 0, 0, 0, 19, 5, 6}},
      {"SFDOORS.BBS", {2, 0, 20, 20, 21, 5, 6, 0}}, {"CALLINFO.BBS", {1, 2, 0, 0, 0, 31, 29, 5}},
      {"CHAIN.TXT", {2, 0, 0, 0, 10, 20, 21, 0}},
  };
  cts::fuzz::Reader in(data);
  const uint8_t choice = in.Byte();
  if (choice < 200) {
    ReadsBackTheSame(cts::qhdoor::ConvertTextDropFile(kLayouts[choice % 7], in.Rest(), "DOOR.SYS"));
  } else if (choice < 220) {
    ReadsBackTheSame(cts::qhdoor::ConvertDoor32Sys(in.Rest(), "DOOR32.SYS"));
  } else if (choice < 240) {
    cts::qhdoor::SetupQh layout{"DROP.TXT", {}};
    for (auto& n : layout.Lines) n = static_cast<uint16_t>(in.Byte() % 40);
    ReadsBackTheSame(cts::qhdoor::ConvertTextDropFile(layout, in.Rest(), "DROP.TXT"));
  } else {
    const uint16_t port = in.Byte() % 10;
    ReadsBackTheSame(cts::qhdoor::ConvertPcBoardSys(in.Rest(), port));
  }
}
