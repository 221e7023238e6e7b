// Writing and reading the messages between the players of one game.
#pragma once

#include <cstdint>
#include <vector>

namespace cts {

struct Game;

// The send loop: asks whether to send a message, picks its addressees, runs
// the editor and appends what was saved; returns when the player declines.
void SendMessages(Game& g);

// Shows every message waiting for the current empire, oldest first, each
// with Reply, Delete or Ignore; nothing at all without MESSAGES.CT.
void ReadMessages(Game& g);

// The addressees chosen while sending, in the order chosen: their EmpireIds.
struct PickList {
  std::vector<int32_t> Ids;
};

// The recipient picker: letters toggle slots, "Z" toggles every slot, "?"
// shows the scores, Enter ends. The chosen letters stay on screen.
void RecipientPicker(Game& g, PickList& picks);

}  // namespace cts
