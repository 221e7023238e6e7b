/*
 * Starts the built programs as child processes and plays the people around them: the sysop on a
 * pipe, the caller on a pseudo-terminal. A ProgramRun describes one start; Running turns it into a
 * process on construction, sends its output to files in a directory of its own and reaps it
 * through Alive, on which Wait and Signal rest. The CallerModem has to exist before its call is
 * described, because the slave's device name goes into the program's environment. AnswerPrompts
 * joins the two: it drains the modem, searches the received text for prompts and types the answers
 * that a PlainTurn supplies.
 */
#include "tests/e2e/program_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <glob.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "game/records/codec.h"

extern char** environ;

namespace cts::e2e {

namespace {

// The sanitizer's options for a program a test runs: its leak reports are
// about the program, not the test.
constexpr std::string_view kProgramAsanOptions = "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0";

using Clock = std::chrono::steady_clock;

// A new directory of a name nobody else has (kept until the run removes it).
fs::path MakeUniqueDir(std::string_view tag) {
  std::string pattern =
      (fs::temp_directory_path() / ("cts_e2e_" + std::string(tag) + "_XXXXXX")).string();
  // mkdtemp overwrites the six X's in place, so pattern holds the real name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  return pattern;
}

}  // namespace


fs::path ProgramPath(std::string_view name) { return fs::path(CTS_PROGRAM_DIR) / std::string(name); }

void WriteDoorFile(const fs::path& dir, std::string_view caller, int graphics, int baud, int port,
                   int minutes) {
  // With the default arguments the lines after the name are 0, 0, 25, 2400, 1 and 60.
  WriteText(dir / "DOORFILE.QH", std::string(caller) + "\r\n" + std::to_string(graphics) + "\r\n" +
                                     std::to_string(graphics) + "\r\n25\r\n" + std::to_string(baud) +
                                     "\r\n" + std::to_string(port) + "\r\n" + std::to_string(minutes) +
                                     "\r\n");
}

EmpireTable ReadEmpires(const fs::path& dir) {
  EmpireTable table;
  // A table that does not decode marks the test as failed but does not stop it; the caller still
  // gets a table back.
  EXPECT_TRUE(DecodeEmpireTable(ReadBytes(dir / "EMPIRES.CT"), table)) << dir;
  return table;
}

void WriteEmpires(const fs::path& dir, const EmpireTable& table) {
  WriteBytes(dir / "EMPIRES.CT", EncodeEmpireTable(table));
}

// --- the caller's modem ---

CallerModem::CallerModem() {
  // O_CLOEXEC keeps the master out of the programs started later. A copy held there would keep the
  // line up after HangUp.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
    throw std::runtime_error("no pseudo-terminal");
  char name[128] = {};
  if (ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("no pseudo-terminal name");
  slave_name_ = name;
  slave_keep_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
}

CallerModem::~CallerModem() {
  HangUp();
  if (slave_keep_ >= 0) close(slave_keep_);
}

void CallerModem::Type(std::string_view bytes) {
  if (master_ < 0) return;
  size_t done = 0;
  // A write may take only part of the bytes, so the rest is offered again; on an error what is
  // left is dropped.
  while (done < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void CallerModem::ReadSome(int wait_ms) {
  if (master_ < 0) return;
  pollfd p{master_, POLLIN, 0};
  // Input is looked at before the hang-up, so bytes still waiting on a line that has gone down are
  // collected first.
  if (poll(&p, 1, wait_ms) > 0 && (p.revents & POLLIN)) {
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) received_.append(buf, static_cast<size_t>(n));
  } else if (p.revents & (POLLHUP | POLLERR)) {
    // poll returns at once on a line that is down; without this sleep Drain would spin until its
    // time was up.
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
  }
}

bool CallerEnd::WaitFor(std::string_view text, Seconds limit) {
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(limit);
  while (true) {
    // The search covers everything received since the start, so a text that came earlier counts,
    // and it is made before the clock is looked at, so such a text is found even with a limit of
    // zero.
    if (Received().find(text) != std::string::npos) return true;
    if (Clock::now() >= end) return false;
    Drain(Seconds(0.02));
  }
}

void CallerModem::Drain(Seconds how_long) {
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(how_long);
  while (Clock::now() < end) ReadSome(20);
}

// Both descriptors are left at -1, so a second call, such as the destructor's after a test has
// hung up, closes nothing twice.
void CallerModem::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  // Our own hold on the slave side goes too, so nothing keeps the line up.
  if (slave_keep_ >= 0) close(slave_keep_);
  slave_keep_ = -1;
}

// --- running a program ---

Running::Running(const ProgramRun& run) {
  // Output goes to files, not pipes: a program that prints a lot cannot block on a test that is
  // not reading, and the text can still be read after it has ended.
  out_dir_ = MakeUniqueDir("output");
  out_file_ = out_dir_ / "stdout";
  err_file_ = out_dir_ / "stderr";
  const std::string program = ProgramPath(run.program).string();

  // The argument and environment arrays are built before the fork, because other threads of the
  // test may be running and the child should not need the heap. The pointers lead into the
  // strings, so each list of strings must be complete before its pointers are taken.
  std::vector<std::string> argv_s{run.program};
  argv_s.insert(argv_s.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The test's environment, each name of run.env set as it says.
  std::vector<std::string> env_s = run.env;
  const auto named = [&env_s](std::string_view entry) {
    // The name is compared with its equals sign: "TERM=xterm" gives "TERM=", which does not match
    // an entry for TERMINFO.
    const std::string_view name = entry.substr(0, entry.find('=') + 1);
    return std::any_of(env_s.begin(), env_s.end(), [name](const std::string& e) { return e.starts_with(name); });
  };
  // This comes before the test's environment is copied, so the default wins over the test's own
  // ASAN_OPTIONS, but not over one in run.env.
  if (!named("ASAN_OPTIONS=")) env_s.emplace_back(kProgramAsanOptions);
  for (char** e = environ; *e; ++e)
    if (!named(*e)) env_s.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  int keys[2];
  // Without O_CLOEXEC a program started meanwhile could inherit the write end, and this one would
  // never see the end of its input. The copies dup2 makes in the child do not carry the flag and
  // survive execve.
  if (pipe2(keys, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const std::string dir = run.dir.string();
  const std::string out = out_file_.string(), err = err_file_.string();
  const std::string terminal = run.terminal;

  pid_ = fork();
  if (pid_ == 0) {
    // Codes 121 to 124 and 127 tell which step of the start failed; Wait returns them like the
    // program's own. _exit leaves the test's exit handlers and buffered output alone.
    if (chdir(dir.c_str()) != 0) _exit(121);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (o < 0 || e < 0) _exit(122);
    if (run.closed_standard_streams) {
      close(0);
      close(1);
      close(2);
    } else {
      dup2(keys[0], 0);
      dup2(o, 1);
      dup2(e, 2);
    }
    if (run.unprivileged && getuid() == 0) {
      constexpr uid_t kNobody = 65534;
      // The order matters: once the user id is given up, the process may no longer change its
      // groups. The output files are already open, so they stay writable.
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(123);
    }
    setsid();  // no controlling terminal: the caller's line must not become one
    if (!terminal.empty()) {
      // ... unless the program is to have one: opened first, it becomes it.
      const int t = open(terminal.c_str(), O_RDWR);
      if (t < 0) _exit(124);
      dup2(t, 0);
      dup2(t, 1);
      // With the standard streams closed the terminal may itself open as 0, and closing it would
      // take away the program's input.
      if (t > 1) close(t);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(keys[0]);
  // The sysop's keys, then the end of the keyboard's input.
  size_t done = 0;
  while (done < run.sysop_keys.size()) {
    ssize_t n = write(keys[1], run.sysop_keys.data() + done, run.sysop_keys.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (run.keyboard_stays_open) {
    keyboard_ = keys[1];
  } else {
    close(keys[1]);
  }
}

Running::~Running() {
  // A limit of zero kills a program that still runs and reaps it, before its output directory is
  // removed.
  if (!code_ && pid_ > 0) Wait(Seconds(0));
  if (keyboard_ >= 0) close(keyboard_);
  std::error_code ec;
  fs::remove_all(out_dir_, ec);
}

bool Running::Alive() {
  if (code_ || pid_ <= 0) return false;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    // A program ended by a signal reports 128 plus its number, so SIGKILL (9) gives 137.
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

std::optional<int> Running::Wait(Seconds limit) {
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(limit);
  while (Alive()) {
    if (Clock::now() >= end) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
      code_.reset();
      // With no pid and no code, Alive is false from now on and a later Wait returns nothing
      // again, without touching a process id that may have been reused.
      pid_ = -1;
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return code_;
}

void Running::Signal(int sig) {
  // Alive reaps a program that has ended, so the signal cannot reach another process that has
  // since got its id.
  if (Alive()) kill(pid_, sig);
}

std::string Running::Screen() const { return ReadText(out_file_); }
std::string Running::Errors() const { return ReadText(err_file_); }

int RunToEnd(const ProgramRun& run, std::string* screen, Seconds limit) {
  Running r(run);
  std::optional<int> code = r.Wait(limit);
  if (screen) *screen = r.Screen();
  // Exit codes are never negative, so -1 cannot be mistaken for one.
  return code.value_or(-1);
}

size_t AnswerPrompts(Running& program, CallerEnd& modem, std::span<const Answer> answers,
                     std::span<const std::string_view> menu_keys, Seconds limit) {
  size_t script_done = 0;
  return AnswerPrompts(program, modem, answers, menu_keys, limit, {}, &script_done);
}

size_t AnswerPrompts(Running& program, CallerEnd& modem, std::span<const Answer> answers,
                     std::span<const std::string_view> menu_keys, Seconds limit,
                     std::span<const Answer> script, size_t* script_done) {
  // Everything before pos has been dealt with; searches start there, so no prompt is answered
  // twice.
  size_t pos = 0;
  size_t menus = 0;
  size_t step = 0;
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (program.Alive() && std::chrono::steady_clock::now() < give_up) {
    modem.Drain(Seconds(0.05));
    const std::string& got = modem.Received();
    size_t best = std::string::npos;
    const Answer* answer = nullptr;
    bool scripted = false;
    if (step < script.size()) {
      best = got.find(script[step].prompt, pos);
      if (best != std::string::npos) {
        answer = &script[step];
        scripted = true;
      }
    }
    for (const Answer& a : answers) {
      const size_t at = got.find(a.prompt, pos);
      // The comparison is strict: at the same place a script step beats the answers, and an
      // earlier answer beats a later one. With the step's prompt at 120 and an answer's at 80, the
      // answer goes first and the step waits for a later pass.
      if (at != std::string::npos && (best == std::string::npos || at < best)) {
        best = at;
        answer = &a;
        scripted = false;
      }
    }
    if (answer == nullptr) continue;
    // Only the answered prompt is passed over, not all that has arrived, so a prompt received in
    // the same batch is found on the next pass.
    pos = best + answer->prompt.size();
    if (scripted) {
      ++step;
      modem.Type(answer->keys);
    } else if (answer->prompt == "Enter Choice [") {
      // Prompts are counted even when no key is left for them. One answered by a script step does
      // not come here: it is not counted and uses up no menu key.
      if (menus < menu_keys.size()) modem.Type(menu_keys[menus]);
      ++menus;
    } else {
      modem.Type(answer->keys);
    }
  }
  *script_done = step;
  return menus;
}

std::string FaketimeLibrary() {
  glob_t found{};
  std::string path;
  // The wildcard stands for the directory of the machine's architecture; the first match is taken.
  if (glob("/usr/lib/*/faketime/libfaketime.so.1", 0, nullptr, &found) == 0 && found.gl_pathc > 0)
    path = found.gl_pathv[0];
  globfree(&found);
  if (path.empty() && fs::exists("/usr/lib/faketime/libfaketime.so.1"))
    path = "/usr/lib/faketime/libfaketime.so.1";
  return path;
}

// These entries go into run.env, where they win over the test's environment. As that also
// displaces the default ASAN_OPTIONS, its text is repeated here with the extra option added.
void RunDaysLater(ProgramRun& run, int days_later) {
  // The clock library goes first. A sanitized program would want its
  // runtime in front of it, but clang's runtime reads the clock at start-up
  // before the clock library is ready and waits for ever: the runtime's
  // check of the order is turned off instead (for GCC's runtime as well).
  run.env.push_back(std::string(kProgramAsanOptions) + ":verify_asan_link_order=0");
  run.env.push_back("LD_PRELOAD=" + FaketimeLibrary());
  run.env.push_back("FAKETIME=+" + std::to_string(days_later) + "d");
  // Only the date moves; the monotonic clock stays real, so waits measured on it are not
  // disturbed.
  run.env.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
}

ProgramRun DefaultReset(const fs::path& dir) { return {"CTS", {"RESET"}, dir, std::string(40, '\r')}; }

void CopyShippedFiles(const fs::path& dir, std::initializer_list<const char*> names) {
  // copy_file throws when the target already exists, so each file can be copied into a directory
  // only once.
  for (const char* name : names) fs::copy_file(fs::path(CTS_SOURCE_DIR) / "data" / name, dir / name);
}

ProgramRun ModemCall(const fs::path& dir, const CallerModem& modem, int days_later) {
  // The device name is good only while the modem holds its master side, so the modem must outlive
  // the program.
  ProgramRun run{"CTS", {}, dir, "", {"CTS_COM1=" + modem.DeviceName()}};
  if (days_later > 0) RunDaysLater(run, days_later);
  return run;
}

PlainTurn::PlainTurn(std::string_view caller, std::string_view empire, TurnChoices choices)
    : name_prompt_("Name your Dominion, " + std::string(caller) + ": "),
      empire_keys_(std::string(empire) + "\r"),
      confirm_prompt_("Name Your Empire " + std::string(empire) + "? (Y/n) ") {
  // The answers are views into the three member strings, which is why a PlainTurn cannot be
  // copied. "ontinue? " fits either case of its first letter and is also part of "Do you wish to
  // continue? (Y/n) ", but the longer prompt starts 16 characters earlier, so it wins and is
  // passed over whole.
  answers_ = {
      {"Do you want ANSI Graphics? (Y/n) ", "n"},
      {"Do you want Special Effects? (Y/n) ", "n"},
      {name_prompt_, empire_keys_},
      {confirm_prompt_, "y"},
      {"Would you like Instructions? (y/N) ", choices.instructions},
      {"-=<Paused>=-", " "},
      {"Your choice? ", "0"},  // the treaty menu
      {"Change Production? (y/N) ", "\r"},
      {"Do you wish to visit the Bank? (y/N) ", "\r"},
      {"How much will you give? ", "\r"},
      {"Would you like to reconsider? (Y/n) ", "n"},
      {"ontinue? ", "C"},
      {"[D,W,I,L,Q] ", "Q"},
      {"Your Choice? ", "0"},
      {"Choice> ", choices.attack},  // the attack menu
      {"Do you wish to do any trading? (y/N) ", "\r"},
      {"Do you wish to send a message? (y/N) ", "\r"},
      {"Do you wish to continue? (Y/n) ", "n"},
      {"Enter Choice [", ""},  // answered from the menu keys
  };
  // These views are not copied as text: what they point to must outlive the PlainTurn.
  answers_.insert(answers_.end(), choices.more.begin(), choices.more.end());
}

}  // namespace cts::e2e
