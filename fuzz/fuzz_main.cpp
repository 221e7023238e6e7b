// The libFuzzer entry of one fuzz program: it runs the one target linked in.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& targets = cts::fuzz::Targets();
  if (targets.size() != 1) {
    std::fprintf(stderr, "a fuzz program links exactly one target (%zu here)\n", targets.size());
    std::abort();
  }
  try {
    targets.front().Run(cts::fuzz::Input(data, size));
  } catch (const cts::fuzz::CheckFailed& e) {
    std::fprintf(stderr, "%s\n", e.what());
    std::abort();
  }
  return 0;
}
