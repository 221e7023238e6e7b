// Ending the program from deep inside a routine: throw ProgramExit, which
// unwinds to main. main then runs the exit handlers, last registered first,
// so the node lock is released and the serial port restored on every way out.
#pragma once

#include <functional>
#include <vector>

#include "base/result.h"

namespace cts {

struct ProgramExit {
  int code = 0;
};

[[noreturn]] inline void EndProgram(int code) { throw ProgramExit{code}; }


class ExitHandlers {
 public:
  void Push(std::function<void()> handler) { handlers_.push_back(std::move(handler)); }
  // Runs every handler once, newest first; a handler that throws does not stop the rest.
  void RunAll() {
    while (!handlers_.empty()) {
      auto h = std::move(handlers_.back());
      handlers_.pop_back();
      try {
        h();
      } catch (...) {
      }
    }
  }
  size_t Size() const { return handlers_.size(); }

 private:
  std::vector<std::function<void()>> handlers_;
};

}  // namespace cts
