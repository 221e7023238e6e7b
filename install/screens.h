// The installer's colours and the small screen helpers its steps share.
#pragma once

#include <cstdint>
#include <string_view>

#include "install/kit/kit.h"

namespace cts::install {

constexpr uint8_t kWindowAttr = 0x1F;         // white on blue
constexpr uint8_t kFrameAttr = 0x1B;          // light cyan on blue
constexpr uint8_t kTitleAttr = 0x1E;          // yellow on blue
constexpr uint8_t kAnswerAttr = 0x1E;         // answers shown again, yellow
constexpr uint8_t kPromptAttr = 0x1F;
constexpr uint8_t kMenuAttr = 0x1F;
constexpr uint8_t kMenuHighlightAttr = 0x70;  // black on grey
constexpr uint8_t kPulseAttr = 0x16;          // the door menu's highlight on VGA-class displays

// Writes text into the current window, breaking lines between words at the
// window's width. "\n" starts a new line; a "\n\n" leaves a blank line.
void WriteWrapped(kit::Screen& screen, std::string_view text);

}  // namespace cts::install
