// Ending the program from deep inside a routine: throw ProgramExit, which
// unwinds to main. main then runs the exit handlers, last registered first,
// so the node lock is released and the serial port restored on every way out.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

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

// Run-time error codes used as exit codes.
constexpr int kErrInvalidNumeric = 106;
constexpr int kErrDiskRead = 100;
constexpr int kErrDiskWrite = 101;
constexpr int kErrFileNotOpen = 103;
constexpr int kErrFileNotFound = 2;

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
