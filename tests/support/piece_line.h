// A caller's line that keeps the pieces it is handed and, in order, what was
// done to it; what it tells of its waits and its queue is set by the test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line/line.h"

namespace cts::test {

class PieceLine final : public CallerLine {
 public:
  std::vector<std::string> pieces;
  std::vector<std::string> log;  // "piece", "byte", "flush", "hangup", "close" in order
  int wait_descriptor = kAskInSteps;
  int carrier_check_ms = 0;
  int64_t queued = 0;

  // How often the line was flushed since its log was last cleared.
  int Flushes() const { return static_cast<int>(std::count(log.begin(), log.end(), "flush")); }

  bool CharWaiting() override { return false; }
  uint8_t ReadChar() override { return 0; }
  void WriteChar(uint8_t b) override {
    pieces.emplace_back(1, static_cast<char>(b));
    log.push_back("byte");
  }
  void Write(std::string_view bytes) override {
    pieces.emplace_back(bytes);
    log.push_back("piece");
  }
  void Flush() override { log.push_back("flush"); }
  bool CarrierDetect() override { return true; }
  void HangUp() override { log.push_back("hangup"); }
  void Close() override { log.push_back("close"); }
  int WaitDescriptor() override { return wait_descriptor; }
  int CarrierCheckMs() override { return carrier_check_ms; }
  int64_t OutputQueued() override { return queued; }
};

}  // namespace cts::test
