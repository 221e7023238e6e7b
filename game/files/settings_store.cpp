/*
 * Reads the extra settings from disk into g.extra and writes them back, creating them from the
 * defaults when the file is absent; a failed read or write ends the program through
 * EndOnFileFailure.
 */
#include "game/files/settings_store.h"

#include <string>

#include "game/files/file_failure.h"

namespace cts {

void LoadExtraSettings(Game& g) {
  // The file is read into a local, so g.extra takes over only a complete, successful read.
  ExtraSettings s;
  const FileRead read = ReadExtraSettingsFile(g.File(kExtraSettingsFile), s);
  if (read.missing()) {
    // A store that is there but cannot be read is not replaced by the defaults.
    if (!IsNotThere(read.status)) EndOnFileFailure(read.status);
    g.extra = ExtraSettings{};
    SaveExtraSettings(g);
    return;
  }
  if (read.kind == ReadStatus::Failed) {
    if (read.damaged) {
      LocalConsole& c = g.platform.console;
      c.Write(std::string(kExtraSettingsFile) + " is damaged, " + read.status.reason + "\r\n");
      c.Write("Correct it, or delete it to start again from the defaults.\r\n");
      c.Present();
    }
    EndOnFileFailure(read.status);
  }
  g.extra = s;
}

void SaveExtraSettings(Game& g) {
  if (Status st = WriteExtraSettingsFile(g.File(kExtraSettingsFile), g.extra, g.faults); !st) EndOnFileFailure(st);
}

}  // namespace cts
