// The caller's line: bytes to and from the caller's terminal, whatever
// carries them. Nothing above this interface assumes a UART, a socket or a
// terminal; each kind of line keeps its protocol's habits (how an Enter key
// arrives, what must be escaped) to itself. The kinds and how each is opened
// are listed in platform/line/line_kinds.h.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/input_watch.h"

namespace cts {

class CallerLine {
 public:
  virtual ~CallerLine() = default;
  // A key from the caller is waiting.
  virtual bool CharWaiting() = 0;
  // Takes the next key (callers test CharWaiting first).
  virtual uint8_t ReadChar() = 0;
  // Sends one byte, honouring the line's flow control.
  virtual void WriteChar(uint8_t byte) = 0;
  // Sends the bytes of one write operation as one piece: a line that checks
  // flow control and the carrier does so once for the piece, and hands the
  // piece to the system in as few writes as it takes.
  virtual void Write(std::string_view bytes) {
    for (char c : bytes) WriteChar(static_cast<uint8_t>(c));
  }
  // What was written so far goes out now: a line that gathers its output
  // sends it (the door calls this before every wait and when its output
  // should be seen).
  virtual void Flush() {}
  // The far side is still there.
  virtual bool CarrierDetect() = 0;
  // What a wait watches for the caller's next byte: a descriptor that turns
  // readable when bytes arrive or the far side goes away, or kAskInSteps /
  // kNothingComes (platform/input_watch.h).
  virtual int WaitDescriptor() { return kAskInSteps; }
  // How often (ms) a wait must ask CarrierDetect because a lost carrier does
  // not show on the descriptor (a modem's carrier line); 0 when it does.
  virtual int CarrierCheckMs() { return 0; }
  // Bytes handed to the line that have not yet left for the caller (in the
  // line's own buffer, the system's, or as far as the line can tell, on
  // their way at the line's speed); 0 when empty or when the line cannot
  // tell. Animations skip a frame while this is above 0.
  virtual int64_t OutputQueued() { return 0; }
  // Ends the call: a serial line drops DTR and RTS for one second, a socket
  // is shut down.
  virtual void HangUp() = 0;
  // Restores the line as it was found; called once, by the exit handler.
  virtual void Close() = 0;
};

enum class LineKind : uint8_t {
  Local,     // no line: the sysop's keyboard and screen only
  Serial,    // COM 1 to 4, or a serial device the board hands over
  Standard,  // the program's own standard input and output
  Telnet,    // a connected TCP socket the board hands over
};

// Which line to open, and how.
struct LineSpec {
  LineKind Kind = LineKind::Local;
  uint16_t Port = 0;      // COM n of a serial line
  uint16_t Speed = 2400;  // the line speed in baud, as the door file gives it
  int Descriptor = -1;    // an inherited descriptor, for the kinds that take one
  bool Utf8 = false;      // the caller's terminal speaks UTF-8, not CP437

  // The door's own description of COM n at a speed: port 0 is local play.
  static LineSpec ForPort(uint16_t port, uint16_t speed) {
    LineSpec s;
    s.Kind = port == 0 ? LineKind::Local : LineKind::Serial;
    s.Port = port;
    s.Speed = speed;
    return s;
  }
};

// Opens the line a LineSpec describes. On failure returns a run-time error
// code and, as its reason, a sentence for the sysop (for a serial line: a port
// of 0 or above 4, a rate of 0, a device that cannot be opened); the door then
// writes that sentence and a new line on the local screen and ends the
// program with exit code 0. The program's opener is StandardLineOpener(clock) in
// platform/line/line_kinds.h. Whoever holds the line calls Close() once, from
// an exit handler; a line that is destroyed unclosed closes itself.
using LineOpener = std::function<Result<std::unique_ptr<CallerLine>>(const LineSpec& spec)>;

// A line for tests: the test queues what the caller "types" and reads back
// every byte the program sent.
class ScriptedLine final : public CallerLine {
 public:
  void Type(std::string_view bytes) {
    for (char c : bytes) incoming_.push_back(static_cast<uint8_t>(c));
  }
  bool CharWaiting() override { return !incoming_.empty(); }
  uint8_t ReadChar() override {
    if (incoming_.empty()) return 0;
    uint8_t b = incoming_.front();
    incoming_.pop_front();
    return b;
  }
  void WriteChar(uint8_t byte) override { sent_.push_back(static_cast<char>(byte)); }
  bool CarrierDetect() override { return carrier_; }
  void HangUp() override { ++hangups_; }
  void Close() override { closed_ = true; }

  void DropCarrier() { carrier_ = false; }
  // What OutputQueued() says: empty unless a test sets a queue (asked anew
  // at every call, so it may follow the test's clock).
  void SetQueue(std::function<int64_t()> queued) { queued_ = std::move(queued); }
  int64_t OutputQueued() override { return queued_ ? queued_() : 0; }
  // Everything sent so far; TakeSent() also empties it.
  const std::string& Sent() const { return sent_; }
  std::string TakeSent() {
    std::string s;
    s.swap(sent_);
    return s;
  }
  int HangUps() const { return hangups_; }
  bool Closed() const { return closed_; }

 private:
  std::deque<uint8_t> incoming_;
  std::string sent_;
  bool carrier_ = true;
  std::function<int64_t()> queued_;
  int hangups_ = 0;
  bool closed_ = false;
};

}  // namespace cts
