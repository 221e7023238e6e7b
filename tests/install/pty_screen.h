// Runs a built program on a pseudo-terminal of 80 x 25, the way a sysop runs
// it, and keeps a picture of what the terminal shows (enough of a terminal to
// follow the console presenter: cursor moves, clears, colours ignored, UTF-8
// characters). Every wait has a time limit.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace cts::testing {

// Output reaches the picture only through Pump, which WaitFor and WaitExit call, so Screen and Raw
// show what the last wait read, not what the program has drawn since. Pump stores the bytes in
// raw_ and passes them to Feed, which moves a cursor counted from 1 and fills cells_, counted from
// 0. The object owns the child process and the master descriptor, so it cannot be copied.
class PtyProgram {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;

  PtyProgram(const std::string& program, const std::vector<std::string>& args,
             const std::string& cwd) {
    cells_.assign(kRows, std::vector<std::string>(kCols, " "));
    // O_NOCTTY keeps this terminal from becoming the test's own controlling terminal.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
      throw std::runtime_error("no pseudo-terminal");
    const char* slave_name = ptsname(master_);
    if (slave_name == nullptr) throw std::runtime_error("no pseudo-terminal name");
    std::string slave(slave_name);
    std::vector<std::string> argv_s{program};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      // A new session has no controlling terminal yet, so the child can take the slave side as its
      // own.
      setsid();
      int fd = open(slave.c_str(), O_RDWR);
      if (fd < 0) _exit(126);
      ioctl(fd, TIOCSCTTY, 0);
      // The size is set before execv, so the program finds 80 x 25 at its first query.
      winsize ws{};
      ws.ws_row = kRows;
      ws.ws_col = kCols;
      ioctl(fd, TIOCSWINSZ, &ws);
      dup2(fd, 0);
      dup2(fd, 1);
      dup2(fd, 2);
      // When the slave was itself opened as 0, 1 or 2, closing it would close a standard stream.
      if (fd > 2) close(fd);
      close(master_);
      if (chdir(cwd.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm", 1);
      std::vector<char*> argv;
      for (auto& a : argv_s) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      // _exit skips the exit handlers and buffered output copied from the test by fork. WaitExit
      // reports 127 when the program could not be started.
      _exit(127);
    }
    // Pump reads until nothing is left, which would block on the last read without O_NONBLOCK.
    // Send in turn meets EAGAIN when the terminal's buffer is full, and tries again.
    int flags = fcntl(master_, F_GETFL);
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  }

  ~PtyProgram() {
    // Once WaitExit has collected the child its number may belong to another process, so it must
    // not be signalled again.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      int st = 0;
      waitpid(pid_, &st, 0);
    }
    if (master_ >= 0) close(master_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  void Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) done += static_cast<size_t>(n);
      else if (n < 0 && errno != EAGAIN && errno != EINTR) return;
      else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  void Enter() { Send("\r"); }
  // A lone Esc: the keyboard waits a moment to see whether a sequence follows.
  void Esc() {
    Send("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
  }
  void Up() { Send("\x1b[A"); }
  void Down() { Send("\x1b[B"); }
  void PgUp() { Send("\x1b[5~"); }
  void PgDn() { Send("\x1b[6~"); }

  // Reads what the program has drawn until `text` is on the screen.
  bool WaitFor(const std::string& text, int timeout_ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      // The screen is searched before the clock is checked, so text already there succeeds at
      // once, even if left from an earlier step. Rows are joined with a line end, so a text broken
      // over two rows is not found.
      if (Screen().find(text) != std::string::npos) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      Pump(50);
    }
  }
  // Waits for the program to end; its exit code, or -1 on time-out.
  int WaitExit(int timeout_ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!exited_) {
      int st = 0;
      pid_t r = waitpid(pid_, &st, WNOHANG);
      if (r == pid_) {
        exited_ = true;
        // A program killed by a signal gives 128 plus its number: SIGKILL, 9, gives 137.
        code_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        break;
      }
      if (std::chrono::steady_clock::now() >= end) return -1;
      // Reading goes on during the wait, since a program that fills the terminal's buffer would
      // block in its write and never end.
      Pump(20);
    }
    // Takes in what was written just before the end, such as the sequences that restore the
    // terminal.
    Pump(0);
    return code_;
  }

  // Sends the program a signal, as a kill from another shell would.
  void Signal(int sig) {
    if (pid_ > 0 && !exited_) kill(pid_, sig);
  }
  // The terminal's modes as the program left them.
  bool Modes(termios* t) const { return tcgetattr(master_, t) == 0; }

  std::string Screen() const {
    std::string s;
    for (const auto& row : cells_) {
      for (const auto& c : row) s += c;
      s += '\n';
    }
    return s;
  }
  // Holds the mode changes that the picture drops, such as showing and hiding the cursor.
  const std::string& Raw() const { return raw_; }

 private:
  void Pump(int wait_ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return;
    char buf[4096];
    for (;;) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return;
      raw_.append(buf, static_cast<size_t>(n));
      for (ssize_t i = 0; i < n; ++i) Feed(static_cast<unsigned char>(buf[i]));
    }
  }

  void Put(const std::string& ch) {
    // Csi does not limit a cursor move to the picture, so the cell is checked here. At column 80
    // the cursor stays put, and a further character replaces the last one instead of wrapping.
    if (row_ >= 1 && row_ <= kRows && col_ >= 1 && col_ <= kCols) cells_[row_ - 1][col_ - 1] = ch;
    if (col_ < kCols) ++col_;
  }

  void Feed(unsigned char b) {
    // state_ is 0 in plain text, 1 after ESC and 2 inside a sequence. It lives in the object
    // because one read may end in the middle of a sequence.
    if (state_ == 1) {  // after ESC
      if (b == '[') {
        state_ = 2;
        params_.clear();
      } else {
        state_ = 0;
      }
      return;
    }
    if (state_ == 2) {
      if ((b >= '0' && b <= '9') || b == ';' || b == '?') {
        params_ += static_cast<char>(b);
        return;
      }
      state_ = 0;
      Csi(static_cast<char>(b));
      return;
    }
    if (utf8_left_ > 0) {
      utf8_ += static_cast<char>(b);
      if (--utf8_left_ == 0) Put(utf8_);
      return;
    }
    if (b == 0x1b) {
      state_ = 1;
    } else if (b == '\r') {
      col_ = 1;
    } else if (b == '\n') {
      // The column is kept, and on the bottom row nothing scrolls.
      if (row_ < kRows) ++row_;
    } else if (b == '\b') {
      if (col_ > 1) --col_;
    } else if (b >= 0xC0) {
      utf8_ = std::string(1, static_cast<char>(b));
      // The first byte tells how many follow: E2 94 80 sets 2, and the third byte puts the whole
      // character into one cell.
      utf8_left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    } else if (b >= 0x20 && b < 0x7f) {
      Put(std::string(1, static_cast<char>(b)));
    }
  }

  void Csi(char final) {
    std::vector<int> nums;
    if (!params_.empty() && params_[0] != '?') {
      size_t i = 0;
      while (i <= params_.size()) {
        size_t j = params_.find(';', i);
        if (j == std::string::npos) j = params_.size();
        // An empty number counts as 0, which arg turns into the default: "5;H" gives 5 and 0, so
        // row 5, column 1.
        nums.push_back(j > i ? std::atoi(params_.substr(i, j - i).c_str()) : 0);
        i = j + 1;
      }
    }
    auto arg = [&](size_t k, int def) {
      return k < nums.size() && nums[k] > 0 ? nums[k] : def;
    };
    switch (final) {
      case 'H':
      case 'f':
        row_ = arg(0, 1);
        col_ = arg(1, 1);
        break;
      case 'J':
        if (arg(0, 0) == 2)
          for (auto& r : cells_) r.assign(kCols, " ");
        break;
      case 'K':
        for (int c = col_; c <= kCols; ++c) cells_[row_ - 1][c - 1] = " ";
        break;
      default:
        break;  // colours and modes do not change the picture
    }
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int code_ = -1;
  std::vector<std::vector<std::string>> cells_;
  int row_ = 1, col_ = 1;
  int state_ = 0;
  std::string params_;
  std::string utf8_;
  int utf8_left_ = 0;
  std::string raw_;
};

}  // namespace cts::testing
