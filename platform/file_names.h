// Files copied from DOS arrive in any case (cts.ans, Bulletin.Lst): a file
// the game only reads is found by its name in another case when the exact
// name is missing.
#pragma once

#include <filesystem>

namespace cts {

// The path itself when it exists; otherwise the one entry of its directory
// whose name equals its file name but for case (the first found when there
// are several); otherwise the path unchanged.
std::filesystem::path FindFileAnyCase(const std::filesystem::path& path);

}  // namespace cts
