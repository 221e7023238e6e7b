// A line in front of another: everything goes through to the line below,
// but for what the line in front changes (it overrides just that).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/line/line.h"

namespace cts {

class LineInFront : public CallerLine {
 public:
  explicit LineInFront(std::unique_ptr<CallerLine> inner) : inner_(std::move(inner)) {}

  bool CharWaiting() override { return inner_->CharWaiting(); }
  uint8_t ReadChar() override { return inner_->ReadChar(); }
  void WriteChar(uint8_t byte) override { inner_->WriteChar(byte); }
  void Write(std::string_view bytes) override { inner_->Write(bytes); }
  void Flush() override { inner_->Flush(); }
  bool CarrierDetect() override { return inner_->CarrierDetect(); }
  int WaitDescriptor() override { return inner_->WaitDescriptor(); }
  int CarrierCheckMs() override { return inner_->CarrierCheckMs(); }
  int64_t OutputQueued() override { return inner_->OutputQueued(); }
  void HangUp() override { inner_->HangUp(); }
  void Close() override { inner_->Close(); }

 protected:
  std::unique_ptr<CallerLine> inner_;
};

// A line in front that makes the caller's keys from what the line below
// receives: each byte goes through Take, which gives one key or none. A key
// is read ahead (when CharWaiting asks) and kept until it is taken.
class KeysInFront : public LineInFront {
 public:
  using LineInFront::LineInFront;

  bool CharWaiting() final;
  uint8_t ReadChar() final;

 protected:
  // One byte from the line below; true with the key it makes in *key.
  virtual bool Take(uint8_t byte, uint8_t* key) = 0;

 private:
  int ahead_ = -1;  // the key read ahead; -1: none
};

}  // namespace cts
