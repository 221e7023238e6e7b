// The standard line on pipes, as a board that runs doors on pipes gives them.
#include "platform/line/standard_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/clock.h"

namespace cts {
namespace {

class StandardLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(in_), 0);
    ASSERT_EQ(pipe(out_), 0);
    line_ = std::make_unique<StandardLine>(in_[0], out_[1], clock_);
  }
  void TearDown() override {
    line_.reset();
    for (int fd : {in_[0], in_[1], out_[0], out_[1]})
      if (fd >= 0) close(fd);
  }
  std::string BoardReads() {
    std::string got;
    char buf[4096];
    fcntl(out_[0], F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(out_[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    return got;
  }
  int in_[2] = {-1, -1}, out_[2] = {-1, -1};
  ScriptedClock clock_;
  std::unique_ptr<StandardLine> line_;
};

TEST_F(StandardLineTest, KeysInBytesOutAndTheEndOfInputIsTheEndOfTheCall) {
  ASSERT_EQ(write(in_[1], "ok", 2), 2);
  ASSERT_TRUE(line_->CharWaiting());
  EXPECT_EQ(line_->ReadChar(), 'o');
  EXPECT_EQ(line_->ReadChar(), 'k');
  EXPECT_FALSE(line_->CharWaiting());
  EXPECT_TRUE(line_->CarrierDetect());
  for (char c : std::string("\xC4\xFF\r\n")) line_->WriteChar(static_cast<uint8_t>(c));
  line_->Flush();
  EXPECT_EQ(BoardReads(), "\xC4\xFF\r\n");  // CP437 as it is, nothing doubled
  close(in_[1]);
  in_[1] = -1;
  EXPECT_FALSE(line_->CarrierDetect());
}

TEST_F(StandardLineTest, ABoardThatClosesItsEndOrStopsReadingEndsTheCall) {
  // A full pipe: five minutes of waiting, then the carrier is gone.
  const std::string block(4096, 'x');
  const int64_t before = clock_.MonotonicMs();
  for (int i = 0; i < 1000 && line_->CarrierDetect(); ++i) {
    for (char c : block) line_->WriteChar(static_cast<uint8_t>(c));
    line_->Flush();
  }
  EXPECT_FALSE(line_->CarrierDetect());
  EXPECT_GE(clock_.MonotonicMs() - before, StandardLine::kStallLimitMs);
  EXPECT_LE(clock_.MonotonicMs() - before, StandardLine::kStallLimitMs + 20);

  // Closed: the write fails (no SIGPIPE ends the program) and the call is over.
  StandardLine other(in_[0], out_[1], clock_);
  close(out_[0]);
  out_[0] = -1;
  other.WriteChar('z');
  other.Flush();
  EXPECT_FALSE(other.CarrierDetect());
}

TEST_F(StandardLineTest, WhatThePipeHoldsCountsAsQueuedUntilTheBoardReadsIt) {
  EXPECT_EQ(line_->OutputQueued(), 0);
  for (char c : std::string("frame")) line_->WriteChar(static_cast<uint8_t>(c));
  EXPECT_EQ(line_->OutputQueued(), 5);  // gathered
  line_->Flush();
  EXPECT_EQ(line_->OutputQueued(), 5);  // in the pipe
  EXPECT_EQ(BoardReads(), "frame");
  EXPECT_EQ(line_->OutputQueued(), 0);
  // Input is watched on standard input until it ends.
  EXPECT_EQ(line_->WaitDescriptor(), in_[0]);
  close(in_[1]);
  in_[1] = -1;
  EXPECT_FALSE(line_->CarrierDetect());
  EXPECT_EQ(line_->WaitDescriptor(), kNothingComes);
}

TEST_F(StandardLineTest, CloseGivesTheDescriptorsTheirFlagsBack) {
  EXPECT_NE(fcntl(in_[0], F_GETFL) & O_NONBLOCK, 0);
  line_->Close();
  EXPECT_EQ(fcntl(in_[0], F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(fcntl(out_[1], F_GETFL) & O_NONBLOCK, 0);
  EXPECT_FALSE(line_->CarrierDetect());
}

}  // namespace
}  // namespace cts
