// The door on a telnet board: the test is the board. It listens on
// 127.0.0.1, the system's telnet client calls in from a terminal (tmux), the
// board writes DOOR32.SYS for the accepted socket and starts the door's
// script with the socket inherited, as the README sets it up.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "game/records/codec.h"
#include "game/records/records.h"
#include "tests/e2e/program_runner.h"

namespace cts::e2e {
namespace {

// Runs a command to its end within a time limit; its exit code, or -1.
int RunCommand(const std::vector<std::string>& argv, Seconds limit = Seconds(10)) {
  std::vector<char*> args;
  std::vector<std::string> copy = argv;
  for (std::string& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Installed(const char* program) {
  return RunCommand({"sh", "-c", std::string("command -v ") + program}) == 0;
}

// The bytes without the terminal commands ESC [ ... letter among them.
std::string WithoutCsi(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      size_t j = i + 2;
      while (j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';' || bytes[j] == '?'))
        ++j;
      i = j;  // the command's letter goes too
      continue;
    }
    out += bytes[i];
  }
  return out;
}

// The caller: the telnet client in a tmux terminal of 80 x 25. What the
// client puts on its terminal is collected through tmux's pipe of the pane.
class TelnetCaller final : public CallerEnd {
 public:
  TelnetCaller(const fs::path& dir, int port)
      : server_("cts_telnet_" + std::to_string(getpid()) + "_" + std::to_string(port)),
        log_(dir / "terminal.log") {
    WriteText(log_, "");
    started_ = Tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "call",
                     "telnet 127.0.0.1 " + std::to_string(port)}) == 0 &&
               Tmux({"pipe-pane", "-o", "-t", "call", "cat >> '" + log_.string() + "'"}) == 0;
  }
  ~TelnetCaller() override { Tmux({"kill-server"}); }

  bool Started() const { return started_; }
  void Type(std::string_view bytes) override {
    std::string run;
    auto flush = [&] {
      if (!run.empty()) Tmux({"send-keys", "-t", "call", "-l", run});
      run.clear();
    };
    for (char c : bytes) {
      if (c == '\r') {
        flush();
        Tmux({"send-keys", "-t", "call", "Enter"});
      } else {
        run += c;
      }
    }
    flush();
  }
  void Drain(Seconds how_long) override {
    std::this_thread::sleep_for(how_long);
    raw_ = ReadText(log_);
    received_ = WithoutCsi(raw_);
  }
  // The texts the client put on its terminal, without the terminal's
  // commands (colours, cursor moves) between them.
  const std::string& Received() const override { return received_; }
  // All of it, commands included.
  const std::string& Raw() const { return raw_; }
  // The caller's client goes away in the middle (its terminal is closed).
  void Vanish() { Tmux({"kill-server"}); }
  // The terminal session is still there (the client has not ended).
  bool ClientRunning() { return Tmux({"has-session", "-t", "call"}) == 0; }

 private:
  int Tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-L", server_, "-f", "/dev/null"});
    return RunCommand(args);
  }
  std::string server_;
  fs::path log_;
  std::string raw_, received_;
  bool started_ = false;
};

// A caller's client of our own on a plain socket, with a terminal that
// answers a cursor position report as an old CP437 terminal does (every byte
// a glyph of its own), or a terminal that never answers. It agrees to the
// door's telnet options; Received() holds the bytes the door sent for the
// screen (telnet commands taken out).
class SocketCaller final : public CallerEnd {
 public:
  enum class Terminal { Cp437, Silent };
  SocketCaller(int port, Terminal terminal) : terminal_(terminal) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~SocketCaller() override {
    if (fd_ >= 0) close(fd_);
  }
  bool Connected() const { return fd_ >= 0; }
  void Type(std::string_view bytes) override { Send(std::string(bytes)); }
  void Drain(Seconds how_long) override {
    const auto end = std::chrono::steady_clock::now() + how_long;
    do {
      pollfd p{fd_, POLLIN, 0};
      if (fd_ < 0 || poll(&p, 1, 10) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) {
        close(fd_);
        fd_ = -1;
        return;
      }
      for (ssize_t i = 0; i < n; ++i) Take(static_cast<uint8_t>(buf[i]));
    } while (std::chrono::steady_clock::now() < end);
  }
  const std::string& Received() const override { return received_; }
  int ReportsAsked() const { return asked_; }

 private:
  void Send(const std::string& bytes) {
    if (fd_ >= 0 && write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      close(fd_);
      fd_ = -1;
    }
  }
  void Take(uint8_t b) {
    if (iac_ == 1) {  // IAC, then a verb or a doubled 255
      if (b == 255) {
        Screen(b);
        iac_ = 0;
      } else {
        verb_ = b;
        iac_ = b >= 251 ? 2 : 0;
      }
      return;
    }
    if (iac_ == 2) {  // the option of WILL, WONT, DO, DONT: yes to WILL and DO
      if (verb_ == 251) Send(std::string{'\xFF', '\xFD', static_cast<char>(b)});
      if (verb_ == 253) Send(std::string{'\xFF', '\xFB', static_cast<char>(b)});
      iac_ = 0;
      return;
    }
    if (b == 255) {
      iac_ = 1;
      return;
    }
    Screen(b);
  }
  // One byte for the terminal: its column moves with every glyph.
  void Screen(uint8_t b) {
    received_ += static_cast<char>(b);
    if (!command_.empty() || b == 0x1B) {
      command_ += static_cast<char>(b);
      if (command_.size() > 2 && std::isalpha(b)) {
        if (command_ == "\x1b[6n") {
          ++asked_;
          if (terminal_ == Terminal::Cp437) Send("\x1b[1;" + std::to_string(column_) + "R");
        }
        command_.clear();
      }
      return;
    }
    if (b == '\r') {
      column_ = 1;
    } else if (b >= 32) {
      ++column_;
    }
  }

  Terminal terminal_;
  int fd_ = -1;
  int iac_ = 0;
  uint8_t verb_ = 0;
  std::string command_;
  int column_ = 1;
  int asked_ = 0;
  std::string received_;
};

// Valid UTF-8 from end to end.
bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// Every clear of the screen is followed by the cursor's move home.
void ExpectEveryClearHomes(std::string_view seen) {
  size_t clears = 0;
  for (size_t at = seen.find("\x1b[2J"); at != std::string_view::npos; at = seen.find("\x1b[2J", at + 1)) {
    ++clears;
    EXPECT_EQ(seen.substr(at + 4, 3), "\x1b[H") << "a clear at " << at << " without home";
  }
  EXPECT_GT(clears, 0u) << "the screen was never cleared";
}

// The board's listening socket on 127.0.0.1, on a port the system picks.
class Board {
 public:
  Board() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listener_, 1) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
  }
  ~Board() {
    if (listener_ >= 0) close(listener_);
  }
  int Port() const { return port_; }
  // The caller's connection, inheritable by the door; -1 when none came.
  int Accept(Seconds limit = Seconds(10)) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(limit.count() * 1000)) <= 0) return -1;
    return accept(listener_, nullptr, nullptr);
  }

 private:
  int listener_ = -1;
  int port_ = 0;
};

// The door entry of the telnet set-up, as cts-newgame puts it into a game.
const fs::path kDoorScript = fs::path(CTS_SOURCE_DIR) / "scripts" / "cts-door32.sh";

// The README's try-out without a board: socat starts this script with the
// connection as standard input and output.
constexpr std::string_view kTryScript =
    "#!/bin/sh\n"
    "cd \"$(dirname \"$0\")\" || exit 1\n"
    "exec 3<&0 </dev/null >>try-telnet.log 2>&1\n"
    "printf '2\\r\\n3\\r\\n38400\\r\\nTry-out\\r\\n1\\r\\n%s\\r\\n%s\\r\\n20\\r\\n60\\r\\n1\\r\\n1\\r\\n' \\\n"
    "  \"${CALLER:-Telnet Visitor}\" \"${CALLER:-Telnet Visitor}\" >door32.try\n"
    "exec ./cts-door32.sh door32.try\n";

class TelnetE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Installed("telnet") || !Installed("tmux"))
      GTEST_SKIP() << "telnet or tmux is not installed (scripts/setup.sh installs them)";
    std::string screen;
    ASSERT_EQ(RunToEnd(DefaultReset(game_.Path()), &screen), 0) << screen;
    for (const char* program : {"CTS", "QHDOOR"})
      fs::create_symlink(ProgramPath(program), game_ / program);
    fs::copy_file(kDoorScript, game_ / "cts-door32.sh");
    ASSERT_GT(board_.Port(), 0);
  }

  // The call up to the door's start: the client connects, the board takes
  // the connection and starts the door with it.
  std::unique_ptr<Running> Call(TelnetCaller& caller) {
    if (!caller.Started()) return nullptr;
    return Call();
  }
  std::unique_ptr<Running> Call() {
    const int socket = board_.Accept();
    if (socket < 0) return nullptr;
    const fs::path node = game_ / "node1";
    fs::create_directories(node);
    WriteText(node / "door32.sys", "2\r\n" + std::to_string(socket) +
                                       "\r\n38400\r\nTest Board 1.0\r\n7\r\nTelnet Caller\r\nTC\r\n"
                                       "20\r\n60\r\n0\r\n1\r\n");
    auto door = std::make_unique<Running>(
        ProgramRun{"/bin/sh", {(game_ / "cts-door32.sh").string(), (node / "door32.sys").string()},
                   game_.Path(), ""});
    close(socket);  // the door holds the connection now
    return door;
  }

  TempDir game_{"telnet"};
  Board board_;
};

TEST_F(TelnetE2eTest, ACallerPlaysATurnAndTheConnectionEndsCleanly) {
  TelnetCaller caller(game_.Path(), board_.Port());
  std::unique_ptr<Running> door = Call(caller);
  ASSERT_NE(door, nullptr) << "no telnet call came in";
  const std::string_view menu_keys[] = {"1", "0"};
  TurnChoices choices;
  choices.more = {{">Paused<", " "}};  // the pause as ANSI shows it
  const PlainTurn turn("TELNET CALLER", "Netland", choices);
  const size_t menus = AnswerPrompts(*door, caller, turn.Answers(), menu_keys, Seconds(90));
  const std::optional<int> code = door->Wait(Seconds(20));
  ASSERT_TRUE(code.has_value()) << caller.Received();
  EXPECT_EQ(*code, 0) << door->Screen() << door->Errors();
  EXPECT_EQ(menus, 2u) << caller.Received();

  // The client saw the turn, then the door's end closed the connection.
  EXPECT_TRUE(caller.WaitFor("Connection closed by foreign host.")) << caller.Received();
  const std::string& seen = caller.Received();
  for (const char* text : {"End of Turn Statistics", "Do you wish to continue? (Y/n) No\r\n"})
    EXPECT_NE(seen.find(text), std::string::npos) << text;
  EXPECT_EQ(seen.find('\xFF'), std::string::npos) << "a telnet command reached the caller's screen";
  // The terminal answered the door's question: a UTF-8 terminal, so the
  // boxes came as UTF-8 and nothing else did; and it speaks ANSI.
  const std::string& raw = caller.Raw();
  EXPECT_TRUE(ValidUtf8(raw)) << "CP437 bytes reached a UTF-8 terminal";
  for (const char* utf8 : {"\u2500", "\u2550"}) EXPECT_NE(raw.find(utf8), std::string::npos) << utf8;
  EXPECT_EQ(seen.find("Do you want ANSI Graphics?"), std::string::npos);
  ExpectEveryClearHomes(raw);
  for (int i = 0; i < 100 && caller.ClientRunning(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(caller.ClientRunning()) << "the client did not end";

  EmpireTable empires;
  ASSERT_TRUE(DecodeEmpireTable(ReadBytes(game_ / "EMPIRES.CT"), empires));
  EXPECT_EQ(empires[0].EmpireName, "Netland");
  EXPECT_EQ(empires[0].PlayerName, "TELNET CALLER");
  EXPECT_EQ(empires[0].TurnsLeft, 4);  // the turn was played and saved
  EXPECT_FALSE(fs::exists(game_ / "INUSE.FLG"));
  EXPECT_NE(door->Screen().find("TELNET     "), std::string::npos) << door->Screen();
}

TEST_F(TelnetE2eTest, AClientThatDisconnectsInTheMiddleEndsTheGameWithExitCode1) {
  TelnetCaller caller(game_.Path(), board_.Port());
  std::unique_ptr<Running> door = Call(caller);
  ASSERT_NE(door, nullptr) << "no telnet call came in";
  ASSERT_TRUE(caller.WaitFor("Do you want Special Effects? (Y/n) ", Seconds(20))) << caller.Received();
  caller.Type("n");
  ASSERT_TRUE(caller.WaitFor("Name your Dominion, TELNET CALLER: ", Seconds(20))) << caller.Received();
  EXPECT_TRUE(fs::exists(game_ / "INUSE.FLG"));
  caller.Vanish();
  const std::optional<int> code = door->Wait(Seconds(20));
  ASSERT_TRUE(code.has_value()) << "the door did not notice the caller had gone";
  EXPECT_EQ(*code, 1) << door->Screen();
  EXPECT_FALSE(fs::exists(game_ / "INUSE.FLG"));
  EXPECT_NE(door->Screen().find("5 MIN TIMEOUT"), std::string::npos) << door->Screen();
}

// A short visit on a socket of our own: an empire founded, then out of the
// main menu. The door's exit code, or nothing when it did not end.
std::optional<int> ShortVisit(Running& door, SocketCaller& caller, bool asked_about_ansi) {
  if (asked_about_ansi) {
    if (!caller.WaitFor("Do you want ANSI Graphics?", Seconds(20))) return std::nullopt;
    caller.Type("y");
  }
  const std::pair<const char*, const char*> steps[] = {
      {"Special Effects?", "y"}, {"Name your Dominion", "Sockland\r"},
      {"Name Your Empire", "y"},        {"Instructions?", "n"},
      {"Enter Choice [", "0"},
  };
  for (const auto& [prompt, keys] : steps) {
    if (!caller.WaitFor(prompt, Seconds(20))) return std::nullopt;
    caller.Type(keys);
  }
  return door.Wait(Seconds(20));
}

// CP437 bytes, as one byte each: the dividers' boxes, and no UTF-8 form of them.
void ExpectCp437Boxes(const std::string& seen) {
  for (char cp437 : {'\xC4', '\xCD'}) EXPECT_NE(seen.find(cp437), std::string::npos) << int{cp437};
  for (const char* utf8 : {"\u2500", "\u2550"}) EXPECT_EQ(seen.find(utf8), std::string::npos) << utf8;
}

// A terminal that answers as CP437 terminals do (two glyphs for the two
// bytes of é) gets CP437 and ANSI; the probe's character is blanked again.
TEST_F(TelnetE2eTest, ACp437TerminalThatAnswersTheProbeGetsCp437) {
  SocketCaller caller(board_.Port(), SocketCaller::Terminal::Cp437);
  ASSERT_TRUE(caller.Connected());
  std::unique_ptr<Running> door = Call();
  ASSERT_NE(door, nullptr) << "no call came in";
  const std::optional<int> code = ShortVisit(*door, caller, false);
  ASSERT_TRUE(code.has_value()) << caller.Received();
  EXPECT_EQ(*code, 0) << door->Screen();
  const std::string& seen = caller.Received();
  EXPECT_EQ(caller.ReportsAsked(), 2);
  const std::string_view probe = "\x1b[6n\xC3\xA9\x1b[6n\x1b[1;1H\x1b[K\x1b[1;1H";
  EXPECT_EQ(seen.substr(0, probe.size()), probe) << seen;
  ExpectCp437Boxes(seen);
  ExpectEveryClearHomes(seen);
}

// A terminal that answers nothing within the second: CP437 as of old, the
// caller asked about ANSI, and no probe character was ever sent.
TEST_F(TelnetE2eTest, ATerminalThatDoesNotAnswerGetsCp437AndTheAnsiQuestion) {
  SocketCaller caller(board_.Port(), SocketCaller::Terminal::Silent);
  ASSERT_TRUE(caller.Connected());
  std::unique_ptr<Running> door = Call();
  ASSERT_NE(door, nullptr) << "no call came in";
  const std::optional<int> code = ShortVisit(*door, caller, true);
  ASSERT_TRUE(code.has_value()) << caller.Received();
  EXPECT_EQ(*code, 0) << door->Screen();
  const std::string& seen = caller.Received();
  EXPECT_EQ(caller.ReportsAsked(), 1);
  EXPECT_EQ(seen.find("\xC3\xA9"), std::string::npos);
  ExpectCp437Boxes(seen);
  ExpectEveryClearHomes(seen);
}

// The README's one-command try-out: socat on 127.0.0.1 plays the board, a
// caller plays a short visit, the sysop's picture goes to the log and not to
// the caller.
TEST_F(TelnetE2eTest, TheTryOutWithSocatServesACallerWithoutABoard) {
  if (!Installed("socat")) GTEST_SKIP() << "socat is not installed (scripts/setup.sh installs it)";
  WriteText(game_ / "cts-try-telnet.sh", kTryScript);
  fs::permissions(game_ / "cts-try-telnet.sh", fs::perms::owner_all);
  int port = 0;
  {
    Board free_port;  // a port nobody listens on, for socat
    port = free_port.Port();
  }
  ASSERT_GT(port, 0);
  Running socat({"/bin/sh",
                 {"-c", "exec socat \"$@\"", "socat", "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
                  "EXEC:" + (game_ / "cts-try-telnet.sh").string() + ",nofork"},
                 game_.Path(),
                 ""});
  std::unique_ptr<SocketCaller> caller;
  for (int i = 0; i < 100; ++i) {
    caller = std::make_unique<SocketCaller>(port, SocketCaller::Terminal::Cp437);
    if (caller->Connected()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(caller->Connected()) << "socat did not listen";
  const std::pair<const char*, const char*> steps[] = {
      {"Special Effects?", "n"}, {"Name your Dominion", "Tryland\r"}, {"Name Your Empire", "y"},
      {"Instructions?", "n"},    {"Enter Choice [", "0"},
  };
  for (const auto& [prompt, keys] : steps) {
    ASSERT_TRUE(caller->WaitFor(prompt, Seconds(20))) << caller->Received();
    caller->Type(keys);
  }
  // The game ends and the connection closes.
  for (int i = 0; i < 200 && caller->Connected(); ++i) caller->Drain(Seconds(0.05));
  EXPECT_FALSE(caller->Connected()) << "the connection stayed open";
  socat.Signal(SIGTERM);
  EXPECT_TRUE(socat.Wait(Seconds(10)).has_value());
  const std::string& seen = caller->Received();
  EXPECT_NE(seen.find("Welcome to "), std::string::npos) << seen;
  EXPECT_EQ(seen.find("F10=Chat"), std::string::npos) << "the sysop's screen reached the caller";
  ExpectCp437Boxes(seen);
  // socat's child, the game, may still be ending (its last picture, its
  // exit handlers) after the connection closed: wait for it, bounded.
  bool ended = false;
  for (int i = 0; i < 200 && !ended; ++i) {
    ended = !fs::exists(game_ / "INUSE.FLG") &&
            ReadText(game_ / "try-telnet.log").find("F10=Chat") != std::string::npos;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(ended) << "the game did not end, or its picture is not in the log";
  EXPECT_EQ(ReadEmpires(game_.Path())[0].EmpireName, "Tryland");
  EXPECT_EQ(ReadEmpires(game_.Path())[0].PlayerName, "TELNET VISITOR");
}

}  // namespace
}  // namespace cts::e2e
