// The PC's character set (code page 437) as Unicode, for the one place that
// shows it on a modern terminal: the local console presenter. Everything the
// game writes or stores stays in CP437 bytes.
#pragma once

#include <cstdint>
#include <string>

namespace cts {

// The Unicode character the PC draws for a CP437 byte, the control range
// (1-31, 127) included as the PC's glyphs (smileys, card suits, arrows ...);
// byte 0 is drawn as a blank.
char32_t Cp437ToUnicode(uint8_t byte);

// The same character encoded as UTF-8.
std::string Cp437ToUtf8(uint8_t byte);

// The CP437 byte for a Unicode character, for keys typed on a UTF-8 terminal;
// returns false when the character has no CP437 form. Printable ASCII maps to
// itself; the control range maps to itself too (never to the PC glyphs).
bool UnicodeToCp437(char32_t cp, uint8_t* byte);

// Appends one Unicode character as UTF-8.
void AppendUtf8(char32_t cp, std::string* out);

}  // namespace cts
