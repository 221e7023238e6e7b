#include "game/session/chat.h"

#include "base/keys.h"
#include "game/context.h"

namespace cts {

namespace {

constexpr uint8_t kCallerColour = 13;
constexpr uint8_t kSysopColour = 15;

void WriteChatBanner(Door& d, const char* text) {
  d.SetColour(1);
  d.Write("*");
  d.SetColour(15);
  d.Write(text);
  d.SetColour(1);
  d.Write("*");
}

}  // namespace

void RunChat(Game& g) {
  Door& d = g.door;
  d.ChatHook = [] {};  // no chat inside the chat

  d.NewLine();
  WriteChatBanner(d, "Entering Alpha Chat");
  d.NewLine();
  d.SetColour(kSysopColour);

  // The side whose colour is in force: the sysop's, who opened the chat.
  bool colour_remote = false;
  for (;;) {
    uint8_t key = d.GetKey();
    bool remote = d.LastKeyRemote();
    if (key == kEnter) {
      d.NewLine();
      continue;
    }
    if (key == kEsc) {
      if (!remote) break;  // only the sysop ends the chat
      continue;            // the caller's terminal sends Esc in its own sequences
    }
    if (key == 0) continue;   // an extended key of the local keyboard
    if (key == 10) continue;  // the LF of a terminal that sends CR LF
    if (remote != colour_remote) {
      d.SetColour(remote ? kCallerColour : kSysopColour);
      colour_remote = remote;
    }
    if (key == kBackspace || key == 127) {
      d.Write("\b \b");
      continue;
    }
    d.Write(static_cast<char>(key));
  }

  d.NewLine();
  WriteChatBanner(d, "Exiting Alpha Chat");
  d.SetColour(7);
  d.NewLine();
  InstallChatHook(g);
}

void InstallChatHook(Game& g) {
  g.door.ChatHook = [&g] { RunChat(g); };
}

}  // namespace cts
