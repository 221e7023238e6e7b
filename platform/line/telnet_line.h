// The caller's line as a telnet connection: an already connected TCP socket
// that the board hands over as an inherited descriptor.
//
// The decoder turns what the client sends into the caller's keys and the
// answers the negotiation needs. The line asks for what a door needs: the
// server echoes, go-ahead is suppressed, and binary in both directions so
// that CP437 bytes pass as they are. No command or negotiation ever reaches
// the game as a key: IAC IAC is the byte 255, and a subnegotiation is read
// over whole, however it is split across reads. CR LF, CR NUL and a lone CR
// are one Enter. On output every 255 is doubled.
//
// The carrier is there until the client closes the connection or the socket
// fails. A client that stops reading holds the game up for at most five
// minutes of output; then the carrier counts as lost. Hang-up ends the
// connection; closing the line only lets go of the descriptor, so the board
// keeps its caller.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/line/line.h"

namespace cts {

namespace telnet {
inline constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251,
                         kSb = 250, kSe = 240;
inline constexpr uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3;
}  // namespace telnet

class TelnetDecoder {
 public:
  // What the server sends when the connection is handed over.
  static std::string Opening();

  // One chunk of received bytes: the caller's keys are appended to *keys,
  // the answers to send back to *replies.
  void Receive(const uint8_t* data, size_t size, std::string* keys, std::string* replies);
  void Receive(std::string_view bytes, std::string* keys, std::string* replies) {
    Receive(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), keys, replies);
  }

  // One byte of the game's output as it goes on the wire.
  static void Encode(uint8_t byte, std::string* out);

  // The option is on, on our side (WILL) or the client's (DO).
  bool OursOn(uint8_t option) const { return ours_[option] == State::Yes; }
  bool TheirsOn(uint8_t option) const { return theirs_[option] == State::Yes; }

 private:
  enum class Mode : uint8_t { Data, Iac, Option, Sub, SubIac };
  enum class State : uint8_t { No, Asked, Yes };
  void Negotiate(uint8_t verb, uint8_t option, std::string* replies);

  Mode mode_ = Mode::Data;
  uint8_t verb_ = 0;
  bool after_cr_ = false;
  std::array<State, 256> ours_ = Initial(true);
  std::array<State, 256> theirs_ = Initial(false);
  static std::array<State, 256> Initial(bool ours);
};

class TelnetLine final : public CallerLine {
 public:
  static constexpr int64_t kStallLimitMs = 5 * 60 * 1000;
  // What is gathered goes to the socket once it holds this many bytes.
  static constexpr size_t kSendAt = 4096;

  // Takes over a connected socket; sends the opening negotiation.
  TelnetLine(int fd, Clock& clock);
  ~TelnetLine() override;
  TelnetLine(const TelnetLine&) = delete;
  TelnetLine& operator=(const TelnetLine&) = delete;

  bool CharWaiting() override;
  uint8_t ReadChar() override;
  void WriteChar(uint8_t byte) override;
  void Write(std::string_view bytes) override;
  void Flush() override;
  bool CarrierDetect() override;
  void HangUp() override;
  void Close() override;
  // The socket; what it has not yet sent (SIOCOUTQ, with what is gathered).
  int WaitDescriptor() override { return fd_ >= 0 && !gone_ ? fd_ : kNothingComes; }
  int64_t OutputQueued() override;

 private:
  void Poll();
  // Sends what is pending, waiting while the client reads; false when the
  // connection is gone or stalled past the limit.
  bool Send(int64_t limit_ms);

  int fd_;
  Clock& clock_;
  TelnetDecoder decoder_;
  std::string keys_;
  size_t key_at_ = 0;
  std::string out_;
  bool gone_ = false;
};

// Checks that a descriptor is a connected stream socket and opens the line on
// it; null with a sentence for the sysop in *error otherwise.
std::unique_ptr<CallerLine> OpenTelnetLine(int fd, Clock& clock, std::string* error);

}  // namespace cts
