/*
 * Looks up a path whose last component may differ in case; parent directories must match as
 * written, and a directory error just gives the path back.
 */
#include "platform/file_names.h"

#include <strings.h>

#include <system_error>

namespace cts {

std::filesystem::path FindFileAnyCase(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec) || path.filename().empty()) return path;
  // A bare name is searched for in the current directory and returned bare.
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  const std::string want = path.filename().string();
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (strcasecmp(name.c_str(), want.c_str()) == 0)
      return path.has_parent_path() ? dir / name : std::filesystem::path(name);
  }
  return path;
}

}  // namespace cts
