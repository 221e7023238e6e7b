// QHDOOR: turns the BBS's drop file into DOORFILE.QH in the current directory.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/standard_streams.h"
#include "qhdoor/converter.h"

int main(int argc, char** argv) {
  cts::TakeClosedStandardStreams();  // before anything is opened
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string message;
  int code = cts::qhdoor::RunQhDoor(args, "", &message);
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  return code;
}
