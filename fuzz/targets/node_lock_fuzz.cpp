// INUSE.FLG's last line, which names the process and the machine that wrote
// the lock: a line that reads is written back into the same line, and names
// a process number above 0 and a boot and a namespace without blanks.
#include "fuzz/fuzz_target.h"
#include "game/files/node_lock.h"

CTS_FUZZ_TARGET(node_lock) {
  const std::string_view line = cts::fuzz::AsText(data);
  const std::optional<cts::NodeLockWriter> w = cts::ParseNodeLockWriter(line);
  if (!w) return;
  FUZZ_CHECK(w->Pid > 0);
  FUZZ_CHECK(w->Boot.find(' ') == std::string::npos && w->Namespace.find(' ') == std::string::npos);
  const std::string written = cts::FormatNodeLockWriter(*w);
  const std::optional<cts::NodeLockWriter> again = cts::ParseNodeLockWriter(written);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == *w);
  FUZZ_CHECK(cts::FormatNodeLockWriter(*again) == written);
}
