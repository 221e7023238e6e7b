// The serial port driver: the caller's line on COM1 to COM4.
//
// The receive side is a ring of 1025 cells holding at most 1024 bytes, with
// XON/XOFF from the caller's terminal handled as they arrive and never
// stored. Bytes are taken off the device by polled, non-blocking reads
// whenever the game looks at the line (CharWaiting, ReadChar, WriteChar,
// and every 10 ms of an XOFF wait). No thread is needed: the operating
// system's terminal driver already takes every byte off the UART the moment
// it arrives and holds it (with RTS flow control towards the modem) until it
// is read, which is what the PC's receive interrupt did for the ring. So the
// game never blocks on input, nothing is lost while it computes, and one
// flow of control owns the ring. A byte that finds the ring full is still
// read from the device, and discarded.
//
// Sending a byte (WriteChar) follows the PC driver: DTR and RTS up; wait for
// CTS; wait for the transmitter; while the caller's XOFF holds and the
// carrier is there, wait 10 ms at a time, at most 9999 times, and drop the
// byte if all 9999 waits were used. Write sends a whole piece (what the door
// wrote since it last flushed its output) after the same waits, made once
// for the piece; the transmitter is offered the piece at once and waited
// for only once it has taken a part or refused.
// Waits run on the Clock, so tests script them. A lost carrier also ends
// the CTS and transmitter waits (the byte is then dropped): the program
// must get to notice the lost carrier and end.
// A line that takes no byte for five minutes of such waits (an XOFF never
// followed by XON, a CTS that never comes) counts as lost from then on:
// CarrierDetect says no carrier, nothing more is sent, and the game ends as
// for a hung-up caller.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/result.h"
#include "platform/clock.h"
#include "platform/line/line.h"
#include "platform/line/serial_device.h"

namespace cts {

class ReceiveRing {
 public:
  static constexpr int kCells = 1025;    // cells 0 .. 1024
  static constexpr int kCapacity = 1024;  // bytes held at most
  static constexpr uint8_t kXon = 17;
  static constexpr uint8_t kXoff = 19;

  // One byte from the line, as the receive handler takes it: XOFF sets
  // RemoteXoff, XON clears it, any other byte clears it and is stored, or
  // discarded when the ring is full.
  void Receive(uint8_t byte);
  bool CharWaiting() const { return count_ != 0; }
  // The next byte; 0 (and no change) when the ring is empty.
  uint8_t Take();
  void Clear();

  int Count() const { return count_; }
  int Head() const { return head_; }
  int Tail() const { return tail_; }
  bool RemoteXoff() const { return remote_xoff_; }
  int64_t Discarded() const { return discarded_; }

 private:
  std::array<uint8_t, kCells> cells_{};
  int head_ = 0;  // next cell to write
  int tail_ = 0;  // next cell to read
  int count_ = 0;
  bool remote_xoff_ = false;
  int64_t discarded_ = 0;
};

class SerialLine final : public CallerLine {
 public:
  static constexpr int kXoffWaitMs = 10;
  static constexpr int kXoffWaits = 9999;
  static constexpr int kHangUpMs = 1000;
  static constexpr int64_t kStallLimitMs = 5 * 60 * 1000;

  SerialLine(std::unique_ptr<SerialDevice> device, Clock& clock);
  ~SerialLine() override;
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  bool CharWaiting() override;
  uint8_t ReadChar() override;
  void WriteChar(uint8_t byte) override;
  // One piece: the waits of a byte (CTS, the transmitter, the caller's XOFF)
  // are made once before the piece, and again only when the transmitter
  // takes part of it and must drain before it takes the rest. What a lost
  // carrier or an XOFF held too long leaves unsent is dropped.
  void Write(std::string_view bytes) override;
  bool CarrierDetect() override;
  void HangUp() override;
  void Close() override;
  // The device's descriptor, how often its carrier must be read, and what it
  // still holds to send.
  int WaitDescriptor() override;
  int CarrierCheckMs() override;
  int64_t OutputQueued() override;

  const ReceiveRing& Ring() const { return ring_; }
  bool Closed() const { return device_ == nullptr; }

 private:
  // Moves what the device has received into the ring.
  void Poll();
  // The waits before a send (the transmitter's only when asked); false when
  // what was to be sent is dropped.
  bool ReadyToSend(bool wait_for_transmitter);
  // Waits ms while the line takes nothing (for the transmitter: until it
  // can take bytes, at most ms); false once it has taken nothing for
  // kStallLimitMs.
  bool Stall(int ms, bool for_transmitter = false);

  std::unique_ptr<SerialDevice> device_;
  Clock& clock_;
  ReceiveRing ring_;
  bool lines_raised_ = false;
  int64_t stalled_ms_ = 0;  // waited since the line last took a byte
  bool stalled_out_ = false;
};

// The device of COM n: the environment variable CTS_COM<n> when it is set
// and not empty, otherwise /dev/ttyS<n-1>.
std::string SerialDevicePath(uint16_t port);

// Opens COM port 1-4 at `baud` (line speed by the divisor rule, set to the
// nearest standard speed). Refuses a port of 0 or above 4, a baud rate of 0
// and a device that cannot be opened: returns the run-time error with a
// sentence for the sysop.
Result<std::unique_ptr<CallerLine>> OpenSerialLine(uint16_t port, uint16_t baud, Clock& clock);
// A serial device the board has opened and handed over as a descriptor, at
// `baud`; refused like a port that cannot be opened.
Result<std::unique_ptr<CallerLine>> OpenSerialDescriptor(int fd, uint16_t baud, Clock& clock);

}  // namespace cts
