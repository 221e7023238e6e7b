/*
 * Moves names in and out of the record's length-prefixed cells; callers must pass a slot in 0..24,
 * for both methods index directly.
 */
#include "game/records/planet_records.h"

#include <algorithm>

namespace cts {

std::string PlanetRecord::EmpireName(int slot) const {
  const auto& cell = EmpireNameCells[static_cast<size_t>(slot)];
  const size_t len = std::min<size_t>(cell[0], cell.size() - 1);
  return std::string(reinterpret_cast<const char*>(cell.data() + 1), len);
}

void PlanetRecord::SetEmpireName(int slot, std::string_view name, uint8_t fill) {
  auto& cell = EmpireNameCells[static_cast<size_t>(slot)];
  // Filling first leaves the filler only in the bytes after the name.
  cell.fill(fill);
  const size_t len = std::min(name.size(), cell.size() - 1);
  cell[0] = static_cast<uint8_t>(len);
  std::copy_n(name.begin(), len, cell.begin() + 1);
}

}  // namespace cts
