// What messages between players and messages from other boards share on the
// screen: the addressee picker, and a shown message's frame and body.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/diplomacy/message_record.h"

namespace cts {

class Door;

// The addressee picker after "(A-Y,?=List) Send to: ": a letter the slot of
// which can_pick allows is added and shown, pressed again it is taken off
// (the letters after it move up); "Z" does that for every slot, "?" runs
// list and shows the prompt again, Enter ends. picks: the letters chosen, in
// the order chosen.
void PickAddressees(Door& d, std::vector<char>& picks, const std::function<bool(char)>& can_pick,
                    const std::function<void()>& list);

// A shown message's top in the frame's colour, up to "Message From: " (the
// sender comes next).
void WriteMessageFrom(Door& d, uint8_t frame);

// The rest of a shown message after its sender: the divider of the width
// under the heading and the body, every line behind the frame. The body is
// the lines before the last one holding "/S" within its first five
// characters (all twenty when none does), each beginning with the colour in
// force at the end of the line before (7 before the first), cut to 80
// characters and made safe for the reader's screen.
void WriteMessageBody(Door& d, const MessageRecord& m, uint8_t frame, int divider_width);

}  // namespace cts
