/*
 * Keeps the process-wide target list that registrars fill, turns failed checks into exceptions,
 * and lends targets one lazily made scratch directory.
 */
#include "fuzz/fuzz_target.h"

#include <stdlib.h>

#include <system_error>

namespace cts::fuzz {

std::vector<Target>& Targets() {
  // Built on first call, so registrars in other files can add to it during static initialization,
  // whatever their order.
  static std::vector<Target> targets;
  return targets;
}

void Fail(const char* file, int line, const char* what) {
  throw CheckFailed(std::string(file) + ":" + std::to_string(line) + ": property does not hold: " +
                    what);
}

namespace {

struct Scratch {
  Scratch() {
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "cts_fuzz_XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
    else path = base;
  }
  ~Scratch() {
    std::error_code ec;
    // When mkdtemp failed, path is the shared base directory; the prefix test keeps that from
    // being deleted.
    if (path.filename().string().rfind("cts_fuzz_", 0) == 0) std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

}  // namespace

const std::filesystem::path& ScratchDir() {
  static Scratch scratch;
  return scratch.path;
}

}  // namespace cts::fuzz
