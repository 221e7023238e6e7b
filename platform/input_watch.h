// How a source of input (the caller's line, the local keyboard) is watched
// while the program sleeps in a wait for it (Clock::WaitForInput): by a
// descriptor (0 or more) that turns readable when input, or the end of the
// input, arrives; or, without one, by one of these.
#pragma once

namespace cts {

// No descriptor: the source is asked again every few ms (a test's script).
inline constexpr int kAskInSteps = -1;
// No descriptor needed: no input can arrive from it while the program waits.
inline constexpr int kNothingComes = -2;

}  // namespace cts
