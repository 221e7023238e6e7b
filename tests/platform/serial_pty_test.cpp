// The serial line on a real pseudo-terminal pair: the test holds the master
// side (the "modem"), the line opens the slave side as COM1.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/line/line_kinds.h"
#include "platform/line/serial_line.h"

namespace cts {
namespace {

class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(grantpt(master_), 0);
    EXPECT_EQ(unlockpt(master_), 0);
    char name[128] = {};
    EXPECT_EQ(ptsname_r(master_, name, sizeof name), 0);
    slave_name_ = name;
  }
  ~Pty() { CloseMaster(); }
  const std::string& SlaveName() const { return slave_name_; }
  void Send(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the line sent, waiting up to two seconds for `want` bytes.
  std::string Receive(size_t want) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (got.size() < want && std::chrono::steady_clock::now() < end) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
        char buf[256];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) got.append(buf, static_cast<size_t>(n));
      }
    }
    return got;
  }
  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string slave_name_;
};

// Polls `ready` for up to two seconds.
template <typename F>
bool Eventually(F ready) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    usleep(2000);
  }
  return ready();
}

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) {
      had_ = true;
      old_ = old;
    }
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST(SerialPtyTest, CarriesBytesBothWaysAndSeesTheFarSideClose) {
  Pty pty;
  ScopedEnv env("CTS_COM1", pty.SlaveName());
  SystemClock clock;
  Result<std::unique_ptr<CallerLine>> opened = OpenSerialLine(1, 2400, clock);
  ASSERT_TRUE(opened.ok()) << opened.reason();
  std::unique_ptr<CallerLine> line = std::move(*opened);

  // The device is set up raw at the line speed.
  {
    const int fd = open(pty.SlaveName().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B2400);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB));
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(t.c_iflag & (IXON | ICRNL));
    EXPECT_FALSE(t.c_oflag & OPOST);
    close(fd);
  }

  EXPECT_TRUE(line->CarrierDetect());
  EXPECT_FALSE(line->CharWaiting());
  pty.Send("hi\x13X\r");
  ASSERT_TRUE(Eventually([&] { return line->CharWaiting(); }));
  std::string got;
  ASSERT_TRUE(Eventually([&] {
    while (line->CharWaiting()) got.push_back(static_cast<char>(line->ReadChar()));
    return got.size() >= 4;
  }));
  EXPECT_EQ(got, "hiX\r");  // XOFF not stored, CR not turned into LF

  line->WriteChar('O');
  line->WriteChar('K');
  line->WriteChar('\n');  // no output processing: LF stays LF
  EXPECT_EQ(pty.Receive(3), "OK\n");

  pty.CloseMaster();
  EXPECT_TRUE(Eventually([&] { return !line->CarrierDetect(); }));
  EXPECT_FALSE(line->CarrierDetect());  // and it stays lost
  line->WriteChar('x');  // nowhere to go, but no hang and no crash
  line->Close();
}

TEST(SerialPtyTest, CloseRestoresTheDeviceSettings) {
  Pty pty;
  ScopedEnv env("CTS_COM4", pty.SlaveName());
  const int keep = open(pty.SlaveName().c_str(), O_RDWR | O_NOCTTY);  // another user of the port
  ASSERT_GE(keep, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(keep, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);
  SystemClock clock;
  Result<std::unique_ptr<CallerLine>> opened = OpenSerialLine(4, 19200, clock);
  ASSERT_TRUE(opened.ok()) << opened.reason();
  std::unique_ptr<CallerLine> line = std::move(*opened);
  termios during{};
  ASSERT_EQ(tcgetattr(keep, &during), 0);
  EXPECT_EQ(cfgetospeed(&during), B19200);
  EXPECT_FALSE(during.c_lflag & ICANON);
  line->WriteChar('z');
  EXPECT_EQ(pty.Receive(1), "z");
  line->Close();
  termios after{};
  ASSERT_EQ(tcgetattr(keep, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  close(keep);
}

TEST(SerialPtyTest, RefusesWhatItCannotDrive) {
  SystemClock clock;
  ScopedEnv missing("CTS_COM2", "/nonexistent/ttyCTS");
  char plain[] = "/tmp/cts_notatty_XXXXXX";
  const int fd = mkstemp(plain);
  ASSERT_GE(fd, 0);
  close(fd);
  ScopedEnv not_a_tty("CTS_COM3", plain);
  struct Case {
    uint16_t port, baud;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {5, 2400, kErrFileNotFound, "Cannot use COM5: only COM1 to COM4 are supported."},
      {0, 2400, kErrFileNotFound, "Cannot use COM0: only COM1 to COM4 are supported."},
      {1, 0, kErrInvalidNumeric, "Cannot use COM1 at a baud rate of 0."},
      {2, 2400, kErrFileNotFound,
       "Cannot open COM2 (/nonexistent/ttyCTS): No such file or directory. Set CTS_COM2 to the "
       "device of the caller's line."},
      {3, 2400, kErrFileNotOpen, nullptr},
  };
  for (const Case& c : cases) {
    const Result<std::unique_ptr<CallerLine>> r = OpenSerialLine(c.port, c.baud, clock);
    ASSERT_FALSE(r.ok()) << c.port;
    EXPECT_EQ(r.code(), c.code) << c.port;
    if (c.message) {
      EXPECT_EQ(r.reason(), c.message);
    } else {
      EXPECT_EQ(r.reason(), "Cannot open COM3 (" + std::string(plain) +
                                "): not a serial line. Set CTS_COM3 to the device of the caller's "
                                "line.");
    }
  }
  // A device the program may not open for reading and writing.
  {
    ScopedEnv directory("CTS_COM4", "/tmp");
    const Result<std::unique_ptr<CallerLine>> r = OpenSerialLine(4, 2400, clock);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.code(), kErrAccessDenied);
    EXPECT_EQ(r.reason(),
              "Cannot open COM4 (/tmp): Is a directory. Set CTS_COM4 to the device of the caller's line.");
  }
  unlink(plain);
  // The opener the door uses gives the same answers.
  LineOpener opener = StandardLineOpener(clock);
  const Result<std::unique_ptr<CallerLine>> r = opener(LineSpec::ForPort(5, 2400));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.code(), kErrFileNotFound);
  EXPECT_EQ(r.reason(), "Cannot use COM5: only COM1 to COM4 are supported.");
}

// A board that opened the serial device itself hands it over as a
// descriptor (DOOR32.SYS comm type 1); the serial kind of line takes the
// Enter pairs off as on COM n.
TEST(SerialPtyTest, ADeviceHandedOverAsADescriptor) {
  Pty pty;
  const int fd = open(pty.SlaveName().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  SystemClock clock;
  LineSpec spec;
  spec.Kind = LineKind::Serial;
  spec.Descriptor = fd;
  spec.Speed = 19200;
  Result<std::unique_ptr<CallerLine>> opened = OpenLine(spec, clock);
  ASSERT_TRUE(opened.ok()) << opened.reason();
  std::unique_ptr<CallerLine> line = std::move(*opened);
  line->WriteChar('k');
  EXPECT_EQ(pty.Receive(1), "k");
  pty.Send("y\r\n");
  ASSERT_TRUE(Eventually([&] { return line->CharWaiting(); }));
  EXPECT_EQ(line->ReadChar(), 'y');
  ASSERT_TRUE(Eventually([&] { return line->CharWaiting(); }));
  EXPECT_EQ(line->ReadChar(), '\r');
  usleep(20000);
  EXPECT_FALSE(line->CharWaiting());
  line->Close();
  close(fd);

  spec.Descriptor = fd;  // closed now
  Result<std::unique_ptr<CallerLine>> closed = OpenLine(spec, clock);
  ASSERT_FALSE(closed.ok());
  EXPECT_EQ(closed.code(), kErrFileNotOpen);
  EXPECT_EQ(closed.reason().rfind("Cannot use the serial line on descriptor " + std::to_string(fd) + ": ", 0),
            0u)
      << closed.reason();
  spec.Speed = 0;
  Result<std::unique_ptr<CallerLine>> slow = OpenLine(spec, clock);
  ASSERT_FALSE(slow.ok());
  EXPECT_EQ(slow.code(), kErrInvalidNumeric);
  EXPECT_EQ(slow.reason(), "Cannot use the serial line on descriptor " + std::to_string(fd) +
                               " at a baud rate of 0.");
}

// A pseudo-terminal keeps no count of what is queued: the line reckons it
// from the speed, 10 bits a byte, and never more than the device can hold.
TEST(SerialPtyTest, APseudoTerminalsQueueIsReckonedFromTheLineSpeed) {
  Pty pty;
  ScopedEnv env("CTS_COM2", pty.SlaveName());
  SystemClock clock;
  Result<std::unique_ptr<CallerLine>> opened = OpenSerialLine(2, 2400, clock);
  ASSERT_TRUE(opened.ok()) << opened.reason();
  std::unique_ptr<CallerLine> line = std::move(*opened);
  EXPECT_GE(line->WaitDescriptor(), 0);
  EXPECT_EQ(line->CarrierCheckMs(), 0);  // the far side closing shows on it
  EXPECT_EQ(line->OutputQueued(), 0);
  line->Write(std::string(240, 'x'));  // a second's worth at 2400 baud
  const int64_t queued = line->OutputQueued();
  EXPECT_GT(queued, 120);
  EXPECT_LE(queued, 240);
  EXPECT_EQ(pty.Receive(240).size(), 240u);  // the device itself passed it on at once
  usleep(1200 * 1000);
  EXPECT_EQ(line->OutputQueued(), 0);

  // Far more than the device holds, read as fast as it comes.
  std::thread reader([&] { EXPECT_EQ(pty.Receive(30000).size(), 30000u); });
  line->Write(std::string(30000, 'y'));
  reader.join();
  EXPECT_LE(line->OutputQueued(), kPseudoTerminalHolds);
  EXPECT_GT(line->OutputQueued(), kPseudoTerminalHolds / 2);
  line->Close();
}

TEST(SerialPtyTest, DevicePathComesFromTheEnvironmentOrTheDefault) {
  {
    ScopedEnv env("CTS_COM3", "/dev/pts/77");
    EXPECT_EQ(SerialDevicePath(3), "/dev/pts/77");
  }
  ScopedEnv empty("CTS_COM3", "");
  EXPECT_EQ(SerialDevicePath(3), "/dev/ttyS2");
}

}  // namespace
}  // namespace cts
