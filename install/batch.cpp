#include "install/batch.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/file.h"
#include "base/text.h"
#include "install/resource.h"
#include "install/screens.h"

namespace cts::install {

namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) {
    out += l;
    out += '\n';
  }
  return out;
}

void OpeningLines(const InstallerState& s, const BatchEnvironment& env,
                  std::vector<std::string>& out) {
  if (env.FourDos || env.DosVersion >= 330) {
    out.push_back("@Echo Off");
  } else {
    out.push_back("Echo Off");
    out.push_back("REM Get a newer DOS!");
  }
  if (env.FourDos) out.push_back("PUSHD");
  for (auto& l : ChangeDirLines(s.GameDir, env)) out.push_back(std::move(l));
}

// The score bulletins as the game writes them (CTSCORES.ANS): on a system
// whose names have case, a copy line must name them that way.
std::string ScoreFile(const InstallerState& s, std::string_view extension) {
  return UpperText(s.GameCode.substr(0, 2) + "SCORES." + std::string(extension));
}

void ClosingLines(const InstallerState& s, const BatchEnvironment& env,
                  std::vector<std::string>& out) {
  if (!s.AnsiScorePath.empty()) out.push_back("Copy " + ScoreFile(s, "ANS") + " " + s.AnsiScorePath);
  if (!s.TextScorePath.empty()) out.push_back("COPY " + ScoreFile(s, "TXT") + " " + s.TextScorePath);
  if (env.FourDos) {
    out.push_back("POPD");
  } else {
    BatchEnvironment plain = env;
    plain.FourDos = false;  // the 4DOS form is only for the game directory
    for (auto& l : ChangeDirLines(s.BbsDir, plain)) out.push_back(std::move(l));
  }
}

bool IsOtherGame(const InstallerState& s) { return s.GameCode == "QHE"; }

// The batch file and the script lock the rate themselves: one is set, and
// the game is not the other game (which keeps it in RESOURCE.DAT instead).
bool LocksRate(const InstallerState& s) { return s.LockedBaud != 0 && !IsOtherGame(s); }

void StoreLockedRate(const InstallerState& s) {
  if (!IsOtherGame(s)) return;
  if (s.LockedBaud != 0)
    SetResource(s.WorkDir, "LockBaudRate", std::to_string(s.LockedBaud));
  else
    SetResource(s.WorkDir, "LockBaudRate", std::nullopt);
}

// Writes a whole file, put in place at once so that the board never runs a
// half-written one (and a failed write leaves the old file); returns "" when
// it was written, else the sentence the result window shows instead of
// claiming it was.
std::string WriteFile(const std::string& path, const std::string& text, FaultPlan* faults) {
  const Status st = ReplaceFile(path, text, faults);
  if (st) return "";
  return "Could not write " + path + ": " + st.reason + ".";
}

// The shell script, which the board runs as a program.
std::string WriteScript(const std::string& path, const std::string& text, FaultPlan* faults) {
  std::string failure = WriteFile(path, text, faults);
  if (failure.empty()) ::chmod(path.c_str(), 0755);
  return failure;
}

void Note(std::vector<std::string>& failures, std::string failure) {
  if (!failure.empty()) failures.push_back(std::move(failure));
}

std::string BatchPath(const InstallerState& s) { return s.BbsDir + s.GameCode + ".BAT"; }
std::string ScriptPath(const InstallerState& s) { return s.BbsDir + s.GameCode + ".sh"; }

// A word for the shell exactly as it is: in single quotes, each quote in it
// closed, escaped and reopened.
std::string ShellWord(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// The shell script's lines that the two kinds of batch file share: the
// opening, then `middle`, then the game's run, the score copies and the end.
std::string ShellScript(const InstallerState& s, const std::vector<std::string>& middle,
                        std::string_view game_line) {
  std::vector<std::string> lines = {
      "#!/bin/sh",
      "# " + s.GameCode + " for one caller: the steps of " + s.GameCode + ".BAT for a board on Linux.",
      "cd " + ShellWord(s.GameDir) + " || exit 1",
  };
  lines.insert(lines.end(), middle.begin(), middle.end());
  lines.emplace_back(game_line);
  lines.push_back("status=$?");
  if (!s.AnsiScorePath.empty())
    lines.push_back("cp " + ScoreFile(s, "ANS") + " " + ShellWord(s.AnsiScorePath));
  if (!s.TextScorePath.empty())
    lines.push_back("cp " + ScoreFile(s, "TXT") + " " + ShellWord(s.TextScorePath));
  lines.push_back("cd " + ShellWord(s.BbsDir.empty() ? "." : s.BbsDir));
  lines.push_back("exit $status");
  return Lines(lines);
}

}  // namespace

bool FourDosPresent() { return false; }

BatchEnvironment SystemBatchEnvironment() {
  BatchEnvironment env;
  env.FourDos = FourDosPresent();
  env.DosVersion = 500;
  return env;
}

std::vector<std::string> ChangeDirLines(std::string_view dir, const BatchEnvironment& env) {
  if (env.FourDos) return {"CDD " + std::string(dir)};
  std::string d(dir);
  if (d.size() > 3 && (d.back() == '\\' || d.back() == '/')) d.pop_back();
  std::vector<std::string> out;
  if (d.size() >= 2 && d[1] == ':') {
    out.push_back(d.substr(0, 2));
    out.push_back("CD " + d.substr(2));
  } else {
    out.push_back("CD " + d);
  }
  return out;
}

std::string SetupQhText(const InstallerState& s) {
  static constexpr const char* kRemarks[8] = {
      "   <- Line # of Username or First name",
      "   <- Line # of Last name (0 if previous line was entire name)",
      "   <- Line # of IBM characters (1 or Y or G = yes)",
      "   <- Line # of ANSI support (1 or Y or G or C = yes)",
      "   <- Line # of number of lines on the screen",
      "   <- Line # of baud rate",
      "   <- Line # of COM port",
      "   <- Line # of time left, in minutes",
  };
  std::string out = s.BbsDir + s.DropFileName + "\n";
  for (int i = 0; i < 8; ++i) out += std::to_string(s.DropFileLayout[i]) + kRemarks[i] + "\n";
  out += "Enter 0 for any value not supported.\n";
  return out;
}

std::string ConverterBatchText(const InstallerState& s, const BatchEnvironment& env,
                               std::string_view converter_command, std::string_view game_words) {
  std::vector<std::string> lines;
  OpeningLines(s, env, lines);
  lines.emplace_back(converter_command);
  if (LocksRate(s))
    lines.push_back("QHLOCK " + std::to_string(s.LockedBaud));
  lines.push_back(s.GameCode + std::string(game_words) + (env.FourDos ? " %&" : " %1"));
  ClosingLines(s, env, lines);
  return Lines(lines);
}

std::string CommandLineBatchText(const InstallerState& s, const BatchEnvironment& env) {
  std::vector<std::string> lines;
  OpeningLines(s, env, lines);
  lines.push_back("ECHO %1  >DOORFILE.QH");
  lines.push_back("IF [%2]==[C] ECHO 1 >>DOORFILE.QH");
  lines.push_back("IF NOT [%2]==[C] ECHO 0 >>DOORFILE.QH");
  lines.push_back("ECHO -1 >>DOORFILE.QH");
  lines.push_back("ECHO 25 >>DOORFILE.QH");
  if (LocksRate(s)) {
    lines.push_back("REM For non-locked, use ECHO %4 >>DOORFILE.QH");
    lines.push_back("ECHO " + std::to_string(s.LockedBaud) + " >>DOORFILE.QH");
  } else {
    lines.push_back("ECHO %4 >>DOORFILE.QH");
  }
  lines.push_back("ECHO %5 >>DOORFILE.QH");
  lines.push_back("ECHO %3 >>DOORFILE.QH");
  lines.push_back(s.GameCode);
  ClosingLines(s, env, lines);
  return Lines(lines);
}

std::string ConverterScriptText(const InstallerState& s, std::string_view converter_command,
                                std::string_view game_words) {
  std::vector<std::string> middle = {"./" + std::string(converter_command)};
  if (LocksRate(s))
    middle.push_back("./QHLOCK " + std::to_string(s.LockedBaud));
  return ShellScript(s, middle, "./" + s.GameCode + std::string(game_words) + " \"$@\"");
}

std::string Door32ScriptName(std::string_view game_code) {
  std::string name;
  for (char c : game_code) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name + "-door32.sh";
}

std::string Door32ScriptText(const InstallerState& s) {
  // A telnet line has no rate to lock; the game's exit code is the script's.
  return Lines({
      "#!/bin/sh",
      "# " + s.GameCode + " for one caller of a telnet board: the path of the node's DOOR32.SYS",
      "# is the one parameter, the caller's socket is passed on.",
      "case \"$1\" in /*) door32=$1 ;; *) door32=$PWD/$1 ;; esac",
      "cd " + ShellWord(s.GameDir) + " || exit 1",
      "./QHDOOR DOOR32 \"$door32\" || exit 1",
      "shift",
      "exec ./" + s.GameCode + " /DOOR32=\"$door32\" \"$@\"",
  });
}

std::string CommandLineScriptText(const InstallerState& s) {
  // The door file's seven lines from the board's parameters, each ended by
  // CR LF as the batch file's ECHO lines end them.
  std::vector<std::string> middle = {
      "printf '%s  \\r\\n' \"$1\" >DOORFILE.QH",
      "if [ \"$2\" = C ]; then printf '1\\r\\n'; else printf '0\\r\\n'; fi >>DOORFILE.QH",
      "printf '%s\\r\\n' -1 25 >>DOORFILE.QH",
  };
  if (LocksRate(s)) {
    middle.push_back("# For non-locked, use: printf '%s\\r\\n' \"$4\" >>DOORFILE.QH");
    middle.push_back("printf '%s\\r\\n' " + std::to_string(s.LockedBaud) + " >>DOORFILE.QH");
  } else {
    middle.push_back("printf '%s\\r\\n' \"$4\" >>DOORFILE.QH");
  }
  middle.push_back("printf '%s\\r\\n' \"$5\" \"$3\" >>DOORFILE.QH");
  return ShellScript(s, middle, "./" + s.GameCode);
}

int ShowBatchWritten(kit::Screen& screen, const InstallerState& s,
                     const std::vector<std::string>& failures,
                     const std::vector<std::string>& more) {
  std::vector<std::string> texts = failures;
  if (texts.empty()) {
    texts.push_back("Batch file written to " + BatchPath(s) + ".");
    texts.push_back("For Linux, shell script written to " + ScriptPath(s) + ".");
    texts.insert(texts.end(), more.begin(), more.end());
  }
  // Each text on a line of its own, centred; one longer than the window goes
  // on over the next lines, so a long path is never cut off.
  constexpr int kWidth = 76;  // columns 3-78
  std::vector<std::string> lines;
  for (const std::string& t : texts)
    for (size_t at = 0; at < t.size(); at += kWidth) lines.push_back(t.substr(at, kWidth));
  const int rows = std::min(static_cast<int>(lines.size()), 8);
  kit::Window w(screen);
  w.OpenFramedWindow(3, 12, 78, 12 + rows - 1, kWindowAttr, kFrameAttr, kTitleAttr, "");
  const int width = w.Width();
  LocalConsole& con = screen.Console();
  for (int i = 0; i < rows; ++i) {
    // Placed cell by cell: a line as wide as the window must not scroll it.
    const std::string& text = lines[static_cast<size_t>(i)];
    const int shown = std::min(static_cast<int>(text.size()), width);
    const int left = con.WindowLeft() + (width - shown) / 2;
    for (int k = 0; k < shown; ++k)
      con.Put(left + k, con.WindowTop() + i,
              Cell{static_cast<uint8_t>(text[static_cast<size_t>(k)]), kWindowAttr});
  }
  int answer = kit::OkCancelBar(screen);
  w.CloseWindow();
  return answer;
}

int WriteConverterBatch(kit::Screen& screen, const InstallerState& s, const BatchEnvironment& env,
                        std::string_view converter_command) {
  std::vector<std::string> failures;
  Note(failures, WriteFile(s.GameDir + "SETUP.QH", SetupQhText(s), env.Faults));
  StoreLockedRate(s);
  Note(failures, WriteFile(BatchPath(s), ConverterBatchText(s, env, converter_command), env.Faults));
  Note(failures, WriteScript(ScriptPath(s), ConverterScriptText(s, converter_command), env.Faults));
  return ShowBatchWritten(screen, s, failures);
}

int WriteComPortBatch(kit::Screen& screen, const InstallerState& s, const BatchEnvironment& env,
                      std::string_view command_template) {
  kit::Window w(screen);
  w.OpenFramedWindow(24, 7, 56, 8, kWindowAttr, kFrameAttr, kTitleAttr, "");
  kit::WindowText out(screen);
  out.Write(" Which COM port are you using?");
  kit::Window list(screen);
  list.OpenFramedWindow(33, 11, 46, 18, kWindowAttr, kFrameAttr, kTitleAttr, "");
  kit::PickMenu menu(screen, kMenuAttr, kMenuHighlightAttr);
  for (int port = 1; port <= 8; ++port) menu.Add("  COM" + std::to_string(port));
  int port = menu.Run();
  list.CloseWindow();
  w.CloseWindow();
  if (port == 0) return -1;
  std::string command(command_template);
  auto x = command.rfind('x');
  if (x != std::string::npos) command[x] = static_cast<char>('0' + port);
  screen.DrawBackground();
  return WriteConverterBatch(screen, s, env, command);
}

int WriteDoor32Batch(kit::Screen& screen, const InstallerState& s, const BatchEnvironment& env) {
  const std::string door32 = " /DOOR32=" + s.BbsDir + s.DropFileName;
  std::vector<std::string> failures;
  Note(failures, WriteFile(s.GameDir + "SETUP.QH", SetupQhText(s), env.Faults));
  Note(failures, WriteFile(BatchPath(s), ConverterBatchText(s, env, "QHDOOR", door32), env.Faults));
  Note(failures,
       WriteScript(ScriptPath(s), ConverterScriptText(s, "QHDOOR", " " + ShellWord(door32.substr(1))), env.Faults));
  const std::string door_script = s.BbsDir + Door32ScriptName(s.GameCode);
  Note(failures, WriteScript(door_script, Door32ScriptText(s), env.Faults));
  return ShowBatchWritten(screen, s, failures, {"For a telnet board, door script written to " + door_script + "."});
}

int WriteCommandLineBatch(kit::Screen& screen, const InstallerState& s,
                          const BatchEnvironment& env) {
  StoreLockedRate(s);
  std::vector<std::string> failures;
  Note(failures, WriteFile(BatchPath(s), CommandLineBatchText(s, env), env.Faults));
  Note(failures, WriteScript(ScriptPath(s), CommandLineScriptText(s), env.Faults));
  return ShowBatchWritten(screen, s, failures);
}

}  // namespace cts::install
