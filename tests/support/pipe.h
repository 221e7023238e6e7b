// A pipe for tests, whose ends close with it: non-blocking unless asked to
// block, as a terminal's descriptor usually does.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace cts::test {

class Pipe {
 public:
  enum Mode { kNonBlocking, kBlocking };

  explicit Pipe(Mode mode = kNonBlocking) {
    EXPECT_EQ(pipe2(fds_, mode == kBlocking ? O_CLOEXEC : O_NONBLOCK | O_CLOEXEC), 0);
  }
  ~Pipe() {
    if (fds_[0] >= 0) close(fds_[0]);
    CloseWriteEnd();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int ReadEnd() const { return fds_[0]; }
  int WriteEnd() const { return fds_[1]; }
  // Writes all of bytes into the pipe.
  void Send(std::string_view bytes) const {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The end of the input: what is left in the pipe can still be read.
  void CloseWriteEnd() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }
  // Writes until the pipe takes no more, so that a wait to write really
  // waits (non-blocking pipes only).
  void Fill() const {
    const std::string block(4096, 'x');
    while (write(fds_[1], block.data(), block.size()) > 0) {
    }
  }

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace cts::test
