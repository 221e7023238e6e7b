// The exit code a routine ends the program with, for tests.
#pragma once

#include <utility>

#include "platform/exit.h"

namespace cts::test {

// Runs f and gives the exit code it ended the program with (-1: it returned).
template <typename F>
int ExitCodeOf(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const ProgramExit& e) {
    return e.code;
  }
  return -1;
}

}  // namespace cts::test
