// A game for the warfare dialogues: the caller's empire Avalon ('A') and a
// rival Brigadoon ('B'), both out of protection, on a scripted line, keys and
// random source (no ANSI, no special effects).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/records/codec.h"
#include "game/files/news.h"
#include "tests/economy/econ_dialogue.h"
#include "tests/support/divider.h"

namespace cts::war_test {

using test::Divider;

class WarDialogue : public econ_test::EconDialogue {
 protected:
  WarDialogue() {
    Me().Year = 0;
    EmpireRecord& b = NewEmpire('B', 2, "Brigadoon");
    b.Year = 0;
  }
  EmpireRecord& Foe() { return g.rec.Empire('B'); }

  std::string News() const { return test::ReadText(File("CTNEWS.TOD")); }
};

// The attack menu as a caller without ANSI sees it, up to its prompt.
inline std::string AttackMenuShown() {
  return "Attack Menu\r\n" + Divider(25) +
         "(R) Regular Attack\r\n(N) Nuclear Attack\r\n(C) Chemical Attack\r\n"
         "(B) Biological Attack\r\n(P) Attack Pirates\r\n(Q) Quit\r\n" +
         Divider(25) + "Choice> ";
}

inline const std::string kTargetPrompt = "Choose a Target [A-Y,?=List RETURN to Abort] ";

}  // namespace cts::war_test
