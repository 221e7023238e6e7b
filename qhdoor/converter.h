// QHDOOR, the drop-file converter the door's batch file runs: it reads the
// BBS's own drop file and leaves the caller's particulars in DOORFILE.QH.
//
//   QHDOOR               follows SETUP.QH: the drop file its first line names,
//                        the caller's particulars on the line numbers it lists
//   QHDOOR PCBOARD2 n    reads PCBOARD.SYS (named by SETUP.QH's first line) in
//                        PC-Board's own layout, with COM port n
//   QHDOOR GTUSER n      GT BBS's GTUSER.BBS, with COM port n
//   QHDOOR DOOR32 path   reads the DOOR32.SYS at path (found whatever the
//                        case of its name); a DOOR32.SYS that SETUP.QH names
//                        is read in its own layout as well
//
// Every failure (a missing or short drop file, a word that is not a number
// where one is needed) gives a sentence for the sysop and a non-zero exit
// code, and leaves no DOORFILE.QH behind.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/doorfile.h"
#include "base/result.h"

namespace cts::qhdoor {

// What SETUP.QH says: the drop file's full path and eight line numbers in the
// order name, last name, IBM characters, ANSI, screen lines, baud, COM port,
// time left (0 = not in this drop file).
struct SetupQh {
  std::string DropFilePath;
  std::array<uint16_t, 8> Lines{};
};

// The exit code of every refusal; a refusal's Status carries it with the
// sentence for the sysop.
inline constexpr int kRefused = 1;

// The lines of a text file: CR LF, LF or a lone CR end a line; a Ctrl-Z ends
// the file; a last line without its end counts.
std::vector<std::string> SplitLines(std::string_view bytes);

Result<SetupQh> ParseSetupQh(std::string_view bytes);

// A text drop file read by SETUP.QH's line numbers; `file_label` names it in
// messages.
Result<DoorFile> ConvertTextDropFile(const SetupQh& setup, std::string_view drop_bytes,
                                     std::string_view file_label);

// PCBOARD.SYS (the fixed 128-byte layout of PC-Board 12 and later), with the
// COM port from the command line.
Result<DoorFile> ConvertPcBoardSys(std::string_view bytes, uint16_t com_port);

// DOOR32.SYS. Its COM line holds a comm type, not a port: a local caller
// gets port 0, a serial or telnet caller port 1 (CTS takes the line itself
// from the file with /DOOR32=).
Result<DoorFile> ConvertDoor32Sys(std::string_view bytes, std::string_view file_label);

// The yes values of the IBM-characters and ANSI lines, as SETUP.QH's remarks
// list them ("1 or Y or G = yes", "1 or Y or G or C = yes"); the word TRUE,
// which some boards write, counts as yes too.
bool IbmYes(std::string_view value);
bool AnsiYes(std::string_view value);

// The whole program in directory `dir` ("" = the current directory, else
// ending with "/"): Ok, or the exit code (kRefused) with the sentence for the
// sysop.
Status RunQhDoor(const std::vector<std::string>& args, const std::string& dir);

}  // namespace cts::qhdoor
