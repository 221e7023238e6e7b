// The node lock INUSE.FLG: one program at a time holds a game directory. A
// caller's game and the planetary jobs claim it before they read anything and
// give it back on every way out.
//
// The claim is one step against every other program of this machine: the
// look at INUSE.FLG, the decision and the writing of the new lock happen
// while the program holds the kernel's lock on the game directory (flock), so
// two programs started in the same instant cannot both get in. The lock file
// itself appears whole or not at all: it is written under a name of this
// process's own and linked (or renamed) into place.
//
// Besides its time, two lines of explanation and the holder's name, the lock
// names the process that wrote it and this machine (its boot and its process
// namespace). A lock of this machine whose process is gone is taken over at
// once, with a line in ERRORS.LOG; a lock of another machine (a directory
// shared between machines), or one without that line, holds for an hour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cts {

struct Game;

inline constexpr const char* kNodeLockName = "INUSE.FLG";

// A lock younger than this (in days) belongs to a program that is still
// running, unless it is known to be gone.
inline constexpr double kNodeLockHoldDays = 1.0 / 24.0;

// A running game writes the time into its lock again this often (in days)
// while its caller plays, so that only the lock of a program that is gone or
// stopped grows an hour old.
inline constexpr double kNodeLockRefreshDays = 1.0 / 1440.0;

// The one sentence a refused caller reads, and how long the door waits
// before it ends so that the caller can read it.
inline constexpr const char* kNodeLockRefusal =
    "Sorry, someone is currently playing this game on another node.";
inline constexpr int kNodeLockRefusalMs = 5000;

// Who wrote a lock, from its last line (ours): nothing for a lock without it.
struct NodeLockWriter {
  bool operator==(const NodeLockWriter&) const = default;
  int64_t Pid = 0;
  std::string Boot;         // this machine's boot id when it was written
  std::string Namespace;    // the writer's process namespace
  uint64_t StartTicks = 0;  // when the process started (0: not known)
};

// The line that names this process and machine, as the lock's last line.
std::string NodeLockWriterLine();
// The line for a writer ("PID 4242 BOOT <boot id> NS <namespace> START <ticks>").
std::string FormatNodeLockWriter(const NodeLockWriter& writer);
// The writer a lock's last line names; nothing for a line of another shape.
std::optional<NodeLockWriter> ParseNodeLockWriter(std::string_view line);
// The writer ran on this machine (its boot and its process namespace).
bool NodeLockWriterHere(const NodeLockWriter& writer);
// The writer ran on this machine and its process no longer exists.
bool NodeLockWriterGone(const NodeLockWriter& writer);

// Claims the game for this run. `may_return` lets a caller whose name the
// holder's begins with take a young lock over (the same caller coming back),
// unless the program that wrote it runs on this machine still.
// On success registers ReleaseNodeLock as an exit handler and keeps the lock
// fresh while the door waits for keys; returns nothing. Otherwise returns the
// live holder's name, and nothing is written. A lock that does not begin with
// a time ends the program (run-time error 106); a lock that cannot be
// written ends it with the file error.
std::optional<std::string> TryClaimNodeLock(Game& g, bool may_return);

// A caller's claim: a caller refused is told so in one sentence and the
// program ends after a few seconds (exit code 0).
void ClaimNodeLock(Game& g);

// The name on the fourth line of a lock held by a live program; nothing when
// there is no lock, or only the lock of a program that is gone (an hour old,
// or of this machine with its process ended).
std::optional<std::string> LiveNodeLockHolder(Game& g);

// While the lock is held: every kNodeLockRefreshDays the lock is checked and
// its time rewritten; before a save it is always checked, and rewritten when
// that much time has passed. A lock that is no longer this run's (another
// node took it over) ends the program with exit code 0, telling the caller,
// without writing anything; a lock that is not there at all (the sysop
// deleted it) is simply written again.
void KeepNodeLock(Game& g, bool before_save);
// Run before the record files (or any file the lock guards) are written:
// while the lock is held, what the caller was sent goes out first, then the
// lock is checked as KeepNodeLock does before a save.
void KeepNodeLockForSave(Game& g);
// How many ms until KeepNodeLock next rewrites the lock (0: now); a key
// wait that sleeps wakes for it then.
int64_t NodeLockDueInMs(Game& g);
// INUSE.FLG still holds what this run last wrote into it.
bool NodeLockStillOurs(Game& g);
// Deletes INUSE.FLG while it is still this run's own; a failure is ignored.
void ReleaseNodeLock(Game& g);

// The node lock's first line: a day number as a 17-character real in
// scientific notation (" 1.3149458333E+04").
std::string FormatLockTime(double day_number);

}  // namespace cts
