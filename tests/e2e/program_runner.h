// Runs the built programs the way a BBS does: in a game directory of their
// own, with the caller on one end of a pseudo-terminal pair (the test holds
// the other end), the sysop's keys from a pipe and the sysop's screen
// collected from standard output. Every wait has a time limit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/records/records.h"
#include "tests/support/files.h"
#include "tests/support/scratch_dir.h"

namespace cts::e2e {

namespace fs = std::filesystem;

using Seconds = std::chrono::duration<double>;

// A fresh directory under /tmp, removed again.
class TempDir : public test::ScratchDir {
 public:
  explicit TempDir(std::string_view tag) : ScratchDir("cts_e2e_" + std::string(tag)) {}
};

using test::ReadBytes;
using test::ReadText;
using test::WriteBytes;
using test::WriteText;

// The caller's end of the line, whatever it is: what the caller types, and
// everything the caller's terminal has received.
class CallerEnd {
 public:
  virtual ~CallerEnd() = default;
  virtual void Type(std::string_view bytes) = 0;
  // Collects for a while (used to see that nothing more comes).
  virtual void Drain(Seconds how_long) = 0;
  virtual const std::string& Received() const = 0;
  // Collects what the program sent until `text` has arrived (true) or the
  // time is up (false). Everything received stays in Received().
  bool WaitFor(std::string_view text, Seconds limit = Seconds(10));
};

// The caller's modem: the master side of a pseudo-terminal pair. The slave
// side is what the program opens as its COM port.
class CallerModem final : public CallerEnd {
 public:
  CallerModem();
  ~CallerModem() override;
  CallerModem(const CallerModem&) = delete;
  CallerModem& operator=(const CallerModem&) = delete;

  const std::string& DeviceName() const { return slave_name_; }
  void Type(std::string_view bytes) override;
  void Drain(Seconds how_long) override;
  const std::string& Received() const override { return received_; }
  // The caller hangs up: the master side is closed.
  void HangUp();

 private:
  void ReadSome(int wait_ms);

  int master_ = -1;
  int slave_keep_ = -1;  // keeps the pair alive until the program opens it
  std::string slave_name_;
  std::string received_;
};

struct ProgramRun {
  std::string program;  // CTS, QHLOCK, ...
  std::vector<std::string> args;
  fs::path dir;                      // the game directory
  std::string sysop_keys;            // piped to standard input, then end of input
  std::vector<std::string> env;      // NAME=value, added to the environment
  // A terminal device to be the program's own: its standard input and output
  // and its controlling terminal (the sysop's keys then go nowhere).
  std::string terminal;
  // Runs the program as the unprivileged user "nobody" when the test runs as
  // root, so that file permissions hold for it.
  bool unprivileged = false;
  // Starts the program with standard input, output and error closed.
  bool closed_standard_streams = false;
  // The sysop's keyboard stays open after the keys (no end of input) until
  // the program has ended.
  bool keyboard_stays_open = false;
};

// A started program.
class Running {
 public:
  explicit Running(const ProgramRun& run);
  ~Running();
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  // The exit code once the program has ended within the limit; nothing if it
  // is still running (it is then killed, so the test goes on).
  std::optional<int> Wait(Seconds limit = Seconds(20));
  // The sysop's screen as the program left it on standard output.
  std::string Screen() const;
  std::string Errors() const;
  bool Alive();
  // Sends the program a signal (as a BBS or the system does to stop it).
  void Signal(int sig);
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int keyboard_ = -1;  // the write end of the sysop's keys, while it stays open
  std::optional<int> code_;
  fs::path out_dir_, out_file_, err_file_;
};

// Runs a program to its end; returns the exit code (-1 when it had to be
// killed) and puts its screen into *screen.
int RunToEnd(const ProgramRun& run, std::string* screen = nullptr, Seconds limit = Seconds(20));

// One prompt a caller answers, and the keys typed when it arrives.
struct Answer {
  std::string_view prompt;
  std::string_view keys;
};

// Plays the caller's side until the program ends or the limit: each time one
// of the prompts has arrived (the earliest first), its keys are typed. At the
// main menu's prompt "Enter Choice [" the next of menu_keys is typed instead
// (nothing once they are used up). Returns how many main-menu prompts came.
size_t AnswerPrompts(Running& program, CallerEnd& modem, std::span<const Answer> answers,
                     std::span<const std::string_view> menu_keys, Seconds limit);
// The same, and the steps of a script besides, answered strictly in their
// order (the same prompt may want other keys each time it comes): the next
// step is answered when its prompt has arrived and none of the others came
// before it. *script_done: how many steps were answered.
size_t AnswerPrompts(Running& program, CallerEnd& modem, std::span<const Answer> answers,
                     std::span<const std::string_view> menu_keys, Seconds limit,
                     std::span<const Answer> script, size_t* script_done);

// Where a visit's turn is not quite the plain one.
struct TurnChoices {
  std::string_view instructions = "\r";  // to "Would you like Instructions?"
  std::string_view attack = "Q";         // at the attack menu: no attack
  std::vector<Answer> more = {};         // prompts of this visit only (an attack's)
};

// What a plain-text caller answers who founds `empire` (or plays it again:
// the founding prompts then never come) and plays one turn without special
// effects, instructions or an attack, unless `choices` say otherwise (the
// caller's name as the game writes it, upper-cased).
class PlainTurn {
 public:
  PlainTurn(std::string_view caller, std::string_view empire, TurnChoices choices = {});
  PlainTurn(const PlainTurn&) = delete;
  PlainTurn& operator=(const PlainTurn&) = delete;
  std::span<const Answer> Answers() const { return answers_; }

 private:
  std::string name_prompt_, empire_keys_, confirm_prompt_;
  std::vector<Answer> answers_;
};

// The program's path in the build.
fs::path ProgramPath(std::string_view name);

// DOORFILE.QH in the game directory for a caller: the name, the graphics
// mode (on two lines), 25 screen lines, the rate, the COM port and the
// minutes left.
void WriteDoorFile(const fs::path& dir, std::string_view caller, int graphics = 0, int baud = 2400,
                   int port = 1, int minutes = 60);

// EMPIRES.CT of the game directory (the test fails when it does not load).
EmpireTable ReadEmpires(const fs::path& dir);
void WriteEmpires(const fs::path& dir, const EmpireTable& table);

// CTS RESET in dir with every default answer (Enter at each question).
ProgramRun DefaultReset(const fs::path& dir);

// Copies the named files the game comes with (data/) into dir.
void CopyShippedFiles(const fs::path& dir, std::initializer_list<const char*> names);

// The game started in dir for the caller on the modem (as COM1), with a
// clock days_later days ahead when that is more than 0 (see RunDaysLater).
ProgramRun ModemCall(const fs::path& dir, const CallerModem& modem, int days_later = 0);

// The library that fakes the clock for one run (Debian's faketime); empty
// when it is not installed.
std::string FaketimeLibrary();
// The run sees a clock that many days ahead (faketime, with the sanitizer
// runtime loaded first when the tests run with one).
void RunDaysLater(ProgramRun& run, int days_later);

}  // namespace cts::e2e
