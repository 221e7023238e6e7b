// DOOR32.SYS, the drop file of today's boards: eleven lines, the first three
// of which describe the caller's connection.
//   1  comm type: 0 local, 1 serial, 2 telnet (socket)
//   2  comm or socket handle: a descriptor the door inherits
//   3  baud rate
//   4  BBS name and version         5  user record number
//   6  the caller's real name       7  alias
//   8  security level               9  minutes left
//  10  emulation: 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 max graphics
//  11  node number
// Lines end with CR LF, LF or CR. A file that lacks a line the door needs,
// or holds a word where a number belongs, is refused with a sentence for the
// sysop that names the line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace cts {

inline constexpr const char* kDoor32FileName = "DOOR32.SYS";

enum class Door32Comm : uint8_t { Local = 0, Serial = 1, Telnet = 2 };

struct Door32File {
  Door32Comm Comm = Door32Comm::Local;
  int32_t Handle = -1;  // -1 for a local caller
  int64_t Baud = 0;
  std::string RealName;
  std::string Alias;
  int64_t Minutes = 0;
  int32_t Emulation = 0;
  // The name to play under: the real name, or the alias when that is empty.
  const std::string& Name() const { return RealName.empty() ? Alias : RealName; }
  // ANSI (and the graphics modes that include it); Avatar and plain ASCII
  // are plain text here.
  bool Ansi() const { return Emulation == 1 || Emulation >= 3; }
};

// The file, or why it is refused: kErrInvalidNumeric for a word where a
// number belongs, kErrDiskRead for a file that ends before a line the door
// needs or names no caller. `label` names the file in the sentences (the path
// it was read from).
Result<Door32File> ParseDoor32(std::string_view bytes, std::string_view label);

}  // namespace cts
