// Every fuzz target over its seed files and over every input that once
// broke it: the normal test run keeps the fuzzers' findings fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace cts::fuzz {
namespace {

namespace fs = std::filesystem;
const fs::path kFuzzDir = CTS_FUZZ_DIR;

std::vector<uint8_t> Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files of a folder, in name order (none when it is missing).
std::vector<fs::path> FilesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  if (fs::is_directory(dir))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(FuzzReplay, EveryTargetHoldsOnItsSeedsAndKeptInputs) {
  ASSERT_FALSE(Targets().empty());
  for (const Target& t : Targets()) {
    const auto seeds = FilesIn(kFuzzDir / "corpus" / t.Name);
    EXPECT_FALSE(seeds.empty()) << t.Name << " has no seed files in fuzz/corpus/" << t.Name;
    auto inputs = seeds;
    for (const auto& p : FilesIn(kFuzzDir / "regressions" / t.Name)) inputs.push_back(p);
    for (const fs::path& p : inputs) {
      const std::vector<uint8_t> bytes = Read(p);
      try {
        t.Run(Input(bytes));
      } catch (const CheckFailed& e) {
        ADD_FAILURE() << t.Name << " on " << p << ": " << e.what();
      }
    }
  }
}

TEST(FuzzReplay, EveryKeptInputBelongsToATarget) {
  for (const auto& dir : {kFuzzDir / "corpus", kFuzzDir / "regressions"}) {
    for (const auto& e : fs::directory_iterator(dir)) {
      if (!e.is_directory()) continue;
      const std::string name = e.path().filename().string();
      bool known = false;
      for (const Target& t : Targets()) known = known || name == t.Name;
      EXPECT_TRUE(known) << e.path() << " names no fuzz target";
    }
  }
}

}  // namespace
}  // namespace cts::fuzz
