// A serial device as the door's line driver sees it: bytes in, bytes out,
// the modem-control lines. The driver's rules (receive ring, XON/XOFF, the
// waits of a send) live above this, in the serial line; below it is a
// termios device, or a test's fake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/result.h"
#include "platform/input_watch.h"

namespace cts {

struct ModemStatus {
  bool ClearToSend = true;
  bool CarrierDetect = true;
};

class SerialDevice {
 public:
  virtual ~SerialDevice() = default;
  // Moves up to `size` bytes that have arrived into `buf`, without waiting;
  // returns how many.
  virtual size_t ReadAvailable(uint8_t* buf, size_t size) = 0;
  // The transmitter can take one more byte now.
  virtual bool TransmitterReady() = 0;
  // Hands one byte to the transmitter; false when it was not taken.
  virtual bool Transmit(uint8_t byte) = 0;
  // Hands as many of the bytes to the transmitter as it takes now (none
  // when it is full); returns how many.
  virtual size_t TransmitSome(const uint8_t* bytes, size_t size) {
    size_t done = 0;
    while (done < size && Transmit(bytes[done])) ++done;
    return done;
  }
  virtual ModemStatus Modem() = 0;
  // Clear To Send alone (a device without the line has it always on).
  virtual bool ClearToSend() { return Modem().ClearToSend; }
  // What a wait watches for received bytes: a descriptor, or kAskInSteps /
  // kNothingComes (platform/input_watch.h).
  virtual int WaitDescriptor() { return kAskInSteps; }
  // How often (ms) a wait must read the modem lines because a dropped
  // carrier does not show on the descriptor; 0 when it does.
  virtual int CarrierCheckMs() { return 0; }
  // Bytes handed to the transmitter that have not left yet, as far as the
  // device can tell (0 when it cannot).
  virtual int64_t QueuedBytes() { return 0; }
  // Raises (true) or drops (false) DTR and RTS together.
  virtual void SetDtrRts(bool on) = 0;
  // Gives the device back as it was found, with DTR left up, after letting
  // what was sent leave (for a bounded time). Only the first call counts.
  virtual void Close() = 0;
};

// The divisor rule of the PC's UART: trunc(115200 / baud); 0 for a rate of 0.
uint32_t DivisorFor(uint32_t baud);
// The speed that divisor gives the line: trunc(115200 / divisor); 0 for 0.
uint32_t LineRateFor(uint32_t baud);
// The standard line speed (50 ... 115200) nearest to a rate; a rate halfway
// between two takes the faster one.
uint32_t NearestStandardRate(uint32_t rate);

// Opens a terminal device (a serial port or a pseudo-terminal) for the line:
// raw 8 data bits, no parity, 1 stop bit, hardware (CTS/RTS) flow control,
// the standard speed nearest to `rate`, reads that never wait. A device
// without modem-control lines (a pseudo-terminal) reports CTS always on and a
// carrier for as long as its far side holds it open.
// What is queued comes from the driver (TIOCOUTQ) on a serial port. A
// pseudo-terminal keeps no count of its own, so there the queue is reckoned
// from the line speed: every byte sent takes 10 bits' time at `rate` to
// leave, and no more is counted than a pseudo-terminal can hold
// (kPseudoTerminalHolds).
inline constexpr int64_t kPseudoTerminalHolds = 20 * 1024;
// A serial port's carrier is read this often while the program waits.
inline constexpr int kModemCarrierCheckMs = 250;
// On failure returns the run-time error with a reason of a few words, such as
// "No such file or directory" or "not a serial line".
Result<std::unique_ptr<SerialDevice>> OpenTermiosDevice(const std::string& path, uint32_t rate);

}  // namespace cts
