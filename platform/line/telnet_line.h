// The caller's line as a telnet connection: an already connected TCP socket
// that the board hands over as an inherited descriptor.
//
// The decoder turns what the client sends into the caller's keys and the
// answers the negotiation needs. The line asks for what a door needs: the
// server echoes, go-ahead is suppressed, and binary in both directions so
// that CP437 bytes pass as they are. No command or negotiation ever reaches
// the game as a key: IAC IAC is the byte 255, and a subnegotiation is read
// over whole, however it is split across reads, up to kSubLimit bytes: a
// longer one (a client that never ends it) is dropped there, and what
// follows is read as keys again. CR LF, CR NUL and a lone CR are one Enter;
// any other NUL is no key (the filler of the network terminal). On output
// every 255 is doubled.
//
// The carrier is there until the client closes the connection or the socket
// fails; the buffers and the limits are those of every BufferedLine. Hang-up
// ends the connection; closing the line only lets go of the descriptor, so
// the board keeps its caller.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/result.h"
#include "platform/clock.h"
#include "platform/line/buffered_line.h"

namespace cts {

namespace telnet {
inline constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251,
                         kSb = 250, kSe = 240;
inline constexpr uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3;
}  // namespace telnet

class TelnetDecoder {
 public:
  static constexpr size_t kSubLimit = 512;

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
  size_t sub_bytes_ = 0;  // of the subnegotiation being read
  bool after_cr_ = false;
  std::array<State, 256> ours_ = Initial(true);
  std::array<State, 256> theirs_ = Initial(false);
  static std::array<State, 256> Initial(bool ours);
};

class TelnetLine final : public BufferedLine {
 public:
  // Takes over a connected socket; sends the opening negotiation.
  TelnetLine(int fd, Clock& clock);
  ~TelnetLine() override;

  void HangUp() override;
  void Close() override;

 private:
  void Decode(const uint8_t* data, size_t size, std::string* keys, std::string* replies) override {
    decoder_.Receive(data, size, keys, replies);
  }
  void Encode(uint8_t byte, std::string* out) override { TelnetDecoder::Encode(byte, out); }
  // Everything up to an IAC, which is doubled.
  size_t PlainRun(std::string_view bytes) const override {
    return std::min(bytes.find(static_cast<char>(telnet::kIac)), bytes.size());
  }

  TelnetDecoder decoder_;
};

// Checks that a descriptor is a connected stream socket and opens the line on
// it; otherwise the run-time error with a sentence for the sysop.
Result<std::unique_ptr<CallerLine>> OpenTelnetLine(int fd, Clock& clock);

}  // namespace cts
