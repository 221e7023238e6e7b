// Ending the program from deep inside a routine: throw ProgramExit, which
// unwinds to main. main then runs the exit handlers, last registered first,
// so the node lock is released and the serial port restored on every way out.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace cts {

struct ProgramExit {
  int code = 0;
  // For a fatal error: one line for the sysop naming the file, the reason and
  // what to do. The program shows it on the local screen and in ERRORS.LOG.
  std::string fault;
};

[[noreturn]] inline void EndProgram(int code) { throw ProgramExit{code, {}}; }
[[noreturn]] inline void EndProgram(int code, std::string fault) {
  throw ProgramExit{code, std::move(fault)};
}

// The sysop's line for a fatal failure: its reason (which names the file),
// the run-time error, and what to do about it (advice, or a word chosen by
// the error when empty).
std::string FaultLine(const Status& failure, std::string_view advice = {});
// Ends the program with the failure's run-time error and its line.
[[noreturn]] inline void EndOnFailure(const Status& failure, std::string_view advice = {}) {
  EndProgram(failure.code, FaultLine(failure, advice));
}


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
