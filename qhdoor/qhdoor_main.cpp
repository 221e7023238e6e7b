// QHDOOR: turns the BBS's drop file into DOORFILE.QH in the current directory.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/standard_streams.h"
#include "qhdoor/converter.h"

int main(int argc, char** argv) {
  cts::TakeClosedStandardStreams();  // before anything is opened
  std::vector<std::string> args(argv + 1, argv + argc);
  const cts::Status done = cts::qhdoor::RunQhDoor(args, "");
  if (!done) std::fprintf(stderr, "%s\n", done.reason.c_str());
  return done.code;
}
