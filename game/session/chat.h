// The sysop's chat: F10 on the local keyboard, while the door waits for a
// key, lets the sysop and the caller type to each other.
#pragma once

namespace cts {

struct Game;

// The chat itself; Esc on the sysop's keyboard ends it.
void RunChat(Game& g);

// Makes RunChat the door's F10 hook.
void InstallChatHook(Game& g);

}  // namespace cts
