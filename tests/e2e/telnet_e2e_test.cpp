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
    received_ = ReadText(log_);
  }
  const std::string& Received() const override { return received_; }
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
  std::string received_;
  bool started_ = false;
};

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
  const PlainTurn turn("TELNET CALLER", "Netland");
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
  ASSERT_TRUE(caller.WaitFor("Do you want ANSI Graphics? (Y/n) ", Seconds(20))) << caller.Received();
  caller.Type("n");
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

}  // namespace
}  // namespace cts::e2e
