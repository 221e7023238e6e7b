// Sending on a descriptor that the game does not own alone (a socket, its
// standard output): never blocks in the system, and waits for a peer that
// does not read for a bounded time only.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/clock.h"

namespace cts {

enum class SendEnd { Sent, Stalled, Failed };

// Writes all of `bytes` to fd (with send() on a socket, write() otherwise),
// waiting up to 10 ms at a time on the clock (less once fd is writable again)
// while the peer takes nothing, for at most limit_ms in all.
SendEnd SendBounded(int fd, bool socket, std::string_view bytes, Clock& clock, int64_t limit_ms);

}  // namespace cts
