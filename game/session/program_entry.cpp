#include "game/session/program_entry.h"

#include <cerrno>
#include <string>

#include "game/context.h"
#include "base/file.h"
#include "game/session/editor.h"
#include "game/files/file_failure.h"
#include "game/files/game_files.h"
#include "game/session/reset.h"
#include "game/session/status.h"
#include "game/files/settings_store.h"
#include "base/text.h"
#include "game/session/door_opening.h"
#include "game/planetary/planet_config.h"
#include "game/planetary/planetary_jobs.h"
#include "game/session/chat.h"
#include "game/session/main_menu.h"
#include "game/session/turn_sequence.h"
#include "platform/exit.h"
#include "platform/random.h"

namespace cts {

namespace {

// A job done: the output device is closed and the program ends normally.
[[noreturn]] void EndJob(Game& g) {
  g.door.Close();
  EndProgram(0);
}

}  // namespace

void EndForPlanetaryStop(Game& g, const PlanetaryStatus& stop) {
  if (stop.Refusal) EndProgram(stop.ExitCode, stop.Message);  // shown and logged as it is
  if (stop.ExitCode != 0) EndOnFailure(Status::Error(stop.ExitCode, stop.Message));
  ShowStopMessage(g, stop);
  EndProgram(0);
}

bool CommandWordPresent(const Game& g, std::string_view word) {
  for (const std::string& arg : g.args) {
    if (UpperText(arg).compare(0, word.size(), word) == 0) return true;
  }
  return false;
}

void DispatchCommandLine(Game& g) {
  Door& d = g.door;
  DoorSettings& s = g.door_settings;
  d.AssignDoor(0, 2400);
  d.OpenForOutput();

  // A sysop job has the game directory to itself.
  const bool job = CommandWordPresent(g, "RESET") || CommandWordPresent(g, "EDIT");
  if (job) RecoverGameFiles(g);
  if (CommandWordPresent(g, "RESET")) {
    RunReset(g);
    EndJob(g);
  }
  if (CommandWordPresent(g, "EDIT")) {
    LoadGameFiles(g);
    RunSysopEditor(g);
    EndJob(g);
  }
  if (CommandWordPresent(g, "STATUS")) {  // only reads: no lock, nothing recovered
    RunStatus(g);
    EndJob(g);
  }
  if (CommandWordPresent(g, "/NOSPECIALEFFECTS")) {
    d.SetColour(1);
    d.Write(">");
    d.SetColour(7);
    d.Write("No special effects function implemented");
    d.SetColour(1);
    d.Write("<");
    d.SetColour(7);
    d.NewLine();
    s.SpecialEffects = false;
    d.Delay(100);
  }
  if (CommandWordPresent(g, "/LOCAL")) s.LocalSwitch = true;
  if (CommandWordPresent(g, "/CHECKTIME")) s.CheckTimeSwitch = true;

  struct PlanetaryJob {
    std::string_view Word;
    PlanetaryStatus (*Run)(Game&);
  };
  static constexpr PlanetaryJob kJobs[] = {
      {"PLANETARY", RunPlanetaryJob}, {"UPDATE", RunUpdateJob}, {"P_SETUP", RunPlanetSetupJob}};
  for (const PlanetaryJob& job : kJobs) {
    if (!CommandWordPresent(g, job.Word)) continue;
    const PlanetaryStatus stop = job.Run(g);
    if (stop) EndJob(g);
    d.Close();
    EndForPlanetaryStop(g, stop);
  }
  if (CommandWordPresent(g, "##&##")) g.UnlimitedTurns = true;
  d.Close();
}

void ReportFatalError(Game& g, const ProgramExit& e) {
  if (e.code == 0 || e.code == 1) return;  // a normal end, a time-out or a lost caller
  const std::string line =
      e.fault.empty() ? "CTS ended with run-time error " + std::to_string(e.code) + "." : e.fault;
  LocalConsole& c = g.platform.console;
  if (c.CursorCol() != 1) c.Write("\r\n");
  const uint8_t attr = c.TextAttr();
  c.SetTextAttr(12);
  c.Write(line);
  c.SetTextAttr(attr);
  c.Write("\r\n");
  c.Present();
  // Where the log cannot be written either, the screen has said it.
  (void)AppendToFile(g.File("ERRORS.LOG"), line + "\r\n", g.faults);
}

namespace {

void RunGameProgramSteps(Game& g);

void TellWriteFailure(Game& g, const Status& failure) {
  if (failure.code != kErrDiskWrite && failure.system_error != ENOSPC && failure.system_error != EDQUOT) return;
  g.door.NewLine();
  g.door.WriteLine(WriteFailureText(failure));
  g.platform.console.Present();
}

}  // namespace

void RunGameProgram(Game& g) {
  try {
    RunGameProgramSteps(g);
  } catch (const FileFailureExit& e) {
    // A game file that could not be written ends the program with its
    // run-time error and the failure itself; the sysop and the caller are
    // told why in one line.
    TellWriteFailure(g, e.failure);
    throw;
  } catch (const ProgramExit& e) {
    TellWriteFailure(g, Status::Error(e.code, e.fault));
    throw;
  }
}

namespace {

void RunGameProgramSteps(Game& g) {
  // Start values.
  g.Rng().Reseed(SeedFromClock(g.GetClock()));
  TakeToday(g);
  if (PlanetaryStatus stop = LoadPlanetaryConfig(g); !stop) EndForPlanetaryStop(g, stop);
  g.door_settings = DoorSettings{};
  g.UnlimitedTurns = false;
  g.CurrentLetter = 'A' - 1;
  InstallChatHook(g);  // F10 on the sysop's keyboard opens the chat
  InstallFeatureScreens(g);
  // The serial line is restored on every way out, after the node lock is
  // released (handlers run newest first).
  g.exits.Push([&g] { g.door.CloseLine(); });

  LoadExtraSettings(g);
  DispatchCommandLine(g);
  LoadGameFiles(g);
  OpenDoor(g);

  Door& d = g.door;
  DoorSettings& s = g.door_settings;
  if (!s.AnsiEnabled) {
    d.Write("Do you want ANSI Graphics?");
    s.AnsiEnabled = d.AskYesNo() != 'N';
  }
  if (s.SpecialEffects) {
    s.SpecialEffects = false;
    d.Write("Do you want Special Effects?");
    s.SpecialEffects = d.AskYesNo() != 'N';
  }

  DrawBottomStatusLine(g, "UNKNOWN", "Who knows! :)", 0x1F, 0x10);
  DrawTopStatusLine(g, kGameTitle, kGameVersion, 0x1B, 0x19);

  RunMainMenu(g);
}

}  // namespace

}  // namespace cts
