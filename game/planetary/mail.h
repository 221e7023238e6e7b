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
// Removes the folders of the spool whose copies the mailer has sent.
void TidySpool(Game& g);
// The way PLANDATA.BBS sets for this board.
SendOutcome SendFileToKingdom(Game& g, const std::filesystem::path& file, int kingdom);

}  // namespace cts
