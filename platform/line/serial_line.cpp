#include "platform/line/serial_line.h"

#include <cstdlib>

namespace cts {

// --- ReceiveRing ---

void ReceiveRing::Receive(uint8_t byte) {
  if (byte == kXoff) {
    remote_xoff_ = true;
    return;
  }
  remote_xoff_ = false;
  if (byte == kXon) return;
  if (count_ >= kCapacity) {
    ++discarded_;
    return;
  }
  cells_[static_cast<size_t>(head_)] = byte;
  head_ = head_ >= kCells - 1 ? 0 : head_ + 1;
  ++count_;
}

uint8_t ReceiveRing::Take() {
  if (count_ == 0) return 0;
  const uint8_t byte = cells_[static_cast<size_t>(tail_)];
  tail_ = tail_ >= kCells - 1 ? 0 : tail_ + 1;
  --count_;
  return byte;
}

void ReceiveRing::Clear() {
  head_ = tail_ = count_ = 0;
  remote_xoff_ = false;
}

// --- SerialLine ---

SerialLine::SerialLine(std::unique_ptr<SerialDevice> device, Clock& clock)
    : device_(std::move(device)), clock_(clock) {}

SerialLine::~SerialLine() { Close(); }

void SerialLine::Poll() {
  if (!device_) return;
  // Bounded, so a flood on the line cannot keep the game here.
  uint8_t buf[256];
  for (int round = 0; round < 16; ++round) {
    const size_t n = device_->ReadAvailable(buf, sizeof buf);
    for (size_t i = 0; i < n; ++i) ring_.Receive(buf[i]);
    if (n < sizeof buf) break;
  }
}

bool SerialLine::CharWaiting() {
  Poll();
  return ring_.CharWaiting();
}

uint8_t SerialLine::ReadChar() {
  if (!ring_.CharWaiting()) Poll();
  return ring_.Take();
}

int SerialLine::WaitDescriptor() { return device_ ? device_->WaitDescriptor() : kNothingComes; }

int SerialLine::CarrierCheckMs() { return device_ ? device_->CarrierCheckMs() : 0; }

int64_t SerialLine::OutputQueued() { return device_ && !stalled_out_ ? device_->QueuedBytes() : 0; }

bool SerialLine::CarrierDetect() {
  return device_ && !stalled_out_ && device_->Modem().CarrierDetect;
}

bool SerialLine::Stall(int ms, bool for_transmitter) {
  // A transmitter with a descriptor is waited for on it: the wait ends as
  // soon as it takes bytes again.
  const int fd = for_transmitter ? device_->WaitDescriptor() : -1;
  if (fd >= 0) {
    clock_.WaitForOutput(ms, fd);
  } else {
    clock_.SleepMs(ms);
  }
  stalled_ms_ += ms;
  if (stalled_ms_ >= kStallLimitMs) stalled_out_ = true;
  return !stalled_out_;
}

bool SerialLine::ReadyToSend(bool wait_for_transmitter) {
  if (!device_ || stalled_out_) return false;
  if (!lines_raised_) {
    device_->SetDtrRts(true);
    lines_raised_ = true;
  }
  // Clear To Send, as long as there is a carrier.
  while (!device_->ClearToSend()) {
    if (!device_->Modem().CarrierDetect || !Stall(1)) return false;
  }
  // The transmitter, likewise.
  while (wait_for_transmitter && !device_->TransmitterReady()) {
    if (!CarrierDetect() || !Stall(1, true)) return false;
  }
  // The caller's XOFF.
  Poll();
  int waits = 0;
  while (ring_.RemoteXoff() && CarrierDetect() && waits < kXoffWaits) {
    if (!Stall(kXoffWaitMs)) return false;
    ++waits;
    Poll();
  }
  return waits < kXoffWaits;  // held too long: dropped
}

void SerialLine::WriteChar(uint8_t byte) {
  if (!ReadyToSend(true)) return;
  // The transmitter said ready; a byte it still refuses gets a few more tries.
  for (int tries = 0; tries < 100; ++tries) {
    if (device_->Transmit(byte)) {
      stalled_ms_ = 0;
      return;
    }
    if (!CarrierDetect() || !Stall(1)) return;
  }
}

void SerialLine::Write(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t done = 0;
  bool ready = false;
  // The first part is simply offered to the transmitter: one that takes it
  // was ready. Once it has taken a part, or refused, it is waited for.
  bool transmitter_busy = false;
  int refusals = 0;
  while (done < bytes.size()) {
    if (!ready && !ReadyToSend(transmitter_busy)) return;
    ready = true;
    const size_t n = device_->TransmitSome(data + done, bytes.size() - done);
    if (n > 0) {
      done += n;
      refusals = 0;
      stalled_ms_ = 0;
      ready = false;  // part taken: the rest waits for the transmitter again
      transmitter_busy = true;
      continue;
    }
    if (!transmitter_busy) {
      // Refused at the first offer: wait for the transmitter as for a byte.
      transmitter_busy = true;
      ready = false;
      continue;
    }
    // Ready, yet nothing taken: a few more tries, as for one byte.
    if (!CarrierDetect() || ++refusals >= 100 || !Stall(1)) return;
  }
}

void SerialLine::HangUp() {
  if (!device_) return;
  device_->SetDtrRts(false);
  clock_.SleepMs(kHangUpMs);
  device_->SetDtrRts(true);
  lines_raised_ = true;
}

void SerialLine::Close() {
  if (!device_) return;
  device_->Close();
  device_.reset();
}

// --- opening COM n ---

std::string SerialDevicePath(uint16_t port) {
  const std::string name = "CTS_COM" + std::to_string(port);
  const char* env = std::getenv(name.c_str());
  if (env && *env) return env;
  return "/dev/ttyS" + std::to_string(port - 1);
}

Result<std::unique_ptr<CallerLine>> OpenSerialLine(uint16_t port, uint16_t baud, Clock& clock) {
  const std::string com = "COM" + std::to_string(port);
  if (port < 1 || port > 4)
    return Status::Error(kErrFileNotFound, "Cannot use " + com + ": only COM1 to COM4 are supported.");
  if (baud == 0) return Status::Error(kErrInvalidNumeric, "Cannot use " + com + " at a baud rate of 0.");
  const std::string path = SerialDevicePath(port);
  Result<std::unique_ptr<SerialDevice>> device = OpenTermiosDevice(path, LineRateFor(baud));
  if (!device)
    return Status::Error(device.code(), "Cannot open " + com + " (" + path + "): " + device.reason() +
                                            ". Set CTS_COM" + std::to_string(port) +
                                            " to the device of the caller's line.");
  return std::unique_ptr<CallerLine>(std::make_unique<SerialLine>(std::move(*device), clock));
}

Result<std::unique_ptr<CallerLine>> OpenSerialDescriptor(int fd, uint16_t baud, Clock& clock) {
  const std::string name = "the serial line on descriptor " + std::to_string(fd);
  if (baud == 0) return Status::Error(kErrInvalidNumeric, "Cannot use " + name + " at a baud rate of 0.");
  if (fd < 0) return Status::Error(kErrFileNotOpen, "Cannot use " + name + ": no such descriptor.");
  Result<std::unique_ptr<SerialDevice>> device =
      OpenTermiosDevice("/dev/fd/" + std::to_string(fd), LineRateFor(baud));
  // A descriptor that is not open has no entry under /dev/fd.
  if (!device)
    return Status::Error(device.code() == kErrFileNotFound ? kErrFileNotOpen : device.code(),
                         "Cannot use " + name + ": " + device.reason() + ".");
  return std::unique_ptr<CallerLine>(std::make_unique<SerialLine>(std::move(*device), clock));
}

}  // namespace cts
