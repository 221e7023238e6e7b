#include "platform/line/line_kinds.h"

#include "platform/line/enter_pairs.h"
#include "platform/line/gathered_line.h"
#include "platform/line/serial_line.h"
#include "platform/line/standard_line.h"
#include "platform/line/telnet_line.h"
#include "platform/line/utf8_line.h"

namespace cts {

namespace {

// A serial line, and a terminal on standard input, carry whatever the
// caller's terminal sends for Enter. The serial line sends each piece it is
// given as it comes, so the door's writes are gathered in front of it (the
// other kinds gather their output themselves).
Result<std::unique_ptr<CallerLine>> OpenSerialKind(const LineSpec& spec, Clock& clock) {
  Result<std::unique_ptr<CallerLine>> line = spec.Descriptor >= 0
                                                 ? OpenSerialDescriptor(spec.Descriptor, spec.Speed, clock)
                                                 : OpenSerialLine(spec.Port, spec.Speed, clock);
  if (!line) return line;
  return std::unique_ptr<CallerLine>(
      std::make_unique<EnterPairLine>(std::make_unique<GatheredLine>(std::move(*line))));
}

Result<std::unique_ptr<CallerLine>> OpenStandardKind(const LineSpec&, Clock& clock) {
  Result<std::unique_ptr<CallerLine>> line = OpenStandardLine(clock);
  if (!line) return line;
  return std::unique_ptr<CallerLine>(std::make_unique<EnterPairLine>(std::move(*line)));
}

// Telnet knows its own Enter (CR LF, CR NUL, CR).
Result<std::unique_ptr<CallerLine>> OpenTelnetKind(const LineSpec& spec, Clock& clock) {
  return OpenTelnetLine(spec.Descriptor, clock);
}

// Every kind that has a line (local play has none).
constexpr LineKindEntry kKinds[] = {
    {LineKind::Serial, "serial", &OpenSerialKind},
    {LineKind::Standard, "standard input and output", &OpenStandardKind},
    {LineKind::Telnet, "telnet", &OpenTelnetKind},
};

// The row of a kind; null for local play.
const LineKindEntry* FindLineKind(LineKind kind) {
  for (const LineKindEntry& k : kKinds)
    if (k.Kind == kind) return &k;
  return nullptr;
}

}  // namespace

Result<std::unique_ptr<CallerLine>> OpenLine(const LineSpec& spec, Clock& clock) {
  const LineKindEntry* kind = FindLineKind(spec.Kind);
  if (!kind) return Status::Error(kErrFileNotOpen, "This kind of line cannot be opened.");
  Result<std::unique_ptr<CallerLine>> line = kind->Open(spec, clock);
  if (line && spec.Utf8) *line = std::make_unique<Utf8Line>(std::move(*line));
  return line;
}

LineOpener StandardLineOpener(Clock& clock) {
  return [&clock](const LineSpec& spec) { return OpenLine(spec, clock); };
}

}  // namespace cts
