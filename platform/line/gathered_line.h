// A line in front of another that gathers what the door writes: the writes
// between two flushes reach the line below as one piece (one round of its
// waits and as few system calls as it takes), at Flush() or as soon as
// kPieceBytes have gathered. The door flushes before every wait, so the
// caller sees the same bytes in the same order, only in fewer pieces. A
// byte sent alone (WriteChar) goes out at once, after what was gathered;
// hanging up and closing send what was gathered first.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/line/line_in_front.h"

namespace cts {

class GatheredLine final : public LineInFront {
 public:
  static constexpr size_t kPieceBytes = 4096;

  using LineInFront::LineInFront;

  void WriteChar(uint8_t byte) override;
  void Write(std::string_view bytes) override;
  void Flush() override;
  void HangUp() override;
  void Close() override;
  int64_t OutputQueued() override {
    return static_cast<int64_t>(gathered_.size()) + inner_->OutputQueued();
  }

 private:
  std::string gathered_;
};

}  // namespace cts
