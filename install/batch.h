// The door's batch file and SETUP.QH.
//
// The batch file (BbsDir + GameCode + ".BAT") changes to the game directory,
// has DOORFILE.QH made (by the drop-file converter QHDOOR, or by ECHO lines
// from the BBS's command-line parameters), locks the baud rate with QHLOCK
// where needed, runs the game, copies the score files and changes back.
// SETUP.QH (GameDir + "SETUP.QH") tells the converter where the BBS's drop
// file is and on which lines the caller's particulars stand. Every line of
// both files ends with a single line feed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/file.h"
#include "install/kit/kit.h"
#include "install/state.h"

namespace cts::install {

// What the batch file may assume of the command interpreter.
struct BatchEnvironment {
  bool FourDos = false;
  int DosVersion = 500;  // major * 100 + minor
  FaultPlan* Faults = nullptr;  // the failures a test arranged for the writes; none here
};

// The command interpreter of this system: it understands "@Echo Off", and the
// 4DOS interpreter is never resident here.
bool FourDosPresent();
BatchEnvironment SystemBatchEnvironment();

// The lines that change to `dir` (with 4DOS: CDD and the directory as
// entered; otherwise the drive line when the text has one, then CD).
std::vector<std::string> ChangeDirLines(std::string_view dir, const BatchEnvironment& env);

// The ten lines of SETUP.QH.
std::string SetupQhText(const InstallerState& s);
// The converter, GT and PC-Board batch file with the given converter command
// (game_words: what the game's line passes before the board's parameters).
std::string ConverterBatchText(const InstallerState& s, const BatchEnvironment& env,
                               std::string_view converter_command, std::string_view game_words = "");
// The Searchlight batch file, which writes DOORFILE.QH from its parameters.
std::string CommandLineBatchText(const InstallerState& s, const BatchEnvironment& env);

// The same steps as a POSIX shell script (BbsDir + GameCode + ".sh"), for a
// board on Linux: the converter's, and the Searchlight one's.
std::string ConverterScriptText(const InstallerState& s, std::string_view converter_command,
                                std::string_view game_words = "");

// The door script of a telnet board ("cts-door32.sh", beside the batch
// file): the path of the node's DOOR32.SYS is its one parameter; it makes the
// door file from it and hands the caller's socket to the game.
std::string Door32ScriptName(std::string_view game_code);
std::string Door32ScriptText(const InstallerState& s);
std::string CommandLineScriptText(const InstallerState& s);

// "Batch file written to " BbsDir GameCode ".BAT." and the line that names
// the shell script, in a window with
// the OK/Cancel bar; +1 for OK, -1 for Cancel. When a file could not be
// written the window says so instead, one line per file (`failures`), so the
// sysop can go back (Cancel) and give another directory.
int ShowBatchWritten(kit::Screen& screen, const InstallerState& s,
                     const std::vector<std::string>& failures = {},
                     const std::vector<std::string>& more = {});

// Writes SETUP.QH and the batch file (and, for the family's other game,
// LockBaudRate into RESOURCE.DAT), then shows where the batch file went, or
// which file could not be written.
int WriteConverterBatch(kit::Screen& screen, const InstallerState& s, const BatchEnvironment& env,
                        std::string_view converter_command);
// Asks for the COM port ("  COM1" .. "  COM8"); the digit replaces the x of
// the command template ("QHDOOR GTUSER x", "QHDOOR PCBOARD2 x"). Esc writes
// nothing and returns -1.
int WriteComPortBatch(kit::Screen& screen, const InstallerState& s, const BatchEnvironment& env,
                      std::string_view command_template);
// Writes SETUP.QH naming the BBS directory's DOOR32.SYS, the batch file and
// the shell script that take the caller's line from it, and the door script
// for boards with one DOOR32.SYS per node; then the result window.
int WriteDoor32Batch(kit::Screen& screen, const InstallerState& s, const BatchEnvironment& env);
// Writes the Searchlight batch file (no SETUP.QH), then the result window.
int WriteCommandLineBatch(kit::Screen& screen, const InstallerState& s,
                          const BatchEnvironment& env);

}  // namespace cts::install
