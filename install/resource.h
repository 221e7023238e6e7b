// RESOURCE.DAT: the plain-text settings of the family's other game, kept in
// the game directory. The installer sets or removes single keys and keeps
// every other line; it writes each line with a single line feed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cts::install {

// A setting line: the key padded with blanks to 23 characters, a blank and
// the value.
std::string ResourceLine(std::string_view key, std::string_view value);

// Sets `key` to `value`, or removes it when there is no value, in
// dir + "RESOURCE.DAT". The key matches every line that begins with it,
// whatever the case; the first such line takes the new setting and the others
// go. The new copy is written as RESOURCE.$$$, the old file becomes
// RESOURCE.BAK. Failures are not reported.
void SetResource(const std::string& dir, std::string_view key,
                 std::optional<std::string_view> value);

}  // namespace cts::install
