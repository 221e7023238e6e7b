// cts_bench: measures the game's costs against a reference in one run, each
// figure several times, and prints min / median / max and the ratio of the
// medians. Started by scripts/bench.sh, which builds it and CTS; it is never
// part of the tests (timings depend on the machine and what else runs).
//
//   cts_bench CTS-PATH [--release RELEASE-CTS-PATH] [--runs N] [--quick] [--only 1-11]
//
// Groups: 1 start-up, memory and a visit's CPU; 2 system calls per byte;
// 3 a display file on a pty and over telnet; 4 settling and saving due
// investments; 5 ShowReports; 6 idle at a menu; 7 the animated pause on a
// slow line; 8 the day's maintenance; 9 the message screen and the
// trade-deal list; 10 a mail run; 11 the first visit of a day.
//
// Visits are played by a scripted caller on a pseudo-terminal (the COM port
// the game opens), with the sysop's screen on a second pseudo-terminal. The
// large INVEST.CT and REPORTS.CT are made with the game's own encoders.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/context.h"
#include "game/diplomacy/message_record.h"
#include "game/diplomacy/messages.h"
#include "game/diplomacy/trade_deal_record.h"
#include "game/diplomacy/trade_deals.h"
#include "game/economy/investments.h"
#include "game/planetary/packet_inbound.h"
#include "game/planetary/packet_outbound.h"
#include "game/planetary/packet_queue.h"
#include "game/planetary/planet_config.h"
#include "game/planetary/planet_file.h"
#include "game/planetary/planet_messages.h"
#include "game/planetary/planetary_jobs.h"
#include "platform/exit.h"
#include "game/files/game_files.h"
#include "game/files/news.h"
#include "game/records/investment_record.h"
#include "game/records/report_record.h"
#include "game/session/maintenance.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/random.h"

namespace fs = std::filesystem;

namespace {

// --- small helpers ---

double NowS() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double WallS() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  WriteFile(p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

struct Stats {
  std::vector<double> v;
  void Add(double x) { v.push_back(x); }
  double Min() const { return v.empty() ? NAN : *std::min_element(v.begin(), v.end()); }
  double Max() const { return v.empty() ? NAN : *std::max_element(v.begin(), v.end()); }
  double Median() const {
    if (v.empty()) return NAN;
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
  }
};

std::string Triple(const Stats& s, double scale, const char* unit) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.3g / %.3g / %.3g %s", s.Min() * scale, s.Median() * scale,
                s.Max() * scale, unit);
  return buf;
}

void Report(const std::string& figure, const Stats& measure, const std::string& ref_name,
            const Stats* reference, double scale, const char* unit, const std::string& target,
            bool ratio_of_reference = true) {
  std::printf("%s\n", figure.c_str());
  std::printf("    measured   %s\n", Triple(measure, scale, unit).c_str());
  if (reference) {
    std::printf("    %-10s %s\n", ref_name.c_str(), Triple(*reference, scale, unit).c_str());
    if (ratio_of_reference) std::printf("    ratio      %.2fx", measure.Median() / reference->Median());
    else std::printf("    ratio      -");
  } else {
    std::printf("    ratio      -");
  }
  std::printf("    (target %s)\n", target.c_str());
  std::fflush(stdout);
}

// --- child processes ---

struct Child {
  pid_t pid = -1;
  double started = 0;
  std::optional<int> status;
  rusage usage{};
  double ended = 0;
};

// keep_fd, when not -1, is handed to the child as descriptor 3.
Child Spawn(const std::vector<std::string>& argv, const fs::path& dir,
            const std::vector<std::string>& env, int in_fd, int out_fd, int keep_fd = -1) {
  Child c;
  c.started = NowS();
  c.pid = fork();
  if (c.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 2);
    if (keep_fd >= 0) {
      if (keep_fd != 3) dup2(keep_fd, 3);
      fcntl(3, F_SETFD, 0);
    }
    for (int fd = keep_fd >= 0 ? 4 : 3; fd < 256; ++fd) close(fd);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return c;
}

bool Reap(Child& c, bool wait) {
  if (c.status) return true;
  int st = 0;
  const pid_t r = wait4(c.pid, &st, wait ? 0 : WNOHANG, &c.usage);
  if (r == c.pid) {
    c.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    c.ended = NowS();
    return true;
  }
  return false;
}

void Stop(Child& c) {
  if (c.status) return;
  kill(c.pid, SIGTERM);
  for (int i = 0; i < 300 && !Reap(c, false); ++i) usleep(10000);
  if (!c.status) {
    kill(c.pid, SIGKILL);
    Reap(c, true);
  }
}

double CpuS(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

struct Pty {
  int master = -1, slave = -1;
  std::string name;
  Pty() {
    char n[256] = {};
    if (openpty(&master, &slave, n, nullptr, nullptr) != 0) {
      std::perror("openpty");
      std::exit(1);
    }
    name = n;
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
};

// Reads what is there (at most max bytes); -1 once the far side is gone.
ssize_t ReadSome(int fd, std::string* into, size_t max = 65536) {
  char buf[65536];
  const ssize_t n = read(fd, buf, std::min(max, sizeof buf));
  if (n > 0) into->append(buf, static_cast<size_t>(n));
  if (n < 0) return errno == EAGAIN || errno == EINTR ? 0 : -1;
  return n;
}

// Drains a pseudo-terminal's master until the child ends.
double CatIntoPty(const fs::path& file, double* cpu) {
  Pty p;
  Child c = Spawn({"cat", file.string()}, ".", {}, 0, p.slave);
  close(p.slave);
  p.slave = -1;
  std::string sink;
  for (;;) {
    pollfd f{p.master, POLLIN, 0};
    poll(&f, 1, 50);
    std::string got;
    const ssize_t n = ReadSome(p.master, &got);
    if (n <= 0 && Reap(c, false)) break;
  }
  if (cpu) *cpu = CpuS(c.usage);
  return c.ended - c.started;
}

// cat of the files (in dir) into out_fd, run to its end.
Child RunCat(const std::vector<fs::path>& files, const fs::path& dir, int out_fd) {
  std::vector<std::string> argv = {"cat"};
  for (const auto& f : files) argv.push_back(f.string());
  Child c = Spawn(argv, dir, {}, 0, out_fd);
  Reap(c, true);
  return c;
}

double CatToNull(const std::vector<fs::path>& files, const fs::path& dir) {
  const int null_fd = open("/dev/null", O_WRONLY);
  const Child c = RunCat(files, dir, null_fd);
  close(null_fd);
  return c.ended - c.started;
}

// cat of the files into a new file of dir, synced to the disk as a save is
// (removed afterwards): the floor of writing as many bytes as a save leaves
// in them. Whatever earlier steps left unwritten is written first.
double CatToFile(const std::vector<fs::path>& files, const fs::path& dir) {
  const fs::path out = dir / "CAT.OUT";
  const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  sync();
  const Child c = RunCat(files, dir, out_fd);
  fsync(out_fd);
  const double ended = NowS();
  close(out_fd);
  fs::remove(out);
  return ended - c.started;
}

// A connected TCP connection on 127.0.0.1: the board's end (for the door)
// and the caller's end (non-blocking).
struct TcpPair {
  int board = -1, caller = -1;
  TcpPair() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      std::perror("listen");
      std::exit(1);
    }
    caller = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(caller, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      std::perror("connect");
      std::exit(1);
    }
    board = accept(listener, nullptr, nullptr);
    close(listener);
    fcntl(caller, F_SETFL, O_NONBLOCK);
  }
  ~TcpPair() {
    if (board >= 0) close(board);
    if (caller >= 0) close(caller);
  }
  TcpPair(const TcpPair&) = delete;
  TcpPair& operator=(const TcpPair&) = delete;
};

// Seconds for cat of the file into a TCP connection, read at the far end.
double CatIntoSocket(const fs::path& file) {
  TcpPair t;
  Child c = Spawn({"cat", file.string()}, ".", {}, 0, t.board);
  close(t.board);
  t.board = -1;
  for (;;) {
    pollfd f{t.caller, POLLIN, 0};
    poll(&f, 1, 50);
    char buf[65536];
    const ssize_t n = read(t.caller, buf, sizeof buf);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
  }
  Reap(c, true);
  return NowS() - c.started;
}

// --- the scripted caller ---

// The caller's side of the line, with the ANSI sequences taken out of what
// arrives so that prompts can be found.
class Caller {
 public:
  explicit Caller(int fd) : fd_(fd) {}
  // Reads what is there; false once the line is gone.
  bool Pump(size_t max = 65536) {
    std::string got;
    const ssize_t n = ReadSome(fd_, &got, max);
    if (n < 0) return false;
    for (char c : got) Strip(c);
    raw_ += got;
    return true;
  }
  void Type(std::string_view keys) {
    if (!keys.empty() && write(fd_, keys.data(), keys.size()) < 0) std::perror("write");
  }
  const std::string& Raw() const { return raw_; }
  const std::string& Text() const { return text_; }
  // Characters received other than animation frames.
  size_t Meaningful() const { return meaningful_; }
  size_t scan = 0;  // in Text(): prompts before this have been answered

 private:
  void Strip(char c) {
    if (esc_ == 1) {
      esc_ = c == '[' ? 2 : 0;
      return;
    }
    if (esc_ == 2) {
      if (c >= 0x40 && c <= 0x7E) esc_ = 0;
      return;
    }
    if (c == '\x1b') {
      esc_ = 1;
      return;
    }
    text_ += c;
    // The spinner's and the pause's frames are not news.
    if (std::string_view("\b\xB3/\xC4\\\xFA\xFE* ").find(c) == std::string_view::npos) ++meaningful_;
  }
  size_t meaningful_ = 0;
  int fd_;
  int esc_ = 0;
  std::string raw_, text_;
};

struct Answer {
  std::string_view prompt;
  std::string keys;
};

struct VisitPlan {
  bool effects = true;
  std::vector<std::string> menu_keys = {"1", "0"};
  // Called after every read; returns false to stop the visit.
  std::function<bool(Caller&, double now)> watch;
  size_t read_max = 65536;  // bytes per read (pacing a slow line)
  double read_every = 0;    // seconds between reads (0: as they come)
  double limit = 120;
  bool telnet = false;  // the caller on a TCP connection (/TELNET=3), not a COM port
};

struct VisitResult {
  Child child;
  double first_question = -1;  // seconds from the start
  size_t caller_bytes = 0;
  size_t sysop_bytes = 0;
  int menus = 0;
};

VisitResult PlayVisit(std::vector<std::string> command, const fs::path& dir, VisitPlan plan) {
  Pty caller_line, sysop;
  std::optional<TcpPair> tcp;
  VisitResult r;
  if (plan.telnet) {
    tcp.emplace();
    command.push_back("/TELNET=3");
    r.child = Spawn(command, dir, {}, sysop.slave, sysop.slave, tcp->board);
    close(tcp->board);
    tcp->board = -1;
  } else {
    r.child = Spawn(command, dir, {"CTS_COM1=" + caller_line.name}, sysop.slave, sysop.slave);
  }
  close(sysop.slave);
  sysop.slave = -1;
  const int line_fd = plan.telnet ? tcp->caller : caller_line.master;
  Caller caller(line_fd);
  const std::vector<Answer> answers = {
      {"Do you want ANSI Graphics? ", "\r"},
      {"Do you want Special Effects? ", plan.effects ? "\r" : "n"},
      {"Name your Dominion", "Benchland\r"},
      {"Name Your Empire", "\r"},
      {"Would you like Instructions? ", "\r"},
      {"Paused", "\r"},
      {"Change Production? ", "\r"},
      {"Do you wish to visit the Bank? ", "\r"},
      {"How much will you give? ", "\r"},
      {"Would you like to Buy, Sell, Visit Bank or Continue? ", "\r"},
      {"[D,W,I,L,Q] ", "\r"},
      {"Your Choice? ", "\r"},
      {"Choice> ", "\r"},
      {"Your choice? ", "\r"},
      {"Do you wish to continue? ", "\r"},
      {"Do you wish to do any trading? ", "\r"},
      {"Do you wish to send a message? ", "\r"},
      {"Enter Choice [", ""},
  };
  size_t menu_next = 0;
  double last_read = 0;
  size_t seen_text = 0;
  double text_since = NowS();
  while (!Reap(r.child, false)) {
    const double now = NowS();
    if (now - r.child.started > plan.limit) break;
    pollfd f[2] = {{line_fd, POLLIN, 0}, {sysop.master, POLLIN, 0}};
    const int wait_ms = plan.read_every > 0 ? 5 : 20;
    poll(f, 2, wait_ms);
    std::string screen;
    for (int k = 0; k < 4 && ReadSome(sysop.master, &screen) > 0; ++k) {
      r.sysop_bytes += screen.size();
      screen.clear();
    }
    if (plan.read_every > 0 && now - last_read < plan.read_every) continue;
    last_read = now;
    if (!caller.Pump(plan.read_max)) break;
    if (r.first_question < 0 && caller.Text().find("Do you want ") != std::string::npos)
      r.first_question = NowS() - r.child.started;
    if (plan.watch && !plan.watch(caller, NowS())) break;
    // A prompt the table does not know: after 3 s with nothing new but
    // animation, the caller presses Enter (and says so).
    if (caller.Meaningful() != seen_text) {
      seen_text = caller.Meaningful();
      text_since = NowS();
    } else if (NowS() - text_since > 3 && plan.read_every == 0) {
      std::fprintf(stderr, "bench: no known prompt in: %s\n",
                   caller.Text().substr(caller.Text().size() > 60 ? caller.Text().size() - 60 : 0).c_str());
      caller.Type("\r");
      seen_text = caller.Meaningful();
      text_since = NowS();
    }
    // Answer the earliest prompt not yet answered, one at a time.
    for (;;) {
      size_t best = std::string::npos;
      const Answer* which = nullptr;
      for (const Answer& a : answers) {
        const size_t at = caller.Text().find(a.prompt, caller.scan);
        if (at < best) {
          best = at;
          which = &a;
        }
      }
      if (!which) break;
      caller.scan = best + which->prompt.size();
      if (which->prompt == "Enter Choice [") {
        ++r.menus;
        if (menu_next < plan.menu_keys.size()) caller.Type(plan.menu_keys[menu_next++]);
      } else {
        caller.Type(which->keys);
      }
    }
  }
  caller.Pump();
  Stop(r.child);
  r.caller_bytes = caller.Raw().size();
  static int visits = 0;
  if (const char* dump = std::getenv("CTS_BENCH_DUMP"))
    WriteFile(std::string(dump) + std::to_string(visits++), caller.Raw());
  return r;
}

// --- the game directory ---

fs::path MakeTemp(const std::string& tag) {
  std::string t = (fs::temp_directory_path() / ("cts_bench_" + tag + "_XXXXXX")).string();
  if (!mkdtemp(t.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return t;
}

void CopyDir(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from)) fs::copy_file(e.path(), to / e.path().filename());
}

// A copy of the template game, removed again at the end.
struct ScratchGame {
  fs::path dir;
  ScratchGame(const fs::path& tmpl, const std::string& tag) : dir(MakeTemp(tag)) { CopyDir(tmpl, dir); }
  ~ScratchGame() { fs::remove_all(dir); }
  ScratchGame(const ScratchGame&) = delete;
  ScratchGame& operator=(const ScratchGame&) = delete;
};

// n one-line payback reports for the recipient(i).
std::vector<cts::ReportRecord> PaybackReports(size_t n, const std::function<int32_t(size_t)>& recipient,
                                              double stamp) {
  std::vector<cts::ReportRecord> records(n);
  for (size_t i = 0; i < n; ++i) {
    cts::ReportRecord& r = records[i];
    r.RecipientId = recipient(i);
    r.ReportLines[0] = "Payback on your investment was \x0B" + std::to_string(1000 + i % 9000) + "\x07";
    r.ReportStamp = stamp;
  }
  return records;
}

// A 1 MiB prepared screen of coloured rows, between two markers.
std::string DisplayFile(size_t size) {
  std::string s = "BENCH-SCREEN-START\r\n";
  const char* colours[] = {"\x1b[1;31m", "\x1b[0;32m", "\x1b[1;33m", "\x1b[0;36m"};
  int row = 0;
  while (s.size() + 200 < size) {
    s += colours[row % 4];
    for (int i = 0; i < 76; ++i) s += static_cast<char>(i % 3 == 0 ? '\xDB' : (i % 3 == 1 ? '\xB1' : ' '));
    s += "\r\n";
    ++row;
  }
  s.append(size - s.size() - 20, '.');
  s += "\r\nBENCH-SCREEN-END\r\n";
  return s;
}

// The bytes a second at which a caller (on a COM port's pty, or on telnet)
// receives the display file `screen` shown as CTS.ANS at the start of a
// visit; -1 when its end never came. *visit gets the visit's result.
double DisplayRate(const fs::path& program, const fs::path& dir, const std::string& screen, bool telnet,
                   VisitResult* visit) {
  WriteFile(dir / "CTS.ANS", screen);
  double start = -1, end = -1;
  VisitPlan plan;
  plan.menu_keys = {};
  plan.telnet = telnet;
  plan.watch = [&](Caller& c, double now) {
    if (start < 0 && c.Raw().find("BENCH-SCREEN-START") != std::string::npos) start = now;
    if (end < 0 && c.Raw().find("BENCH-SCREEN-END") != std::string::npos) {
      end = now;
      return false;
    }
    return true;
  };
  VisitResult r = PlayVisit({program.string()}, dir, plan);
  if (visit) *visit = r;
  return start >= 0 && end > start ? static_cast<double>(screen.size()) / (end - start) : -1;
}

// --- the in-process game, for the file paths ---

// Keys pushed beforehand, and the moment the first of them was taken.
class TimedKeyboard final : public cts::Keyboard {
 public:
  void Push(std::string_view keys) { keys_.Push(keys); }
  bool KeyPressed() override { return keys_.KeyPressed(); }
  uint8_t ReadKey() override {
    if (first_read < 0) first_read = NowS();
    return keys_.ReadKey();
  }
  double first_read = -1;

 private:
  cts::ScriptedKeyboard keys_;
};

struct InProcess {
  cts::LocalConsole console;
  TimedKeyboard keyboard;
  cts::SystemClock clock;
  cts::StdRandom random;
  cts::Game game;
  // bench_empires: 25 empires of the benchmark's own, on day 20000;
  // otherwise the files as they are.
  explicit InProcess(const fs::path& dir, bool bench_empires = true)
      : game(cts::Platform{console, keyboard, clock, random}, dir) {
    game.door_settings.AnsiEnabled = true;
    game.door_settings.SpecialEffects = false;
    cts::LoadGameFiles(game);
    if (!bench_empires) return;
    game.Today = 20000;
    for (int i = 0; i < 25; ++i) {
      cts::EmpireRecord& e = game.rec.Empire(static_cast<char>('A' + i));
      e.EmpireId = 100 + i;
      e.EmpireName = "Bench" + std::to_string(i);
      e.IndustrialRegions = 10;
    }
    game.CurrentLetter = 'A';
  }
  // Every empire played yesterday and has people: the maintenance keeps it.
  void AllAlive() {
    for (cts::EmpireRecord& e : game.rec.Empires) {
      e.PlayerName = "Player " + e.EmpireName;
      e.LastPlayDay = 19999;
      e.Population = 5000;
    }
  }
};

// Settling n due investments of 25 empires (their paybacks and reports) and
// the save that marks them settled, as the first turn of a new day does;
// returns the seconds of the save, *settle those of the settling, *cat those
// of cat writing the bytes the save leaves, *cat_read those of cat reading
// the investments and empires alone.
double SettleAndSave(const fs::path& tmpl, size_t n, double* cat, double* settle, double* cat_read = nullptr) {
  const ScratchGame scratch(tmpl, "invest");
  const fs::path& dir = scratch.dir;
  {
    std::vector<cts::InvestmentRecord> records(n);
    for (size_t i = 0; i < n; ++i) {
      cts::InvestmentRecord& r = records[i];
      r.OwnerId = 100 + static_cast<int32_t>(i % 25);
      r.OwnerLetter = static_cast<uint8_t>('A' + i % 25);
      r.Amount = 1000 + static_cast<int32_t>(i % 997);
      r.Payback = 1168 + static_cast<int32_t>(i % 997);
      r.DueTime = 19999.5;
    }
    WriteBytes(dir / "INVEST.CT", cts::EncodeRecords(records));
  }
  double t = 0;
  {
    InProcess p(dir);
    cts::SaveGameFiles(p.game);  // EMPIRES.CT as the visit has it
    const double t0 = NowS();
    cts::PayInvestments(p.game);
    const double t1_settled = NowS();
    sync();  // what the set-up wrote is not the save's to write
    const double t1 = NowS();
    cts::SaveGameFiles(p.game);
    t = NowS() - t1;
    if (settle) *settle = t1_settled - t0;
  }
  // The save writes INVEST.CT and EMPIRES.CT whole and a payback report of
  // 1220 bytes each onto REPORTS.CT, and syncs them: cat writes as many
  // bytes, and they are synced.
  if (cat) *cat = CatToFile({"INVEST.CT", "EMPIRES.CT", "REPORTS.CT"}, dir);
  if (cat_read) *cat_read = CatToNull({"INVEST.CT", "EMPIRES.CT"}, dir);
  return t;
}

// ShowReports over n records, none of them for the caller; returns seconds.
double ScanReports(const fs::path& tmpl, size_t n, double* cat) {
  const ScratchGame scratch(tmpl, "reports");
  const fs::path& dir = scratch.dir;
  WriteBytes(dir / "REPORTS.CT",
             cts::EncodeRecords(PaybackReports(n, [](size_t i) { return 1000 + static_cast<int32_t>(i % 5000); }, 19990)));
  double t = 0;
  {
    InProcess p(dir);
    const double t0 = NowS();
    cts::ShowReports(p.game);
    t = NowS() - t0;
  }
  if (cat) *cat = CatToNull({"REPORTS.CT"}, dir);
  return t;
}

// The day's maintenance and the save after it, as the first caller of a day
// runs them, with n reports and n investments pending, all of them still
// wanted (nothing to rewrite: the cost of looking); returns seconds, *cat
// those of cat of the files.
double Maintenance(const fs::path& tmpl, size_t n, double* cat) {
  const ScratchGame scratch(tmpl, "maint");
  const fs::path& dir = scratch.dir;
  {
    const auto reports = PaybackReports(n, [](size_t i) { return 100 + static_cast<int32_t>(i % 25); }, 19990);
    std::vector<cts::InvestmentRecord> invest(n);
    for (size_t i = 0; i < n; ++i) {
      cts::InvestmentRecord& v = invest[i];
      v.OwnerId = 100 + static_cast<int32_t>(i % 25);
      v.OwnerLetter = static_cast<uint8_t>('A' + i % 25);
      v.Amount = 1000 + static_cast<int32_t>(i % 997);
      v.Payback = 1168 + static_cast<int32_t>(i % 997);
      v.DueTime = 20005.5;
    }
    WriteBytes(dir / "REPORTS.CT", cts::EncodeRecords(reports));
    WriteBytes(dir / "INVEST.CT", cts::EncodeRecords(invest));
  }
  double t = 0;
  {
    InProcess p(dir);
    p.AllAlive();
    cts::SaveGameFiles(p.game);
    const double t0 = NowS();
    cts::RunDailyMaintenance(p.game);
    p.game.rec.Data.LastMaintenanceDay = p.game.Today;
    cts::SaveGameFiles(p.game);
    t = NowS() - t0;
  }
  if (cat) *cat = CatToNull({"REPORTS.CT", "INVEST.CT", "EMPIRES.CT", "GAMEDATA.CT"}, dir);
  return t;
}

// Standard output to /dev/null while a screen runs in process (its local
// console has no presenter, but a fatal line would go there).
struct Quiet {
  int saved = dup(1);
  Quiet() {
    std::fflush(stdout);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    close(null_fd);
  }
  ~Quiet() {
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
  }
};

// The caller's screen of a file of n records all waiting for the caller,
// each left for later ('I'): the messages or the trade deals. Returns
// seconds for them all, *first those until the first one asks its question,
// *cat those of cat of the file.
double WaitingForTheCaller(const fs::path& tmpl, size_t n, bool deals, double* first, double* cat) {
  const ScratchGame scratch(tmpl, "waiting");
  const fs::path& dir = scratch.dir;
  const char* file = deals ? "TRADE.CT" : "MESSAGES.CT";
  {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < n; ++i) {
      const char from = static_cast<char>('B' + i % 24);
      std::vector<uint8_t> one;
      if (deals) {
        cts::TradeDealRecord d;
        d.SenderId = 100 + (from - 'A');
        d.SenderLetter = static_cast<uint8_t>(from);
        d.RecipientId = 100;
        d.RecipientLetter = 'A';
        d.Offered[0] = 10 + static_cast<int32_t>(i % 90);
        d.Demanded[8] = 1000 + static_cast<int32_t>(i % 900);
        d.SentDay = 19999;
        one = cts::EncodeRecord(d);
      } else {
        cts::MessageRecord m = cts::ClearedMessage();
        m.Sender = static_cast<uint8_t>(from);
        m.SenderId = 100 + (from - 'A');
        m.Recipients[0] = 100;
        m.Lines[0] = "Greetings from the empire of " + std::to_string(i);
        m.Lines[1] = "Shall we trade?";
        m.Stamp = 19999;
        one = cts::EncodeRecord(m);
      }
      bytes.insert(bytes.end(), one.begin(), one.end());
    }
    WriteBytes(dir / file, bytes);
  }
  double t = 0;
  {
    InProcess p(dir);
    p.AllAlive();
    p.keyboard.Push(std::string(n, 'I'));
    Quiet quiet;
    p.game.door.AssignDoor(0, 2400);
    p.game.door.OpenForOutput();
    const double t0 = NowS();
    if (deals) cts::ReceiveTradeDeals(p.game);
    else cts::ReadMessages(p.game);
    t = NowS() - t0;
    if (first) *first = p.keyboard.first_read - t0;
  }
  if (cat) *cat = CatToNull({file}, dir);
  return t;
}

// A mail run of kingdom 1 on a planet of 50 kingdoms taking in `files`
// packet files, each a recon of its sender and ten messages for empire A.
// Returns seconds, *cat those of cat of the packet files.
double MailRun(const fs::path& tmpl, int files, double* cat) {
  const ScratchGame scratch(tmpl, "mail");
  const fs::path& dir = scratch.dir;
  const fs::path inbound = dir / "mail" / "in";
  fs::create_directories(inbound);
  fs::create_directories(dir / "mail" / "netmail");
  std::string nodes;
  for (int k = 1; k <= 50; ++k)
    nodes += std::to_string(k) + "\r\nKingdom " + std::to_string(k) + "\r\n99/" + std::to_string(k) +
             "\r\nSpringfield\r\nIL\r\nUSA\r\n-----\r\n";
  WriteFile(dir / "CTNODES.DAT", nodes);
  WriteFile(dir / "PLANDATA.BBS", "Our board\r\nKingdom 1 of the north\r\n99/1\r\n" + inbound.string() + "/\r\n" +
                                      (dir / "mail" / "netmail").string() + "\r\n7\r\n\r\n");
  std::vector<std::string> names;
  double t = 0;
  {
    InProcess p(dir);
    p.game.rec.Data.PlanetaryPlay = 1;
    p.AllAlive();
    if (!cts::LoadPlanetaryConfig(p.game)) {
      std::fprintf(stderr, "bench: the planetary settings were refused\n");
      std::exit(1);
    }
    // The node list went out to the planet before: this run takes in
    // packet files, it does not send the list to 49 kingdoms.
    p.game.rec.Data.NodeListTime = static_cast<int32_t>(cts::DosFileTime(dir / "CTNODES.DAT"));
    cts::SaveGameFiles(p.game);
    if (!cts::ResetPlanets(p.game)) std::exit(1);
    for (int i = 0; i < files; ++i) {
      const int from = 2 + i % 49;
      std::vector<uint8_t> bytes;
      auto add = [&](std::string type, const std::vector<uint8_t>& body) {
        const auto entry = cts::EncodePacketEntry({std::move(type), 1, body});
        bytes.insert(bytes.end(), entry.begin(), entry.end());
      };
      cts::PlanetRecord recon = cts::EmptyPlanetRecord(from);
      recon.SetEmpireName(0, "Empire of " + std::to_string(from));
      recon.Score[0] = 500;
      recon.Territory[0] = 40;
      recon.Ids[0] = 17;
      recon.Taken = cts::DateTime7{2026, 12, 30, 3, 8, 0, 0};
      recon.HaveRecon = 1;
      recon.Version = std::string(cts::kPlanetVersion);
      add("RECON_UPDATE", cts::EncodeRecord(recon));
      for (int m = 0; m < 10; ++m) {
        cts::PlanetMessageBody b;
        b.SenderKingdom = static_cast<int16_t>(from);
        b.DestinationKingdom = 1;
        b.Message = cts::ClearedMessage();
        b.Message.Sender = 'A';
        b.Message.SenderId = 17;
        b.Message.Lines[0] = "Greetings number " + std::to_string(m) + " from kingdom " + std::to_string(from);
        b.Message.Lines[1] = "/S";
        b.Message.Recipients[0] = p.game.rec.Empire('A').EmpireId;
        add("MESSAGE", cts::EncodeRecord(b));
      }
      // As the mailer names a second arrival of the same name.
      std::string name = cts::PacketFileName(7, 1, 1 + i % 7);
      if (i >= 7) name += "." + std::to_string(i / 7);
      names.push_back(name);
      WriteBytes(inbound / name, bytes);
      fs::create_directories(dir / "sent");
      WriteBytes(dir / "sent" / name, bytes);
    }
    const double t0 = NowS();
    cts::PlanetaryStatus stop;
    try {
      stop = cts::RunPlanetaryJob(p.game);
    } catch (const cts::ProgramExit& e) {
      std::fprintf(stderr, "bench: the mail run ended with %d: %s\n", e.code, e.fault.c_str());
    }
    p.game.exits.RunAll();
    t = NowS() - t0;
    if (!stop) std::fprintf(stderr, "bench: the mail run stopped: %s\n", stop.Message.c_str());
    size_t left = 0;
    for (const std::string& n : names) left += fs::exists(inbound / n) ? 1 : 0;
    if (left != 0) std::fprintf(stderr, "bench: %zu packet files were not taken in\n", left);
  }
  if (cat) {
    // The packet files as they came (the run took them away).
    std::vector<fs::path> sent;
    for (const std::string& n : names) sent.push_back(fs::path("sent") / n);
    *cat = CatToNull(sent, dir);
  }
  return t;
}

// --- strace, when the machine has it ---

bool HaveStrace() { return std::system("strace -V >/dev/null 2>&1") == 0; }

// The "total" calls of strace -c's summary.
long StraceTotal(const fs::path& summary) {
  std::istringstream in(ReadFile(summary));
  std::string line;
  long total = -1;
  while (std::getline(in, line)) {
    if (line.find("total") == std::string::npos) continue;
    std::istringstream f(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(f), {}};
    // % time, seconds, usecs/call, calls, [errors], total
    if (w.size() >= 5) total = std::atol(w[3].c_str());
  }
  return total;
}

// System calls (strace -f -ttt lines) between two wall-clock moments.
long CallsBetween(const fs::path& trace, double from, double to) {
  std::istringstream in(ReadFile(trace));
  std::string line;
  long n = 0;
  while (std::getline(in, line)) {
    if (line.find("resumed>") != std::string::npos) continue;
    std::istringstream f(line);
    std::string a, b;
    f >> a >> b;
    const double t = std::atof((a.find('.') != std::string::npos ? a : b).c_str());
    if (t >= from && t < to && line.find("+++") == std::string::npos &&
        line.find("---") == std::string::npos)
      ++n;
  }
  return n;
}

long SchedNs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long ns = -1;
  in >> ns;
  return ns;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: cts_bench CTS-PATH [--release RELEASE-CTS-PATH] [--runs N] [--quick] [--only 1-11]\n");
    return 2;
  }
  const fs::path cts_path = fs::absolute(argv[1]);
  int runs = 5;
  bool quick = false;
  int only = 0;  // one figure group alone (1-11), 0 = all
  // The builds whose display over telnet is measured: this one, and the
  // sysop's Release build when given.
  std::vector<std::pair<std::string, fs::path>> builds = {{"RelWithDebInfo", cts_path}};
  for (int i = 2; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--release" && i + 1 < argc) builds.emplace_back("Release", fs::absolute(argv[++i]));
    if (std::string_view(argv[i]) == "--only" && i + 1 < argc) only = std::atoi(argv[++i]);
    if (std::string_view(argv[i]) == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    if (std::string_view(argv[i]) == "--quick") quick = true;
  }
  signal(SIGPIPE, SIG_IGN);
  const bool strace = HaveStrace();

  // A new game, made once by CTS RESET, copied for every run.
  const fs::path tmpl = MakeTemp("template");
  {
    Pty sysop;
    int in[2];
    if (pipe(in) != 0) return 1;
    const std::string enters(40, '\r');
    if (write(in[1], enters.data(), enters.size()) < 0) return 1;
    close(in[1]);
    Child c = Spawn({cts_path.string(), "RESET"}, tmpl, {}, in[0], sysop.slave);
    close(in[0]);
    std::string sink;
    while (!Reap(c, false)) {
      ReadSome(sysop.master, &sink);
      usleep(2000);
    }
    WriteFile(tmpl / "DOORFILE.QH", "Bench Caller\r\n1\r\n1\r\n25\r\n2400\r\n1\r\n60\r\n");
  }
  const fs::path dir = MakeTemp("visit");
  std::printf("CTS %s, %d runs per figure%s\n\n", cts_path.c_str(), runs, strace ? "" : " (no strace: no system-call counts)");
  std::fflush(stdout);

  // 1. Start-up, memory and the CPU of a default visit of five turns.
  if ((only == 0 || only == 1)) {
    Stats startup, cat_files, rss, cpu, cat_cpu, bytes;
    for (int i = 0; i < runs; ++i) {
      CopyDir(tmpl, dir);
      VisitPlan plan;
      VisitResult r = PlayVisit({cts_path.string()}, dir, plan);
      if (r.menus < 2)
        std::fprintf(stderr, "visit %d: only %d menus reached (exit %d, %.1f s)\n", i, r.menus,
                     r.child.status.value_or(-1), r.child.ended - r.child.started);
      startup.Add(r.first_question);
      rss.Add(static_cast<double>(r.child.usage.ru_maxrss) / 1024.0);
      cpu.Add(CpuS(r.child.usage));
      bytes.Add(static_cast<double>(r.caller_bytes));
      cat_files.Add(CatToNull({"EMPIRES.CT", "GAMEDATA.CT", "PIRATES.CT", "CTSETUP.DAT", "DOORFILE.QH"}, tmpl));
    }
    Report("start-up to the first question", startup, "cat files", &cat_files, 1e3, "ms", "<= 2x");
    Report("peak RSS over a visit", rss, "", nullptr, 1, "MiB", "<= 8 MiB");
    Report("bytes sent to the caller in a 5-turn default visit", bytes, "", nullptr, 1, "bytes", "-");
    // The reference: cat of the same number of bytes into a pty.
    std::string same(static_cast<size_t>(bytes.Median()), 'x');
    for (size_t k = 0; k < same.size(); k += 61) same[k] = '\n';
    const fs::path sent = dir / "SENT.BIN";
    WriteFile(sent, same);
    for (int i = 0; i < runs; ++i) {
      double c = 0;
      CatIntoPty(sent, &c);
      cat_cpu.Add(c);
    }
    Report("CPU of a whole 5-turn default visit", cpu, "cat", &cat_cpu, 1e3, "ms", "<= 15x");
  }

  // 2. System calls per byte sent to the caller.
  if ((only == 0 || only == 2) && strace) {
    Stats per_byte;
    for (int i = 0; i < std::min(runs, 3); ++i) {
      CopyDir(tmpl, dir);
      const fs::path summary = dir / "STRACE.SUM";
      VisitResult r = PlayVisit({"strace", "-f", "-c", "-o", summary.string(), cts_path.string()}, dir, {});
      const long calls = StraceTotal(summary);
      if (calls > 0 && r.caller_bytes > 0) per_byte.Add(static_cast<double>(calls) / static_cast<double>(r.caller_bytes));
    }
    Report("system calls per byte sent to the caller (default visit)", per_byte, "", nullptr, 1, "calls/byte", "<= 0.05");
  }

  // 3. A 1 MiB display file, with the sysop's screen on a terminal.
  if ((only == 0 || only == 3)) {
    Stats rate, cat_rate, sysop_bytes;
    const std::string screen = DisplayFile(1 << 20);
    for (int i = 0; i < runs; ++i) {
      CopyDir(tmpl, dir);
      VisitResult r;
      if (const double b = DisplayRate(cts_path, dir, screen, false, &r); b > 0) rate.Add(b);
      sysop_bytes.Add(static_cast<double>(r.sysop_bytes));
      WriteFile(dir / "SCREEN.ANS", screen);
      const double t = CatIntoPty(dir / "SCREEN.ANS", nullptr);
      cat_rate.Add(static_cast<double>(screen.size()) / t);
    }
    Report("1 MiB display file into a pty, sysop's screen on a pty", rate, "cat", &cat_rate, 1e-6, "MB/s",
           ">= 20 MB/s, <= 10x cat");
    std::printf("    (ratio of the rates; cat / game = %.1fx)\n", cat_rate.Median() / rate.Median());
    Report("bytes to the sysop's terminal in that visit", sysop_bytes, "", nullptr, 1e-6, "MB", "-");

    // The same file to a caller on a telnet socket, against cat into the
    // same kind of socket, for each build measured.
    for (const auto& [build, program] : builds) {
      Stats net, cat_net;
      for (int i = 0; i < runs; ++i) {
        CopyDir(tmpl, dir);
        if (const double b = DisplayRate(program, dir, screen, true, nullptr); b > 0) net.Add(b);
        WriteFile(dir / "SCREEN.ANS", screen);
        cat_net.Add(static_cast<double>(screen.size()) / CatIntoSocket(dir / "SCREEN.ANS"));
      }
      Report("1 MiB display file over telnet (" + build + " build), sysop's screen on a pty", net, "cat", &cat_net,
             1e-6, "MB/s", "<= 10x cat");
      std::printf("    (ratio of the rates; cat / game = %.1fx)\n", cat_net.Median() / net.Median());
    }
  }

  // 4. Settling and saving with many due investments.
  if ((only == 0 || only == 4)) {
    const std::vector<size_t> sizes = quick ? std::vector<size_t>{10000, 100000}
                                            : std::vector<size_t>{10000, 100000, 200000};
    std::vector<double> medians, settle_medians;
    for (size_t n : sizes) {
      Stats t, cat, cat_read, settle;
      for (int i = 0; i < runs; ++i) {
        double c = 0, cr = 0, st = 0;
        t.Add(SettleAndSave(tmpl, n, &c, &st, &cr));
        cat.Add(c);
        cat_read.Add(cr);
        settle.Add(st);
      }
      medians.push_back(t.Median());
      settle_medians.push_back(settle.Median());
      Report("save with " + std::to_string(n) + " due investments settled", t, "cat, fsync", &cat, 1e3, "ms",
             n == 100000 ? "<= 3x" : "-");
      std::printf("    (cat writing the files the save leaves into one, synced: INVEST.CT, EMPIRES.CT, REPORTS.CT;\n"
                  "     cat reading INVEST.CT and EMPIRES.CT alone: %.3g ms, %.1fx)\n",
                  cat_read.Median() * 1e3, t.Median() / cat_read.Median());
      Report("  settling them first (paybacks, one report each)", settle, "", nullptr, 1e3, "ms", "-");
    }
    const double exponent = std::log(medians.back() / medians.front()) /
                            std::log(static_cast<double>(sizes.back()) / static_cast<double>(sizes.front()));
    const double settle_exponent = std::log(settle_medians.back() / settle_medians.front()) /
                                   std::log(static_cast<double>(sizes.back()) / static_cast<double>(sizes.front()));
    std::printf("    growth exponent of the save from %zu to %zu: %.2f (target <= 1.1)\n", sizes.front(), sizes.back(),
                exponent);
    std::printf("    growth exponent of the settling from %zu to %zu: %.2f (target <= 1.05)\n\n", sizes.front(),
                sizes.back(), settle_exponent);
  }

  // 5. ShowReports over 10^5 records of others.
  if ((only == 0 || only == 5)) {
    Stats t, cat;
    for (int i = 0; i < runs; ++i) {
      double c = 0;
      t.Add(ScanReports(tmpl, 100000, &c));
      cat.Add(c);
    }
    Report("ShowReports scanning 100000 records of others", t, "cat file", &cat, 1e3, "ms", "<= 3x");
  }

  // 8. The day's maintenance with many pending records.
  if ((only == 0 || only == 8)) {
    const std::vector<size_t> sizes = quick ? std::vector<size_t>{10000, 100000}
                                            : std::vector<size_t>{10000, 100000, 200000};
    std::vector<double> medians;
    for (size_t n : sizes) {
      Stats t, cat;
      for (int i = 0; i < runs; ++i) {
        double c = 0;
        t.Add(Maintenance(tmpl, n, &c));
        cat.Add(c);
      }
      medians.push_back(t.Median());
      Report("daily maintenance and its save, " + std::to_string(n) + " reports and investments", t, "cat files",
             &cat, 1e3, "ms", n == 100000 ? "<= 3x" : "-");
    }
    const double exponent = std::log(medians.back() / medians.front()) /
                            std::log(static_cast<double>(sizes.back()) / static_cast<double>(sizes.front()));
    std::printf("    growth exponent from %zu to %zu: %.2f (target <= 1.05)\n\n", sizes.front(), sizes.back(),
                exponent);
  }

  // 9. The message screen and the trade-deal list with many records waiting.
  if ((only == 0 || only == 9)) {
    for (bool deals : {false, true}) {
      Stats t, first, cat;
      for (int i = 0; i < runs; ++i) {
        double c = 0, f = 0;
        t.Add(WaitingForTheCaller(tmpl, 10000, deals, &f, &c));
        first.Add(f);
        cat.Add(c);
      }
      Report(deals ? "the trade-deal list, 10000 deals for the caller: loaded, the first one asking"
                   : "the message screen, 10000 messages for the caller: loaded, the first one asking",
             first, "cat file", &cat, 1e3, "ms", "<= 3x");
      Report("  ... and all of them shown, each left for later", t, "cat file", &cat, 1e3, "ms", "-");
    }
  }

  // 11. The first visit of a day with 10^5 reports waiting for another empire.
  if ((only == 0 || only == 11)) {
    Stats extra, cat;
    for (int i = 0; i < runs; ++i) {
      CopyDir(tmpl, dir);
      PlayVisit({cts_path.string()}, dir, {});  // founds the caller's empire
      {
        InProcess p(dir, false);
        cts::EmpireRecord& other = p.game.rec.Empire('Y');
        other = p.game.rec.Empire('A');
        other.EmpireId = p.game.rec.Empire('A').EmpireId + 1000;
        other.EmpireName = "Otherland";
        other.PlayerName = "Other Player";
        p.game.rec.Data.LastMaintenanceDay = 0;  // a day ago and more
        cts::SaveGameFiles(p.game);
        const int32_t id = other.EmpireId;
        WriteBytes(dir / "REPORTS.CT", cts::EncodeRecords(PaybackReports(100000, [id](size_t) { return id; },
                                                                         p.game.rec.Empire('A').LastPlayDay)));
      }
      // The maintenance runs between its notice and the next byte after it.
      double notice = -1, next = -1;
      size_t notice_end = 0;
      VisitPlan plan;
      plan.watch = [&](Caller& c, double now) {
        if (notice < 0) {
          const size_t at = c.Raw().find("Running Daily Maintainance");
          if (at != std::string::npos) {
            notice = now;
            notice_end = c.Raw().find('\n', at);
          }
        }
        if (notice >= 0 && next < 0 && notice_end != std::string::npos && c.Raw().size() > notice_end + 1) next = now;
        return true;
      };
      PlayVisit({cts_path.string()}, dir, plan);
      if (notice >= 0 && next > notice) extra.Add(next - notice);
      else std::fprintf(stderr, "bench: no daily maintenance seen in the first visit of the day\n");
      cat.Add(CatToNull({"REPORTS.CT"}, dir));
    }
    Report("first visit of a day, 100000 reports waiting for another empire: its maintenance", extra,
           "cat file", &cat, 1e3, "ms", "<= 3x");
  }

  // 10. A mail run taking in 50 packet files.
  if ((only == 0 || only == 10)) {
    Stats t, cat;
    for (int i = 0; i < runs; ++i) {
      double c = 0;
      t.Add(MailRun(tmpl, 50, &c));
      cat.Add(c);
    }
    Report("mail run of kingdom 1 of 50 taking in 50 packet files (a recon and ten messages each)", t,
           "cat files", &cat, 1e3, "ms", "<= 10x");
  }

  // 6. Idle at a menu (no special effects: a plain key wait).
  if ((only == 0 || only == 6)) {
    Stats calls, core;
    const double window = quick ? 2.0 : 4.0;
    for (int i = 0; i < std::min(runs, 3); ++i) {
      CopyDir(tmpl, dir);
      const fs::path trace = dir / "STRACE.LOG";
      double from = 0, to = 0;
      long ns0 = -1, ns1 = -1;
      double t0 = 0, t1 = 0;
      std::vector<std::string> cmd = {cts_path.string()};
      if (strace) cmd = {"strace", "-f", "-ttt", "-o", trace.string(), cts_path.string()};
      // The CPU of the game itself: its schedstat, read by pid below.
      Pty caller_line, sysop;
      Child game = Spawn(cmd, dir, {"CTS_COM1=" + caller_line.name}, sysop.slave, sysop.slave);
      close(sysop.slave);
      sysop.slave = -1;
      Caller caller(caller_line.master);
      bool answered_ansi = false, answered_fx = false, answered_name = false, answered_empire = false,
           answered_ins = false;
      pid_t target = -1;
      while (!Reap(game, false) && NowS() - game.started < 60) {
        pollfd f[2] = {{caller_line.master, POLLIN, 0}, {sysop.master, POLLIN, 0}};
        poll(f, 2, 20);
        std::string s;
        for (int k = 0; k < 4 && ReadSome(sysop.master, &s) > 0; ++k) s.clear();
        caller.Pump();
        const std::string& text = caller.Text();
        auto once = [&](bool& done, const char* prompt, const char* keys) {
          if (!done && text.find(prompt) != std::string::npos) {
            caller.Type(keys);
            done = true;
          }
        };
        once(answered_ansi, "Do you want ANSI Graphics? ", "\r");
        once(answered_fx, "Do you want Special Effects? ", "n");
        once(answered_name, "Name your Dominion", "Benchland\r");
        once(answered_empire, "Name Your Empire", "\r");
        once(answered_ins, "Would you like Instructions? ", "\r");
        if (text.find("Enter Choice [") != std::string::npos) {
          if (target < 0) {
            // The game itself (under strace: its only child).
            target = game.pid;
            if (strace) {
              std::ifstream kids("/proc/" + std::to_string(game.pid) + "/task/" + std::to_string(game.pid) +
                                 "/children");
              kids >> target;
            }
          }
          const double now = NowS();
          if (t0 == 0) {
            t0 = now + 1.0;
          } else if (ns0 < 0 && now >= t0) {
            t0 = now;
            ns0 = SchedNs(target);
            from = WallS();
          } else if (ns0 >= 0 && now - t0 >= window) {
            t1 = now;
            ns1 = SchedNs(target);
            to = WallS();
            break;
          }
        }
      }
      Stop(game);
      if (ns0 >= 0 && ns1 >= 0) core.Add(static_cast<double>(ns1 - ns0) * 1e-9 / (t1 - t0));
      if (strace && to > from) calls.Add(static_cast<double>(CallsBetween(trace, from, to)) / (to - from));
    }
    if (strace) Report("idle at a menu: system calls per second", calls, "", nullptr, 1, "calls/s", "<= 20");
    Report("idle at a menu: share of a core", core, "", nullptr, 100, "%", "0.0 %");
  }

  // 7. Enter at an animated pause, on a line that carries 240 bytes a second.
  if ((only == 0 || only == 7)) {
    Stats to_screen, to_prompt;
    for (int i = 0; i < std::min(runs, 3); ++i) {
      CopyDir(tmpl, dir);
      VisitPlan plan;
      plan.read_max = 24;
      plan.read_every = 0.1;
      plan.limit = 240;
      double paused_at = -1, enter_at = -1, screen_at = -1, prompt_at = -1;
      size_t enter_raw = 0, enter_text = 0;
      // The pause is answered here, a second after it showed, not by the table.
      plan.watch = [&](Caller& c, double now) {
        if (paused_at < 0) {
          const size_t at = c.Text().find("Paused", c.scan);
          if (at != std::string::npos && c.Text().find("Enter Choice [") != std::string::npos) {
            paused_at = now;
            c.scan = at + 6;  // the table leaves this one alone
          }
          return true;
        }
        if (enter_at < 0) {
          if (now - paused_at < 1.0) return true;
          c.Type("\r");
          enter_at = now;
          enter_raw = c.Raw().size();
          enter_text = c.Text().size();
          return true;
        }
        if (screen_at < 0 && c.Raw().find("\x1b[K\r\n", enter_raw) != std::string::npos) screen_at = now;
        if (prompt_at < 0 && c.Text().find("Change Production? ", enter_text) != std::string::npos) {
          prompt_at = now;
          return false;
        }
        return true;
      };
      PlayVisit({cts_path.string()}, dir, plan);
      if (screen_at > 0) to_screen.Add(screen_at - enter_at);
      if (prompt_at > 0) to_prompt.Add(prompt_at - enter_at);
    }
    Report("Enter at an animated pause to the next screen, 240 bytes/s", to_screen, "", nullptr, 1, "s", "<= 1 s");
    Report("  ... and to the next prompt (353 bytes later)", to_prompt, "", nullptr, 1, "s", "-");
  }

  fs::remove_all(dir);
  fs::remove_all(tmpl);
  return 0;
}
