// Everything one running game works on: the platform parts, the door, the
// records, the settings and the session's switches. Every game routine takes
// a Game&, so that tests can run games side by side.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/door/door.h"
#include "game/door/door_settings.h"
#include "game/records/extra_settings.h"
#include "game/records/planet_state.h"
#include "game/records/commit_journal.h"
#include "game/records/records.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/exit.h"
#include "platform/keyboard.h"
#include "platform/random.h"

namespace cts {

class FaultPlan;
struct LandFloor;

// The platform parts a game runs on.
struct Platform {
  LocalConsole& console;
  Keyboard& keyboard;
  Clock& clock;
  RandomSource& random;
};

struct Game {
  explicit Game(Platform p, std::filesystem::path game_dir = ".")
      : platform(p), door(p.console, p.keyboard, p.clock, door_settings), dir(std::move(game_dir)) {}
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  Platform platform;
  // The failures a test arranged for the game's writes, syncs and renames
  // (base/file.h); none in the program's own runs, where nothing fails on
  // purpose. Every file call of the game is handed it.
  FaultPlan* faults = nullptr;
  DoorSettings door_settings;
  Door door;
  std::filesystem::path dir;  // the game directory; file names are relative to it
  std::vector<std::string> args;  // command-line parameters, program name excluded
  ExitHandlers exits;

  GameRecords rec;
  ExtraSettings extra;
  PlanetaryState planet;  // the node list and this board's planetary settings
  double Today = 0;  // day number of the program start
  char CurrentLetter = 'A' - 1;
  bool UnlimitedTurns = false;

  // The values of the turn being played, cleared at the start of each turn.
  struct TurnState {
    int16_t PeopleShortfall = 0;
    int16_t ArmyShortfall = 0;
    bool CivilWarFlag = false;
    bool AttackMade = false;  // cleared again when the attack menu opens
    bool Playing = false;  // a turn is in play: a commit counts it as played
  };
  TurnState Turn;

  // Every change of the game's files since the last commit: the record
  // edits, pending files, news lines and reports that go with values held in
  // memory. The next commit (SaveGameFiles, or the commit of a finished
  // action) puts them on disk together with the record files, all or none,
  // and empties it; a program that ends before that drops them together
  // with the values.
  FileCommit Pending;

  // Screens of the session that a subsystem's menu opens, set by the
  // session (a subsystem never includes the session); an empty entry does
  // nothing.
  struct FeatureScreens {
    // The system menu, opened from the spending menu with its visit's
    // top-up of the land market.
    std::function<void(Game&, LandFloor*)> SystemMenu;
  };
  FeatureScreens Screens;

  // The node lock as this run last wrote it (files/node_lock). The run
  // rewrites it while the caller plays, and saves the records and removes
  // INUSE.FLG only while the file still holds these bytes.
  struct NodeLockState {
    bool Held = false;
    std::string Written;
    double WrittenAt = 0;  // the day number on its first line
  };
  NodeLockState NodeLock;

  // The game file of that name in the game directory.
  std::filesystem::path File(std::string_view name) const { return dir / std::string(name); }
  bool HasEmpire() const { return IsEmpireLetter(CurrentLetter); }
  EmpireRecord& CurrentEmpire() { return rec.Empire(CurrentLetter); }
  RandomSource& Rng() { return platform.random; }
  Clock& GetClock() { return platform.clock; }
};

}  // namespace cts
