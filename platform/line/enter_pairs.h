// The Enter key of many terminals sends CR LF, and a telnet client reached
// through a bridge to a serial line sends CR NUL. The byte right after such a
// CR is no key of its own: left waiting it would count as typed ahead (hiding
// the next menu) or answer the next pause. This line in front of another one
// takes it off; an LF or NUL that does not follow a CR is still a key, and a
// CR after a CR is another Enter.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/line/line.h"

namespace cts {

class EnterPairLine final : public CallerLine {
 public:
  explicit EnterPairLine(std::unique_ptr<CallerLine> inner) : inner_(std::move(inner)) {}

  bool CharWaiting() override;
  uint8_t ReadChar() override;
  void WriteChar(uint8_t byte) override { inner_->WriteChar(byte); }
  void Write(std::string_view bytes) override { inner_->Write(bytes); }
  void Flush() override { inner_->Flush(); }
  bool CarrierDetect() override { return inner_->CarrierDetect(); }
  int WaitDescriptor() override { return inner_->WaitDescriptor(); }
  int CarrierCheckMs() override { return inner_->CarrierCheckMs(); }
  int64_t OutputQueued() override { return inner_->OutputQueued(); }
  void HangUp() override { inner_->HangUp(); }
  void Close() override { inner_->Close(); }

  CallerLine& Inner() { return *inner_; }

 private:
  std::unique_ptr<CallerLine> inner_;
  int ahead_ = -1;         // a byte read ahead by CharWaiting
  bool after_cr_ = false;  // the last byte handed on was a CR
};

}  // namespace cts
