// Key codes shared by every program: the control keys a caller or the sysop
// types, and the scan codes of the PC's extended keys (an extended key comes
// as a 0 byte followed by its scan code).
#pragma once

#include <cstdint>

namespace cts {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kDelete = 127;

namespace scan {
constexpr uint8_t F1 = 59;
constexpr uint8_t F2 = 60;
constexpr uint8_t F3 = 61;
constexpr uint8_t F4 = 62;
constexpr uint8_t F5 = 63;
constexpr uint8_t F6 = 64;
constexpr uint8_t F7 = 65;
constexpr uint8_t F8 = 66;
constexpr uint8_t F9 = 67;
constexpr uint8_t F10 = 68;
constexpr uint8_t F11 = 133;
constexpr uint8_t F12 = 134;
constexpr uint8_t Home = 71;
constexpr uint8_t Up = 72;
constexpr uint8_t PgUp = 73;
constexpr uint8_t Left = 75;
constexpr uint8_t Right = 77;
constexpr uint8_t End = 79;
constexpr uint8_t Down = 80;
constexpr uint8_t PgDn = 81;
constexpr uint8_t Insert = 82;
constexpr uint8_t Delete = 83;
}  // namespace scan

}  // namespace cts
