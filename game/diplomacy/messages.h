// Writing and reading the messages between the players of one game.
#pragma once

namespace cts {

struct Game;

// The send loop: asks whether to send a message, picks its addressees, runs
// the editor and appends what was saved; returns when the player declines.
void SendMessages(Game& g);

// Shows every message waiting for the current empire, oldest first, each
// with Reply, Delete or Ignore; nothing at all without MESSAGES.CT. False
// when there was none to show.
bool ReadMessages(Game& g);

}  // namespace cts
