#include "game/files/node_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/doorfile.h"
#include "base/file.h"
#include "base/text.h"
#include "game/context.h"
#include "game/files/file_failure.h"
#include "game/files/game_files.h"
#include "game/records/game_clock.h"
#include "platform/exit.h"

namespace cts {

namespace {

// --- this process and this machine ---

std::string FirstLineOf(const char* path) {
  std::string bytes;
  if (ReadWholeFile(path, bytes, 4096) != ReadStatus::Ok) return {};
  bytes = bytes.substr(0, bytes.find('\n'));
  // Only what a boot id is made of: the line goes into a file others read.
  bytes.erase(std::remove_if(bytes.begin(), bytes.end(),
                             [](char c) { return !std::isxdigit(static_cast<unsigned char>(c)) && c != '-'; }),
              bytes.end());
  return bytes;
}

std::string BootId() { return FirstLineOf("/proc/sys/kernel/random/boot_id"); }

// The process namespace of this process ("pid:[4026531836]": the number).
std::string PidNamespace() {
  char link[128];
  const ssize_t n = readlink("/proc/self/ns/pid", link, sizeof link - 1);
  if (n <= 0) return {};
  std::string text(link, static_cast<size_t>(n));
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits.push_back(c);
  return digits;
}

// When the process started (clock ticks since boot); 0 when it cannot be
// told (no such process, or no /proc).
uint64_t StartTicks(int64_t pid) {
  std::string stat;
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  if (ReadWholeFile(path, stat, 4096) != ReadStatus::Ok) return 0;
  // The name in brackets may hold blanks and brackets; the fields after the
  // last ')' are plain. starttime is the 22nd field, the 20th after it.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  size_t at = close + 1;
  for (int field = 3; field <= 22; ++field) {
    at = stat.find_first_not_of(' ', at);
    if (at == std::string::npos) return 0;
    const size_t end = std::min(stat.find(' ', at), stat.size());
    if (field == 22) {
      const TextNumber<int64_t> ticks =
          ParseDecimal(std::string_view(stat).substr(at, end - at), 0, INT64_MAX);
      return ticks.ok() ? static_cast<uint64_t>(ticks.value) : 0;
    }
    at = end;
  }
  return 0;
}

// --- the kernel's lock on the game directory ---

// Held while a program looks at INUSE.FLG and changes it, so that the look
// and the change are one step for every program of this machine (and of
// other machines where the shared directory passes the lock on). Where the
// directory cannot be locked at all, the programs go by INUSE.FLG alone.
class DirectoryGuard {
 public:
  DirectoryGuard(const std::filesystem::path& dir, Clock& clock) {
    fd_ = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    // Another program holds it only for a few file operations; one that
    // was stopped in the middle of them is waited for a few seconds only.
    for (int tries = 0;;) {
      if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
      if (errno == EINTR) continue;
      if (errno == EWOULDBLOCK && ++tries < kTries) {
        clock.SleepMs(1);
        continue;
      }
      busy_ = errno == EWOULDBLOCK;
      break;
    }
    close(fd_);
    fd_ = -1;
  }
  ~DirectoryGuard() {
    if (fd_ >= 0) close(fd_);  // lets the lock go
  }
  DirectoryGuard(const DirectoryGuard&) = delete;
  DirectoryGuard& operator=(const DirectoryGuard&) = delete;

  // Another program held it all the time this one waited.
  bool Busy() const { return busy_; }

 private:
  static constexpr int kTries = 3000;
  int fd_ = -1;
  bool busy_ = false;
};

// --- the lock file ---

struct SeenLock {
  double Started = 0;
  std::string Holder;
  std::optional<NodeLockWriter> Writer;
};

// What INUSE.FLG holds; nothing when there is none. A lock that does not
// begin with a time ends the program (run-time error 106); a read that
// fails after the file was opened ends it with the run-time error.
std::optional<SeenLock> ReadLock(Game& g) {
  const std::filesystem::path lock = g.File(kNodeLockName);
  const Result<std::string> text = ReadFileText(lock);
  if (!text) {
    // Opened but not read: that is a failure; anything else is no lock.
    if (text.code() == kErrDiskRead) EndOnFailure(text.status());
    return std::nullopt;
  }
  TextFileReader in(*text);
  const TextNumber<double> started = in.ReadReal();
  if (!started.ok())
    EndOnFailure(Status::Error(kErrInvalidNumeric, lock.string() + " does not begin with a time"),
                 "If the game is not running on any node, delete INUSE.FLG.");
  SeenLock seen;
  seen.Started = started.value;
  in.ReadLine();
  in.ReadLine();
  seen.Holder = in.ReadLine();
  seen.Writer = ParseNodeLockWriter(in.ReadLine());
  return seen;
}

// Live: a young lock; Running: a young lock whose process is known to run
// here (not even the same caller takes it over); Stale: an hour old; Gone:
// its process of this machine has ended.
enum class Verdict { Live, Running, Stale, Gone };

Verdict Judge(const Game& g, const SeenLock& seen) {
  if (seen.Writer && NodeLockWriterGone(*seen.Writer)) return Verdict::Gone;
  // The time on the first line keeps eleven digits, about a twentieth of a
  // second; half a second of slack keeps "an hour ago" an hour ago.
  constexpr double kSlack = 0.5 / 86400.0;
  if (g.Today - seen.Started >= kNodeLockHoldDays - kSlack) return Verdict::Stale;
  if (seen.Writer && NodeLockWriterHere(*seen.Writer)) return Verdict::Running;
  return Verdict::Live;
}

std::string LockText(const Game& g, double day_number) {
  std::string text = FormatLockTime(day_number) + "\r\n";
  text += "If this file exists, then this game thinks that it is running somewhere.\r\n";
  text += "(On another node)  If not, please delete this file!\r\n";
  text += g.door_settings.UserName + "\r\n";
  text += NodeLockWriterLine() + "\r\n";
  return text;
}

[[noreturn]] void EndOnLockFailure(Game& g, int system_error) {
  const std::filesystem::path lock = g.File(kNodeLockName);
  EndOnFailure(SystemFailure(system_error, true, "cannot write " + lock.string()));
}

// Puts `text` in place as INUSE.FLG, whole or not at all: it is written
// under a name no other process uses, then linked in where no lock may be
// (false when one appeared meanwhile) or renamed over the lock there is.
bool PutLock(Game& g, const std::string& text, bool only_if_none) {
  const std::filesystem::path lock = g.File(kNodeLockName);
  const auto nanos = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::filesystem::path own =
      g.File(".INUSE." + std::to_string(::getpid()) + "." + std::to_string(nanos) + ".$$$");
  const int fd = open(own.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) EndOnLockFailure(g, errno);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      close(fd);
      unlink(own.c_str());
      EndOnLockFailure(g, err);
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) {
    const int err = errno;
    unlink(own.c_str());
    EndOnLockFailure(g, err);
  }
  if (only_if_none) {
    if (link(own.c_str(), lock.c_str()) == 0) {
      unlink(own.c_str());
      return true;
    }
    const int err = errno;
    if (err == EEXIST) {
      unlink(own.c_str());
      return false;
    }
    // A file system without hard links: the directory's lock (or nothing
    // stronger than a look) has to do.
    if (err != EPERM && err != ENOTSUP && err != ENOSYS) {
      unlink(own.c_str());
      EndOnLockFailure(g, err);
    }
    if (FileExists(lock)) {
      unlink(own.c_str());
      return false;
    }
  }
  if (rename(own.c_str(), lock.c_str()) != 0) {
    const int err = errno;
    unlink(own.c_str());
    EndOnLockFailure(g, err);
  }
  return true;
}

void NoteHeld(Game& g, std::string text, double day_number) {
  g.NodeLock.Held = true;
  g.NodeLock.Written = std::move(text);
  g.NodeLock.WrittenAt = day_number;
}

// Writes this run's lock again with the given time.
void RewriteLock(Game& g, double day_number) {
  std::string text = LockText(g, day_number);
  PutLock(g, text, false);
  NoteHeld(g, std::move(text), day_number);
}

}  // namespace

// --- who wrote a lock ---

std::string FormatNodeLockWriter(const NodeLockWriter& w) {
  return "PID " + std::to_string(w.Pid) + " BOOT " + (w.Boot.empty() ? "-" : w.Boot) + " NS " +
         (w.Namespace.empty() ? "-" : w.Namespace) + " START " + std::to_string(w.StartTicks);
}

std::string NodeLockWriterLine() {
  NodeLockWriter me;
  me.Pid = ::getpid();
  me.Boot = BootId();
  me.Namespace = PidNamespace();
  me.StartTicks = StartTicks(me.Pid);
  return FormatNodeLockWriter(me);
}

std::optional<NodeLockWriter> ParseNodeLockWriter(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (words.size() <= 8) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string_view::npos) break;
    const size_t end = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  if (words.size() != 8 || words[0] != "PID" || words[2] != "BOOT" || words[4] != "NS" ||
      words[6] != "START")
    return std::nullopt;
  const TextNumber<int64_t> pid = ParseDecimal(words[1], 1, INT32_MAX);
  const TextNumber<int64_t> start = ParseDecimal(words[7], 0, INT64_MAX);
  if (!pid.ok() || !start.ok()) return std::nullopt;
  NodeLockWriter w;
  w.Pid = pid.value;
  w.Boot = words[3] == "-" ? "" : std::string(words[3]);
  w.Namespace = words[5] == "-" ? "" : std::string(words[5]);
  w.StartTicks = static_cast<uint64_t>(start.value);
  return w;
}

bool NodeLockWriterHere(const NodeLockWriter& writer) {
  // Another machine, or another process namespace on this one (a container
  // sharing the directory): its process numbers are not ours to look up.
  return !writer.Boot.empty() && !writer.Namespace.empty() && writer.Pid > 0 &&
         writer.Boot == BootId() && writer.Namespace == PidNamespace();
}

bool NodeLockWriterGone(const NodeLockWriter& writer) {
  if (!NodeLockWriterHere(writer)) return false;
  if (writer.Pid == ::getpid()) return false;
  if (kill(static_cast<pid_t>(writer.Pid), 0) != 0 && errno == ESRCH) return true;
  // The number may have been given to a new process since.
  if (writer.StartTicks != 0) {
    const uint64_t now = StartTicks(writer.Pid);
    if (now != 0 && now != writer.StartTicks) return true;
  }
  return false;
}

// --- the claim ---

std::string FormatLockTime(double day_number) {
  char digits[40];
  std::snprintf(digits, sizeof digits, "%.10E", day_number);
  std::string text = digits;
  if (text[0] != '-') text.insert(text.begin(), ' ');
  return text;
}

std::optional<std::string> LiveNodeLockHolder(Game& g) {
  const std::optional<SeenLock> seen = ReadLock(g);
  if (!seen) return std::nullopt;
  const Verdict verdict = Judge(g, *seen);
  if (verdict != Verdict::Live && verdict != Verdict::Running) return std::nullopt;
  return seen->Holder;
}

std::optional<std::string> TryClaimNodeLock(Game& g, bool may_return) {
  const DirectoryGuard guard(g.dir, g.GetClock());
  std::optional<SeenLock> seen;
  if (guard.Busy()) {
    // Another program is in the middle of a claim: it gets the game.
    seen = ReadLock(g);
    return seen ? seen->Holder : std::string();
  }
  std::string text = LockText(g, g.Today);
  // Without the directory's lock a lock may come and go between the look
  // and the step; a few rounds settle it.
  for (int round = 0; round < 4; ++round) {
    seen = ReadLock(g);
    if (!seen) {
      if (!PutLock(g, text, true)) continue;  // another program's lock appeared: look at it
    } else {
      const Verdict verdict = Judge(g, *seen);
      const std::string& user = g.door_settings.UserName;
      // The same caller coming back takes a young lock over, unless the
      // program that wrote it still runs: two programs would then play.
      const bool returning = may_return && verdict == Verdict::Live &&
                             seen->Holder.compare(0, user.size(), user) == 0;
      if ((verdict == Verdict::Live || verdict == Verdict::Running) && !returning) return seen->Holder;
      if (verdict == Verdict::Gone) {
        LogError(g, "INUSE.FLG of " + WithoutControlBytes(seen->Holder) + " (process " +
                        std::to_string(seen->Writer->Pid) + " of this machine, which has ended) taken over by " +
                        user + ".");
      }
      PutLock(g, text, false);
    }
    NoteHeld(g, std::move(text), g.Today);
    g.door.WhileWaiting = [&g] {
      KeepNodeLock(g, false);
      return NodeLockDueInMs(g);
    };
    g.exits.Push([&g] { ReleaseNodeLock(g); });
    return std::nullopt;
  }
  return seen ? seen->Holder : std::string();
}

void ClaimNodeLock(Game& g) {
  if (!TryClaimNodeLock(g, true)) return;
  Door& d = g.door;
  d.WriteLine(kNodeLockRefusal);
  // Time to read it, whatever keys the caller typed ahead, before the
  // board takes the line back.
  d.Delay(kNodeLockRefusalMs);
  EndProgram(0);
}

bool NodeLockStillOurs(Game& g) {
  if (!g.NodeLock.Held) return false;
  std::string bytes;
  if (ReadWholeFile(g.File(kNodeLockName), bytes) != ReadStatus::Ok) return false;
  return bytes == g.NodeLock.Written;
}

namespace {

// INUSE.FLG is not there at all. Nobody took the game over (a node that does
// writes a lock of its own); the sysop deleted it. The run still holds the
// game and writes its lock again.
bool NodeLockDeleted(Game& g) {
  const Result<std::vector<uint8_t>> bytes = ReadFileBytes(g.File(kNodeLockName));
  return !bytes && IsNotThere(bytes.status());
}

}  // namespace

void KeepNodeLock(Game& g, bool before_save) {
  if (!g.NodeLock.Held) return;
  const double now = DayNumber(ReadClock(g.GetClock()));
  const bool due = now - g.NodeLock.WrittenAt >= kNodeLockRefreshDays || now < g.NodeLock.WrittenAt;
  if (!before_save && !due) return;
  const DirectoryGuard guard(g.dir, g.GetClock());
  const bool ours = NodeLockStillOurs(g);
  const bool deleted = !ours && NodeLockDeleted(g);
  if (!ours && !deleted) {
    // Another node found the lock stale and took the game over (this run
    // was stopped or stalled for an hour): its records are on disk now, and
    // writing ours would wipe out what its caller did.
    g.NodeLock.Held = false;
    g.door.WhileWaiting = nullptr;
    g.door.NewLine();
    g.door.WriteLine("Another node has taken this game over while you were away; your play since");
    g.door.WriteLine("the last save cannot be kept.  Please call again later.");
    EndProgram(0);
  }
  // Before a save the lock is always checked; a lock written less than a
  // minute ago is young enough as it is, unless it is gone.
  if (due || deleted) RewriteLock(g, now);
}

void KeepNodeLockForSave(Game& g) {
  if (!g.NodeLock.Held) return;
  // The caller sees what was written before the save's work begins.
  g.door.Flush();
  KeepNodeLock(g, true);
}

int64_t NodeLockDueInMs(Game& g) {
  constexpr int64_t kRefreshMs = 60 * 1000;
  if (!g.NodeLock.Held) return kRefreshMs;
  const double now = DayNumber(ReadClock(g.GetClock()));
  const double due_days = g.NodeLock.WrittenAt + kNodeLockRefreshDays - now;
  if (now < g.NodeLock.WrittenAt || due_days <= 0) return 0;
  // The clock's hundredths and the day number's rounding: a little late
  // rather than early (an early look finds nothing to do and asks again).
  return std::min(kRefreshMs, static_cast<int64_t>(std::ceil(due_days * 86400000.0)) + 10);
}

void ReleaseNodeLock(Game& g) {
  if (g.NodeLock.Held) {
    const DirectoryGuard guard(g.dir, g.GetClock());
    // Only our own lock goes: a lock another node has taken over is its own.
    if (NodeLockStillOurs(g)) unlink(g.File(kNodeLockName).c_str());
  }
  g.NodeLock.Held = false;
}

}  // namespace cts
