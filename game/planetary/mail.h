// Asking the mail software to send a file to a kingdom, in either of the two
// ways a board's mail software takes it: a file-attach netmail message for a
// tosser, or a line in the flow file of a BinkleyTerm-style outbound that the
// mailer reads itself.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "game/records/records.h"
#include "game/records/planet_records.h"

namespace cts {

struct Game;

// The longest path a netmail subject holds.
constexpr size_t kSubjectLength = 71;
// The message attributes: private, crash, file attached, kill after sending, local.
constexpr uint16_t kFileAttachAttributes = 403;

// "31 Dec 26  10:00:00".
std::string NetmailDateText(const DateTime7& t);
// The stored message: the header followed by CR LF (an empty text).
std::vector<uint8_t> EncodeNetmail(const NetmailHeader& h);
// One more than the highest number among the message files in the directory
// (n.MSG, in either case; a name that is not a number counts 0), at least 2.
int NextMessageNumber(const std::filesystem::path& netmail_dir);

// The file's full path as the mail software is given it.
std::string MailPath(const std::filesystem::path& file);
// Renames without replacing a file of the new name; false (errno set) when
// that name is taken or the rename fails.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// What became of one request to send a file.
struct SendOutcome {
  bool Sent = false;
  std::string Refusal;      // why not, for the sysop's screen and ERRORS.LOG
  std::filesystem::path Written;  // the message or flow file written
};

// The file-attach message asking for the file to be sent to the kingdom, as
// number.msg of the netmail directory (lower case: the tosser on this system
// opens only that): its path and bytes, or why none can be written.
struct NetmailMessage {
  std::filesystem::path Path;
  std::vector<uint8_t> Bytes;
  std::string Refusal;
};
NetmailMessage ComposeNetmail(Game& g, const std::filesystem::path& file, int kingdom, int number);
// Writes n.msg into the netmail directory (lower case: the tosser on this
// system opens only that), put in place whole.
SendOutcome SendFileByNetmail(Game& g, const std::filesystem::path& file, int kingdom);
// Adds the file's path to the flow file of the kingdom's address in the
// mailer's outbound, holding the address's busy flag while it writes; a path
// the flow file already names is not added again.
SendOutcome AppendToFlowFile(Game& g, const std::filesystem::path& file, int kingdom,
                             bool delete_after_sending = false);
// The mailer alone sends the file as it is when it calls, and a packet file
// of the same day may be replaced before that: so what it is given is a copy
// of the file in a folder of its own below OUTBOUND\SPOOL, under the same
// name, which the mailer deletes once it is sent.
SendOutcome SendCopyByFlowFile(Game& g, const std::filesystem::path& file, int kingdom);

// --- packet files handed over, each in a folder of its own ---
// OUTBOUND/SPOOL below the game directory.
std::filesystem::path SpoolDir(const Game& g);
// A new folder of the spool, made exclusively (so no file waiting to be sent
// is ever replaced); empty when none can be made.
std::filesystem::path NewSpoolFolder(Game& g);

// The second of a packet file. binkd takes an arriving file whose name,
// size and time (within 2 s) equal one already in its inbound for that one,
// and confirms it: the sender deletes it. Packet names carry no sender and
// sizes repeat, so every kingdom has a window of its own: the listed
// kingdoms in number order take kFileTimeSlot seconds each of a cycle, and
// a file's time lies in the first second of its sender's window, later than
// the last one it used. The tosser stamps its copy of an attached file when
// it exports it: on the netmail way the run ends at the start of its window
// (the tosser runs right after it).
inline constexpr int64_t kFileTimeSlot = 5;
struct FileTimeWindow {
  int Index = 0;  // among the listed kingdoms
  int Count = 1;
};
FileTimeWindow OwnWindow(const Game& g);
// The last first second of the window at or before `now` (seconds since
// 1970), later than `last`; the next one when that is not later.
int64_t ChooseFileTime(FileTimeWindow w, int64_t now, int64_t last);
// Milliseconds from `now_ms` (since 1970) to the next start of the window; 0
// inside its first second.
int64_t WaitForWindowMs(FileTimeWindow w, int64_t now_ms);
// The clock's local time as seconds since 1970.
int64_t UnixSeconds(const DateTime7& t);

// What a hand-over puts into the commit beside the packet file: for the
// tosser a message under a scratch name the tosser does not read (it is
// renamed to its n.msg once the commit is done), for the mailer a note in
// the file's folder (the flow line is added once the commit is done and
// the note goes after it).
struct HandOver {
  std::filesystem::path Announcement;  // absolute
  std::vector<uint8_t> Bytes;
  std::string Refusal;
};
HandOver PrepareHandOver(Game& g, const std::filesystem::path& file, int kingdom, int64_t file_time);
// The last step of a hand-over whose commit is done: the scratch message
// renamed to the next free n.msg, or the flow line added (only when the
// flow file does not already name the file and the file still waits) with
// the file's time set. Run again after a kill it hands nothing over twice:
// a scratch message that is gone was renamed, a note that is gone was done.
SendOutcome CompleteHandOver(Game& g, const std::filesystem::path& announcement);
// Completes every hand-over a run left unfinished (killed, or refused by
// the mailer's busy flag); each refusal as a line.
std::vector<std::string> CompleteLeftHandOvers(Game& g);
// Whether a message of ours for a file of the spool waits in the netmail
// directory for the tosser.
bool MessagesWaitForTosser(Game& g);
// Removes the spool folders whose files the mail software has taken: empty
// ones (the mailer deletes what it sent), and those whose netmail message
// the tosser has exported (it sends its own copy).
void TidySpool(Game& g);

// The game's busy flag holds its process id. A flag whose process is gone,
// or that is older than kStaleBusyFlagSeconds, is left over by a program
// that was killed: it is removed (the line says so).
inline constexpr int64_t kStaleBusyFlagSeconds = 600;
struct BusyFlagCheck {
  bool Removed = false;
  std::string Holder;  // whose flag it is, for the refusal
  std::string Line;    // for ERRORS.LOG when one was removed
};
BusyFlagCheck CheckBusyFlag(Game& g, const std::filesystem::path& busy);

// The file-attach notices the tosser stores for received files, addressed
// to "CTS System", whose file is no longer in the inbound (the game took
// it): removed. `ours` tells a file name of this game's traffic.
int RemoveTakenNotices(Game& g, bool (*ours)(const Game&, const std::string& upper_name));

// The way PLANDATA.BBS sets for this board.
SendOutcome SendFileToKingdom(Game& g, const std::filesystem::path& file, int kingdom);

}  // namespace cts
