// What the failure walks share: the file operations a walk makes fail in
// turn, their names, a picture of a game directory's files, putting one back,
// and the files that differ between two pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/file.h"
#include "tests/support/files.h"

namespace cts::test {

// A game directory's files by their path there.
using DirImage = std::map<std::string, std::vector<uint8_t>>;

// The files directly in dir, by name.
inline DirImage Image(const std::filesystem::path& dir) {
  DirImage image;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    image[entry.path().filename().string()] = ReadBytes(entry.path());
  return image;
}

// Makes dir hold exactly the files of image again.
inline void Restore(const std::filesystem::path& dir, const DirImage& image) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove(entry.path());
  for (const auto& [name, bytes] : image) WriteBytes(dir / name, bytes);
}

// Every operation the commit makes on the disk (it makes no links).
inline constexpr FileOp kWalkedOps[] = {FileOp::Write, FileOp::Sync, FileOp::Rename};

inline const char* OpName(FileOp op) {
  switch (op) {
    case FileOp::Write: return "write";
    case FileOp::Sync: return "sync";
    case FileOp::Rename: return "rename";
  }
  return "?";
}

// Runs step with the nth operation of kind op on faults (the plan the
// game's file calls are handed) killing the program before it runs
// (SimulatedCrash); true when it did.
template <class Step>
bool KilledAt(FaultPlan& faults, FileOp op, int nth, Step&& step) {
  faults.Arrange(op, nth, kCrashHere);
  bool killed = false;
  try {
    step();
  } catch (const SimulatedCrash&) {
    killed = true;
  }
  faults.Clear();
  return killed;
}

// The names of the files that differ between two images ("" when none).
inline std::string Differences(const DirImage& a, const DirImage& b) {
  std::string out;
  for (const auto& [name, bytes] : a) {
    auto it = b.find(name);
    if (it == b.end()) out += name + " is new; ";
    else if (it->second != bytes) out += name + " changed; ";
  }
  for (const auto& [name, bytes] : b)
    if (!a.count(name)) out += name + " is gone; ";
  return out;
}

}  // namespace cts::test
