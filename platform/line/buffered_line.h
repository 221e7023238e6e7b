// What the lines on descriptors the game shares with others have in common
// (its standard input and output, a telnet socket): the keys received wait in
// a buffer until the door takes them, and the output gathers until a flush
// or 4096 bytes, then goes out without blocking in the system. A far side
// that stops reading holds the game up for at most kStallLimitMs of output;
// then the carrier counts as lost, as it does at the end of input or when the
// descriptor fails.
//
// A look at the line reads what has arrived, but no more than kReadBudget
// bytes at once, and stops as soon as the bytes have made a key: a flood of
// bytes that make no key costs the reading, and cannot keep the game in one
// look for long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/line/line.h"

namespace cts {

class BufferedLine : public CallerLine {
 public:
  static constexpr int64_t kStallLimitMs = 5 * 60 * 1000;
  static constexpr size_t kReadBudget = 64 * 1024;
  // What is gathered goes to the descriptor once it holds this many bytes.
  static constexpr size_t kSendAt = 4096;

  BufferedLine(const BufferedLine&) = delete;
  BufferedLine& operator=(const BufferedLine&) = delete;

  bool CharWaiting() override;
  uint8_t ReadChar() override;
  void WriteChar(uint8_t byte) override;
  // As WriteChar() byte by byte, a run of plain bytes at a time.
  void Write(std::string_view bytes) override;
  void Flush() override;
  bool CarrierDetect() override;
  int WaitDescriptor() override { return Open() ? in_ : kNothingComes; }
  // What the line holds, and what the descriptor has not passed on yet
  // where queue_request (an ioctl) tells it.
  int64_t OutputQueued() override;

 protected:
  // Reads from in_fd, writes to out_fd; `socket`: they are a socket (read
  // and written with recv and send).
  BufferedLine(int in_fd, int out_fd, bool socket, Clock& clock);

  // The bytes received: the keys they make go to *keys, what must be sent
  // back at once to *replies. Every byte is a key unless a line says else.
  virtual void Decode(const uint8_t* data, size_t size, std::string* keys, std::string* replies);
  // One byte of the game's output as it goes on the wire.
  virtual void Encode(uint8_t byte, std::string* out) { out->push_back(static_cast<char>(byte)); }
  // How many of the bytes at the start go on the wire as they are (Encode
  // would add nothing to them).
  virtual size_t PlainRun(std::string_view bytes) const { return bytes.size(); }
  // Asked after each look at the line: the far side has gone in a way the
  // reading does not show.
  virtual bool FarSideGone() { return false; }

  // Sends what is pending, for at most limit_ms; false when the far side
  // is gone or stalled past the limit (the carrier is then lost).
  bool Send(int64_t limit_ms);
  // Sends bytes that are already as they go on the wire.
  void SendAsItIs(std::string_view bytes);
  bool Open() const { return !closed_ && !gone_; }

  int in_;
  int out_fd_;
  bool socket_;
  Clock& clock_;
  unsigned long queue_request_ = 0;  // the ioctl that tells what output holds, 0: none
  bool gone_ = false;
  bool closed_ = false;

 private:
  void Poll();

  std::string keys_;
  size_t key_at_ = 0;
  std::string out_;
};

}  // namespace cts
