// A program started with standard input, output or error closed would hand
// out those descriptors to the first files it opens: a caller's line opened
// as descriptor 0 would then be read as the sysop's keyboard too.
#pragma once

namespace cts {

// Opens /dev/null for every closed descriptor 0 to 2, lowest first. Called
// first thing in main, before anything else is opened.
void TakeClosedStandardStreams();

}  // namespace cts
