#include "platform/line/line_kinds.h"

#include "platform/line/enter_pairs.h"
#include "platform/line/serial_line.h"

namespace cts {

namespace {

// A serial line carries whatever the caller's terminal sends for Enter.
std::unique_ptr<CallerLine> OpenSerialKind(const LineSpec& spec, Clock& clock, std::string* error) {
  std::unique_ptr<CallerLine> line = OpenSerialLine(spec.Port, spec.Speed, error, clock);
  if (!line) return line;
  return std::make_unique<EnterPairLine>(std::move(line));
}

constexpr LineKindEntry kKinds[] = {
    {LineKind::Serial, "serial", &OpenSerialKind},
};

}  // namespace

std::span<const LineKindEntry> LineKinds() { return kKinds; }

const LineKindEntry* FindLineKind(LineKind kind) {
  for (const LineKindEntry& k : kKinds)
    if (k.Kind == kind) return &k;
  return nullptr;
}

std::unique_ptr<CallerLine> OpenLine(const LineSpec& spec, Clock& clock, std::string* error) {
  const LineKindEntry* kind = FindLineKind(spec.Kind);
  if (!kind) {
    if (error) *error = "This kind of line cannot be opened.";
    return nullptr;
  }
  return kind->Open(spec, clock, error);
}

LineOpener StandardLineOpener(Clock& clock) {
  return [&clock](const LineSpec& spec, std::string* error) { return OpenLine(spec, clock, error); };
}

}  // namespace cts
