// How a routine ends the program, for tests.
#pragma once

#include <utility>

#include "platform/exit.h"

namespace cts::test {

// Runs f and gives the ending it threw ({-1, ""}: it returned).
template <typename F>
ProgramExit ExitOf(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const ProgramExit& e) {
    return e;
  }
  return {-1, {}};
}

// Runs f and gives the exit code it ended the program with (-1: it returned).
template <typename F>
int ExitCodeOf(F&& f) {
  return ExitOf(std::forward<F>(f)).code;
}

}  // namespace cts::test
