#include "game/files/pending_file.h"

#include <string>

#include "base/file.h"
#include "game/context.h"
#include "game/files/file_failure.h"

namespace cts {

std::optional<std::vector<uint8_t>> ReadPendingFile(const std::filesystem::path& file) {
  Result<std::vector<uint8_t>> bytes = ReadFileBytes(file);
  if (bytes) return std::move(*bytes);
  // There, but not to be read: never taken for an empty file (which the
  // next rewrite would put in its place).
  if (!IsNotThere(bytes.status())) EndOnFileFailure(bytes.status());
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> ReadPendingFile(Game& g, std::string_view name) {
  Result<std::optional<std::vector<uint8_t>>> view = CommitView(g.dir, g.Pending, name);
  if (!view) EndOnFileFailure(view.status());
  return std::move(*view);
}

void PutPendingFile(Game& g, std::string_view name, std::vector<uint8_t> bytes) {
  g.Pending.Put(std::string(name), std::move(bytes));
}

void AppendPendingRecord(Game& g, std::string_view name, size_t record_size, std::span<const uint8_t> record) {
  g.Pending.Append(name, record_size, record);
}

}  // namespace cts
