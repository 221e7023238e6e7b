// INSTALL: the sysop's wizard that hooks a door game of the family into a
// BBS. It asks which BBS is in use, explains the door set-up there, asks for
// the directories, a locked baud rate and score-file copies, and writes the
// batch file the BBS runs and SETUP.QH for the drop-file converter.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "install/batch.h"
#include "install/kit/kit.h"
#include "install/state.h"

namespace cts::install {

// --- the BBS table ---

enum class HelpScreen {
  NoInformation,  // with the BBS name filled in
  PcBoard,
  Wildcat,
  Maximus,
  RemoteAccess,
  Searchlight,
  Spitfire,
  Tag,
  Telegard,
  Wwiv,
  Door32,
};

enum class BatchWriter { Converter, Gt, PcBoard, CommandLine, Door32, None };

enum class DropFormat {
  DoorSys,
  GtUser,        // file name only; the converter is told the format
  Void,          // Maximus, Searchlight
  PcBoardSys,    // file name only
  PcBoard14,     // refused
  DorInfoFirst,
  DorInfoSecond,
  SfDoorsA,
  SfDoorsB,
  SfDoorsC,
  CallInfoA,
  CallInfoB,
  ChainTxt,
  Door32Sys,     // read in its own layout by the converter
};

struct BbsEntry {
  const char* Name;      // as the menu shows it
  const char* DropFile;  // right-aligned in the menu
  const char* HelpName;  // the BBS named in a no-information screen
  HelpScreen Help;
  DropFormat Format;
  BatchWriter Writer;
};

constexpr int kBbsTypes = 20;
const std::array<BbsEntry, kBbsTypes>& BbsTable();
// One line of 43 characters: a blank, the name, blanks and the drop file.
std::string MenuText(int bbs_type);

// The drop-file name and layout a format sets (GT BBS and PC-Board 12.x set
// only the name and keep the layout in memory).
void ApplyFormat(DropFormat format, InstallerState& s);

// The help pages of a BBS type for a game (Maximus has four).
std::vector<std::string> HelpPages(int bbs_type, std::string_view game_code);

// The game codes of the family; only they are asked about score files.
bool KnownGameCode(std::string_view code);

// The text typed for a directory, ending with a separator: "\" is appended
// unless it already ends with "\" or "/", but the last of "\" and "/" that
// the text holds is used instead when it has one.
std::string WithSeparator(std::string text);

// --- the run ---

class Installer {
 public:
  Installer(kit::Screen& screen, InstallerState state, BatchEnvironment env,
            std::string current_dir);

  // The seven steps; returns when the step number falls to 0 or passes 7.
  void Run();
  const InstallerState& State() const { return state_; }

  // The steps, each returning how far to move.
  int ChooseDoorFormat();
  int ShowHelp();
  int SetFormat();
  int AskDirectories();
  int AskSpecialEffects();
  int AskBios();
  int WriteBatch();

 private:
  void PulseMenuColour();
  int AskQheQuestion(std::string_view text, std::string_view question, bool animate,
                     const char* first, const char* second, const char* key,
                     const char* first_value, const char* second_value);

  kit::Screen& screen_;
  InstallerState state_;
  BatchEnvironment env_;
  std::string current_dir_;  // shown in brackets, the default game directory
  int direction_ = 1;        // the way the wizard moved last
  int pulse_level_ = 0;
  int pulse_step_ = 1;
};

// The whole program: checks the command line and the game's program file,
// runs the wizard, and returns the exit code. `work_dir` is where the program
// file and RESOURCE.DAT are looked for ("" = the current directory).
int RunInstall(kit::Screen& screen, const std::vector<std::string>& args,
               const std::string& work_dir, const std::string& current_dir,
               const BatchEnvironment& env);

// The game's program file: GameCode + ".EXE", or on this system the game
// code itself as an executable file, in `work_dir`.
bool ProgramFilePresent(const std::string& work_dir, const std::string& game_code);

}  // namespace cts::install
