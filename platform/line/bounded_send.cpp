/*
 * Pushes bytes out through a descriptor, resuming after partial writes and waiting on the clock
 * between refusals.
 */
#include "platform/line/bounded_send.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace cts {

SendEnd SendBounded(int fd, bool socket, std::string_view bytes, Clock& clock, int64_t limit_ms) {
  constexpr int kWaitMs = 10;
  size_t done = 0;
  const int64_t since = clock.MonotonicMs();
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; write() takes no flags,
    // so fd itself must be non-blocking.
    const ssize_t n = socket ? send(fd, bytes.data() + done, bytes.size() - done,
                                    MSG_DONTWAIT | MSG_NOSIGNAL)
                             : write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Time counts from entry, so partial progress does not restart the limit.
      if (clock.MonotonicMs() - since >= limit_ms) return SendEnd::Stalled;
      clock.WaitForOutput(kWaitMs, fd);  // ends as soon as the peer reads
      continue;
    }
    return SendEnd::Failed;
  }
  return SendEnd::Sent;
}

}  // namespace cts
