#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstring>

#include "base/file.h"
#include "platform/clock.h"
#include "platform/line/serial_device.h"

namespace cts {

namespace {

struct RateCode {
  uint32_t rate;
  speed_t code;
};

constexpr RateCode kRates[] = {
    {50, B50},       {75, B75},       {110, B110},     {134, B134},   {150, B150},
    {200, B200},     {300, B300},     {600, B600},     {1200, B1200}, {1800, B1800},
    {2400, B2400},   {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200},
};

speed_t SpeedCode(uint32_t standard_rate) {
  for (const RateCode& r : kRates)
    if (r.rate == standard_rate) return r.code;
  return B2400;
}

void SleepRealMs(int ms) {
  timespec req{0, static_cast<long>(ms) * 1000000L};
  while (nanosleep(&req, &req) != 0 && errno == EINTR) {
  }
}

class TermiosDevice final : public SerialDevice {
 public:
  TermiosDevice(int fd, const termios& saved, bool modem_lines, uint32_t rate)
      : fd_(fd), saved_(saved), modem_lines_(modem_lines), rate_(rate) {}
  ~TermiosDevice() override { Close(); }

  size_t ReadAvailable(uint8_t* buf, size_t size) override {
    if (fd_ < 0 || size == 0) return 0;
    for (;;) {
      const ssize_t n = read(fd_, buf, size);
      if (n > 0) return static_cast<size_t>(n);
      if (n < 0 && errno == EINTR) continue;
      // EIO: the far side of a pseudo-terminal has closed it.
      if (n < 0 && errno == EIO) gone_ = true;
      return 0;
    }
  }

  bool TransmitterReady() override {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, 0) < 0) return false;
    if (p.revents & (POLLHUP | POLLERR)) {
      if (!modem_lines_) gone_ = true;
      return false;
    }
    return (p.revents & POLLOUT) != 0;
  }

  bool Transmit(uint8_t byte) override {
    if (fd_ < 0) return false;
    for (;;) {
      const ssize_t n = write(fd_, &byte, 1);
      if (n == 1) {
        Sent(1);
        return true;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EIO) gone_ = true;
      return false;
    }
  }

  size_t TransmitSome(const uint8_t* bytes, size_t size) override {
    if (fd_ < 0 || size == 0) return 0;
    for (;;) {
      const ssize_t n = write(fd_, bytes, size);
      if (n >= 0) {
        Sent(static_cast<size_t>(n));
        return static_cast<size_t>(n);
      }
      if (errno == EINTR) continue;
      if (errno == EIO) gone_ = true;
      return 0;
    }
  }

  ModemStatus Modem() override {
    ModemStatus m;
    if (fd_ < 0) return ModemStatus{false, false};
    if (modem_lines_) {
      int bits = 0;
      if (ioctl(fd_, TIOCMGET, &bits) != 0) return ModemStatus{false, false};
      m.ClearToSend = (bits & TIOCM_CTS) != 0;
      m.CarrierDetect = (bits & TIOCM_CAR) != 0;
      return m;
    }
    // No modem-control lines: the carrier is the far side holding the
    // pseudo-terminal open. Once it has closed, it stays lost. Reads and
    // writes see it go (EIO) as they happen; between them it is asked at
    // most every kHangUpLookMs.
    if (!gone_ && SteadyNowMs() - hang_up_looked_at_ >= kHangUpLookMs) {
      hang_up_looked_at_ = SteadyNowMs();
      pollfd p{fd_, 0, 0};
      if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR))) gone_ = true;
    }
    m.ClearToSend = true;
    m.CarrierDetect = !gone_;
    return m;
  }

  bool ClearToSend() override { return modem_lines_ ? Modem().ClearToSend : fd_ >= 0; }

  int WaitDescriptor() override { return fd_ >= 0 ? fd_ : kNothingComes; }

  int CarrierCheckMs() override { return modem_lines_ ? kModemCarrierCheckMs : 0; }

  int64_t QueuedBytes() override {
    if (fd_ < 0 || gone_) return 0;
    if (modem_lines_) {
      int queued = 0;
      return ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0 ? queued : 0;
    }
    Drain();
    return static_cast<int64_t>(reckoned_);
  }

  void SetDtrRts(bool on) override {
    if (fd_ < 0 || !modem_lines_) return;
    int bits = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits);
  }

  void Close() override {
    if (fd_ < 0) return;
    // Let what was sent leave, for at most three seconds (a modem holding
    // CTS low must not keep the program from ending).
    for (int i = 0; i < 300 && !gone_; ++i) {
      int queued = 0;
      if (ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0) break;
      SleepRealMs(10);
    }
    // The settings as they were found, except that closing must not drop DTR:
    // the BBS keeps the caller on line after the game.
    termios restore = saved_;
    restore.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
    tcsetattr(fd_, TCSANOW, &restore);
    if (modem_lines_) {
      int bits = TIOCM_DTR | TIOCM_RTS;
      ioctl(fd_, TIOCMBIS, &bits);
    }
    close(fd_);
    fd_ = -1;
  }

 private:
  // The reckoned queue of a pseudo-terminal: what has left since it was
  // last reckoned, at 10 bits a byte.
  void Drain() {
    const int64_t now = SteadyNowMs();
    reckoned_ -= static_cast<double>(now - reckoned_at_) * rate_ / 10000.0;
    if (reckoned_ < 0) reckoned_ = 0;
    reckoned_at_ = now;
  }
  void Sent(size_t n) {
    if (modem_lines_ || n == 0 || rate_ == 0) return;
    Drain();
    reckoned_ = std::min(reckoned_ + static_cast<double>(n), static_cast<double>(kPseudoTerminalHolds));
  }

  int fd_;
  termios saved_;
  bool modem_lines_;
  uint32_t rate_;  // the line speed, bits a second
  bool gone_ = false;
  static constexpr int64_t kHangUpLookMs = 100;
  int64_t hang_up_looked_at_ = INT64_MIN / 2;
  double reckoned_ = 0;  // bytes
  int64_t reckoned_at_ = 0;
};

}  // namespace

uint32_t DivisorFor(uint32_t baud) { return baud == 0 ? 0 : 115200 / baud; }

uint32_t LineRateFor(uint32_t baud) {
  uint32_t divisor = DivisorFor(baud);
  if (baud == 0) return 0;
  if (divisor == 0) divisor = 1;  // faster than the UART: its fastest
  return 115200 / divisor;
}

uint32_t NearestStandardRate(uint32_t rate) {
  uint32_t best = kRates[0].rate;
  uint32_t best_gap = rate > best ? rate - best : best - rate;
  for (const RateCode& r : kRates) {
    const uint32_t gap = rate > r.rate ? rate - r.rate : r.rate - rate;
    if (gap <= best_gap) {  // ties go to the faster rate (the table rises)
      best = r.rate;
      best_gap = gap;
    }
  }
  return best;
}

Result<std::unique_ptr<SerialDevice>> OpenTermiosDevice(const std::string& path, uint32_t rate) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Status::Error(FileErrorCode(errno, false), std::strerror(errno));
  termios saved{};
  if (!isatty(fd) || tcgetattr(fd, &saved) != 0) {
    close(fd);
    return Status::Error(kErrFileNotOpen, "not a serial line");
  }
  termios t = saved;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY | INPCK);
  t.c_iflag |= IGNPAR;
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
  // CLOCAL: the carrier is watched by the game itself, so that a dropped
  // carrier does not turn the descriptor dead under the driver.
  t.c_cflag |= CS8 | CREAD | CLOCAL | CRTSCTS;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  const uint32_t standard = NearestStandardRate(rate);
  const speed_t code = SpeedCode(standard);
  cfsetispeed(&t, code);
  cfsetospeed(&t, code);
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    const int err = errno;
    close(fd);
    return Status::Error(FileErrorCode(err, true),
                         "cannot set the line up (" + std::string(std::strerror(err)) + ")");
  }
  int bits = 0;
  const bool modem_lines = ioctl(fd, TIOCMGET, &bits) == 0;
  return std::unique_ptr<SerialDevice>(std::make_unique<TermiosDevice>(fd, saved, modem_lines, standard));
}

}  // namespace cts
