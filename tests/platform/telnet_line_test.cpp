// The telnet line: the decoder's table of byte streams, and the line on a
// socket pair with a scripted clock.
#include "platform/line/telnet_line.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/line/line_kinds.h"

namespace cts {
namespace {

using namespace std::string_literals;

struct DecoderCase {
  const char* what;
  std::vector<std::string> reads;  // what the client sent, read by read
  std::string keys;                // what the game gets
  std::string replies;             // what the line answers
};

TEST(TelnetDecoderTest, ByteStreamsGiveTheseKeysAndAnswers) {
  const DecoderCase cases[] = {
      {"plain keys", {"abc"}, "abc", ""},
      {"the client agrees to our offers, split across reads",
       {"\xFF", "\xFD", "\x01\xFF\xFB", "\x03x", "\xFF\xFD\x03\xFF\xFB\x00\xFF\xFD\x00"s},
       "x",
       ""},
      {"an option we do not offer, and one of the client's we do not want",
       {"\xFF\xFD\x18\xFF\xFB\x1F"},
       "",
       "\xFF\xFC\x18\xFF\xFE\x1F"},
      {"an option already on is not answered again",
       {"\xFF\xFD\x01", "\xFF\xFD\x01"},
       "",
       ""},
      {"DONT ECHO is taken; a later DO ECHO is agreed to",
       {"\xFF\xFE\x01", "\xFF\xFD\x01"},
       "",
       "\xFF\xFB\x01"},
      {"the client turns binary off after agreeing", {"\xFF\xFB\x00"s, "\xFF\xFC\x00"s}, "",
       "\xFF\xFE\x00"s},
      {"IAC IAC is the byte 255, also split", {"a\xFF", "\xFF" "b", "\xFF\xFF"}, "a\xFF" "b\xFF", ""},
      {"a subnegotiation is read over whole, with IAC IAC and IAC SE split",
       {"x\xFF\xFA\x18", "\x00" "ANSI\xFF"s, "\xFF" "more\xFF", "\xF0y"},
       "xy",
       ""},
      {"a subnegotiation split just after IAC SB", {"\xFF\xFA", "\x1F\x00\x50\x00\x19\xFF\xF0" "z"s},
       "z", ""},
      {"CR NUL, CR LF and a lone CR are one Enter each",
       {"1\r\0"s, "2\r\n3\r", "\n4\r5\r", "\r"},
       "1\r2\r3\r4\r5\r\r",
       ""},
      {"an LF not after a CR is a key; a NUL is none", {"\n", "a\0"s, "\0\0b"s}, "\nab", ""},
      {"a subnegotiation that never ends is dropped after 512 bytes, split or not",
       {"\xFF\xFA" + std::string(300, 'q'), std::string(212, 'q') + "ab"}, "ab", ""},
      {"IAC IAC inside counts as one byte towards the bound",
       {"\xFF\xFA" + std::string(1024, '\xFF') + "cd"}, "cd", ""},
      {"a long one that ends within the bound is read over whole",
       {"\xFF\xFA" + std::string(500, 'q') + "\xFF\xF0" "e"}, "e", ""},
      {"a negotiation between CR and LF leaves them one Enter", {"\r\xFF\xFD\x01\n"}, "\r", ""},
      {"commands without an option are no keys", {"a\xFF\xF1" "b\xFF\xF9" "c\xFF\xF6" "d"}, "abcd",
       ""},
  };
  for (const DecoderCase& c : cases) {
    TelnetDecoder d;
    std::string keys, replies;
    for (const std::string& r : c.reads) d.Receive(r, &keys, &replies);
    EXPECT_EQ(keys, c.keys) << c.what;
    EXPECT_EQ(replies, c.replies) << c.what;
  }
}

TEST(TelnetDecoderTest, TheOpeningAsksForEchoGoAheadSuppressedAndBinaryBothWays) {
  EXPECT_EQ(TelnetDecoder::Opening(),
            "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03\xFF\xFB\x00\xFF\xFD\x00"s);
  TelnetDecoder d;
  std::string keys, replies;
  d.Receive("\xFF\xFD\x01\xFF\xFD\x00\xFF\xFB\x00"s, &keys, &replies);
  EXPECT_TRUE(d.OursOn(telnet::kEcho));
  EXPECT_TRUE(d.OursOn(telnet::kBinary));
  EXPECT_TRUE(d.TheirsOn(telnet::kBinary));
  EXPECT_FALSE(d.TheirsOn(telnet::kSuppressGoAhead));  // not answered yet
}

TEST(TelnetDecoderTest, OutputDoublesOnly255) {
  const struct {
    uint8_t byte;
    std::string wire;
  } cases[] = {{255, "\xFF\xFF"}, {'a', "a"}, {0, "\0"s}, {254, "\xFE"}, {13, "\r"}};
  for (const auto& c : cases) {
    std::string out;
    TelnetDecoder::Encode(c.byte, &out);
    EXPECT_EQ(out, c.wire) << int{c.byte};
  }
}

// --- the line on a socket pair ---

class TelnetLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    Result<std::unique_ptr<CallerLine>> opened = OpenTelnetLine(fds_[0], clock_);
    ASSERT_TRUE(opened.ok()) << opened.reason();
    line_ = std::move(*opened);
  }
  void TearDown() override {
    line_.reset();
    if (fds_[1] >= 0) close(fds_[1]);
  }
  // What the line sent so far (the client's side).
  std::string ClientReads() {
    std::string got;
    char buf[4096];
    for (;;) {
      const ssize_t n = recv(fds_[1], buf, sizeof buf, MSG_DONTWAIT);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  void ClientSends(const std::string& bytes) {
    ASSERT_EQ(send(fds_[1], bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }

  int fds_[2] = {-1, -1};
  ScriptedClock clock_;
  std::unique_ptr<CallerLine> line_;
};

TEST_F(TelnetLineTest, NegotiatesKeysAndOutputOnTheSocket) {
  EXPECT_EQ(ClientReads(), TelnetDecoder::Opening());
  EXPECT_FALSE(line_->CharWaiting());
  ClientSends("\xFF\xFD\x18" "y\r\0"s);
  ASSERT_TRUE(line_->CharWaiting());
  EXPECT_EQ(line_->ReadChar(), 'y');
  EXPECT_EQ(line_->ReadChar(), '\r');
  EXPECT_FALSE(line_->CharWaiting());
  EXPECT_EQ(ClientReads(), "\xFF\xFC\x18");  // the answer went out at once
  for (uint8_t b : {uint8_t{'A'}, uint8_t{255}, uint8_t{0xDB}}) line_->WriteChar(b);
  line_->Flush();
  EXPECT_EQ(ClientReads(), "A\xFF\xFF\xDB");
  EXPECT_TRUE(line_->CarrierDetect());
}

// A write handed over whole goes out as the same bytes byte-by-byte writes
// give, and reaches the socket at the same points: 255 doubled (also where
// it falls on a 4 KiB boundary), each gathered 4 KiB sent, the rest held
// until the flush.
TEST_F(TelnetLineTest, AWholeWriteSendsWhatByteByByteWritesSend) {
  ClientReads();  // the opening
  std::string text;
  for (int i = 0; i < 10000; ++i) text += static_cast<char>(i % 37 == 0 || i == 4095 ? 255 : 'a' + i % 26);
  std::string sent, gathered;
  for (char c : text) {
    gathered += c;
    if (c == '\xFF') gathered += c;
    if (gathered.size() >= TelnetLine::kSendAt) {
      sent += gathered;
      gathered.clear();
    }
  }
  line_->Write(std::string_view(text).substr(0, 3000));
  line_->Write(std::string_view(text).substr(3000));
  EXPECT_EQ(ClientReads(), sent);
  line_->Flush();
  EXPECT_EQ(ClientReads(), gathered);
}

TEST_F(TelnetLineTest, TheCarrierIsLostWhenTheClientCloses) {
  ClientSends("q");
  close(fds_[1]);
  fds_[1] = -1;
  EXPECT_TRUE(line_->CharWaiting());  // what came before the close is still read
  EXPECT_EQ(line_->ReadChar(), 'q');
  EXPECT_FALSE(line_->CarrierDetect());
}

TEST_F(TelnetLineTest, AClientThatStopsReadingCostsFiveMinutesAtMost) {
  int small = 4096;
  setsockopt(fds_[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  const std::string block(4096, 'x');
  const int64_t before = clock_.MonotonicMs();
  for (int i = 0; i < 1000 && line_->CarrierDetect(); ++i) {
    for (char c : block) line_->WriteChar(static_cast<uint8_t>(c));
    line_->Flush();
  }
  EXPECT_FALSE(line_->CarrierDetect());
  const int64_t waited = clock_.MonotonicMs() - before;
  EXPECT_GE(waited, TelnetLine::kStallLimitMs);
  EXPECT_LE(waited, TelnetLine::kStallLimitMs + 20);
}

// Five megabytes of NULs make no key: the key after them arrives after as
// many looks as the reading takes, each bounded, and costs little more than
// the reading.
TEST_F(TelnetLineTest, AFloodOfNulsCostsTheReadingOnly) {
  ClientReads();
  const size_t flood = 5u << 20;
  std::thread client([this] {
    const std::string block(64 * 1024, '\0');
    for (size_t sent = 0; sent < flood; sent += block.size()) {
      size_t at = 0;
      while (at < block.size()) {
        const ssize_t n = send(fds_[1], block.data() + at, block.size() - at, 0);
        if (n <= 0) return;
        at += static_cast<size_t>(n);
      }
    }
    send(fds_[1], "x", 1, 0);
  });
  timespec cpu_before{}, cpu_after{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu_before);
  size_t looks = 0, empty_looks = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!line_->CharWaiting() && std::chrono::steady_clock::now() < until) {
    ++looks;
    pollfd p{fds_[0], POLLIN, 0};
    if (poll(&p, 1, 100) == 0) ++empty_looks;
  }
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu_after);
  client.join();
  ASSERT_TRUE(line_->CharWaiting()) << "the key after the flood never came";
  EXPECT_EQ(line_->ReadChar(), 'x');
  EXPECT_FALSE(line_->CharWaiting());
  // Each look reads at most its budget, and at least what has come.
  EXPECT_GE(looks, flood / BufferedLine::kReadBudget);
  const double cpu = static_cast<double>(cpu_after.tv_sec - cpu_before.tv_sec) +
                     static_cast<double>(cpu_after.tv_nsec - cpu_before.tv_nsec) / 1e9;
  EXPECT_LT(cpu, 1.0);
}

TEST_F(TelnetLineTest, HangUpEndsTheConnectionAndCloseOnlyLetsGo) {
  line_->HangUp();
  EXPECT_FALSE(line_->CarrierDetect());
  ClientReads();
  char c;
  EXPECT_EQ(recv(fds_[1], &c, 1, MSG_DONTWAIT), 0);  // end of the stream
  line_->Close();
  EXPECT_EQ(fcntl(fds_[0], F_GETFD), -1);  // the descriptor is given back
}

// On a TCP connection the line sends each gathered piece at once
// (TCP_NODELAY): a prompt does not wait for the client's acknowledgement of
// the piece before it.
TEST(TelnetOpenTest, ATcpConnectionSendsWithoutDelay) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  const int board = accept(listener, nullptr, nullptr);
  ASSERT_GE(board, 0);
  int before = -1;
  socklen_t size = sizeof before;
  ASSERT_EQ(getsockopt(board, IPPROTO_TCP, TCP_NODELAY, &before, &size), 0);
  EXPECT_EQ(before, 0);  // the system's default, so the check below means something
  ScriptedClock clock;
  auto line = OpenTelnetLine(board, clock);
  ASSERT_TRUE(line) << line.reason();
  int nodelay = 0;
  ASSERT_EQ(getsockopt(board, IPPROTO_TCP, TCP_NODELAY, &nodelay, &size), 0);
  EXPECT_NE(nodelay, 0);
  line->reset();  // lets the socket go; the board closes it
  close(board);
  close(client);
  close(listener);
}

TEST(TelnetOpenTest, OnlyAConnectedSocketIsTaken) {
  ScriptedClock clock;
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  const int unused = dup(p[0]);
  close(unused);  // a descriptor number that is free
  struct {
    int fd;
    std::string sentence;
  } cases[] = {
      {p[0], "Cannot use the telnet socket " + std::to_string(p[0]) + ": it is not a connected socket."},
      {unused, "Cannot use the telnet socket " + std::to_string(unused) + ": Bad file descriptor."},
      {-1, "Cannot use the telnet socket -1: no such descriptor."},
  };
  for (const auto& c : cases) {
    const Result<std::unique_ptr<CallerLine>> r = OpenTelnetLine(c.fd, clock);
    ASSERT_FALSE(r.ok()) << c.fd;
    EXPECT_EQ(r.code(), kErrFileNotOpen) << c.fd;
    EXPECT_EQ(r.reason(), c.sentence);
  }
  // The table of kinds opens the same way.
  LineSpec spec;
  spec.Kind = LineKind::Telnet;
  spec.Descriptor = p[0];
  const Result<std::unique_ptr<CallerLine>> r = OpenLine(spec, clock);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.code(), kErrFileNotOpen);
  EXPECT_EQ(r.reason(), cases[0].sentence);
  close(p[0]);
  close(p[1]);
}

}  // namespace
}  // namespace cts
