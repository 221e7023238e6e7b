#include "game/data/news.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "game/data/codec.h"
#include "game/data/file_io.h"
#include "game/data/game_files.h"
#include "platform/exit.h"

namespace cts {

// --- news ---

std::string NewsHeaderLine(const DateTime7& date) {
  return "Cinder Thrones Supreme v0.0601\xE2: News File         " + std::to_string(date.Month) + "-" +
         std::to_string(date.Day) + "-" + std::to_string(date.Year);
}

void AddNews(Game& g, std::string_view text) {
  std::string entry(text);
  entry += "\r\n\r\n";
  if (int err = AppendToFile(g.File("CTNEWS.TOD"), entry); err != 0) EndProgram(err);
}

void RollNews(Game& g) {
  const DateTime7 today = ReadClock(g.GetClock());
  const auto tod = g.File("CTNEWS.TOD");
  const auto yes = g.File("CTNEWS.YES");
  if (!FileExists(tod)) {
    if (int err = DeleteFileIfExists(yes); err != 0) EndProgram(err);
    return;
  }
  // Yesterday's file goes, today's becomes yesterday's and a new one starts,
  // in one step: a failure on the way leaves both files as they were.
  const std::string header = NewsHeaderLine(today) + "\r\n\r\n\r\n";
  if (int err = RollFile(tod, yes, std::span<const uint8_t>(
                                       reinterpret_cast<const uint8_t*>(header.data()), header.size()));
      err != 0)
    EndProgram(err);
}

// --- reports ---

std::vector<uint8_t> EncodeReportRecord(const ReportRecord& r) {
  ByteWriter w;
  w.I32(r.RecipientId);
  for (const auto& line : r.ReportLines) w.ShortString(line, kReportLineLength);
  w.Real6(r.ReportStamp);
  return w.Take();
}

bool DecodeReportRecord(std::span<const uint8_t> bytes, ReportRecord& out) {
  if (bytes.size() < kReportRecordSize) return false;
  ByteReader r(bytes.first(kReportRecordSize));
  ReportRecord rec;
  rec.RecipientId = r.I32();
  for (auto& line : rec.ReportLines) line = r.ShortString(kReportLineLength);
  rec.ReportStamp = r.Real6();
  if (!r.Ok()) return false;
  out = std::move(rec);
  return true;
}

void ClearReport(Game& g, ReportRecord& r) {
  r.RecipientId = 0;
  for (auto& line : r.ReportLines) line.clear();
  r.ReportStamp = g.Today;
}

void AddReport(Game& g, std::string_view text, int16_t recipient_id) {
  ReportRecord r;
  ClearReport(g, r);
  r.RecipientId = recipient_id;
  r.ReportLines[0] = std::string(text.substr(0, kReportLineLength));
  AppendReport(g, r);
}

namespace {

// Closes the descriptor on every way out, including the end of the program.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

void WriteRecordAt(int fd, const std::vector<uint8_t>& bytes, off_t offset) {
  if (int err = WriteAllAt(fd, bytes, offset); err != 0) EndProgram(err);
}

// Reads one whole record at offset; false at the end of the file (a
// part-written record at the end counts as the end).
bool ReadRecordAt(int fd, std::vector<uint8_t>& buf, off_t offset) {
  buf.assign(kReportRecordSize, 0);
  size_t done = 0;
  while (done < buf.size()) {
    ssize_t n = ::pread(fd, buf.data() + done, buf.size() - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) EndProgram(FileErrorCode(errno, false));
    if (n == 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void AppendReport(Game& g, const ReportRecord& r) {
  const auto path = g.File("REPORTS.CT");
  FileHandle f(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (f.Get() < 0) EndProgram(FileErrorCode(errno, true));
  struct stat st {};
  if (::fstat(f.Get(), &st) != 0) EndProgram(FileErrorCode(errno, false));
  // After the last whole record: a part-written record left by a crash is
  // overwritten rather than shifting every later record.
  const off_t end = (st.st_size / static_cast<off_t>(kReportRecordSize)) *
                    static_cast<off_t>(kReportRecordSize);
  if (int err = WriteAllAt(f.Get(), EncodeReportRecord(r), end); err != 0) {
    (void)::ftruncate(f.Get(), st.st_size);  // what the disk took in part goes again
    EndProgram(err);
  }
}

void ShowReports(Game& g) {
  if (!g.HasEmpire()) return;
  const auto path = g.File("REPORTS.CT");
  FileHandle f(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (f.Get() < 0) {
    if (errno == ENOENT) return;
    EndProgram(FileErrorCode(errno, false));
  }
  const int32_t me = g.CurrentEmpire().EmpireId;
  Door& door = g.door;
  int printed = 0;
  std::vector<uint8_t> buf;
  for (off_t offset = 0; ReadRecordAt(f.Get(), buf, offset);
       offset += static_cast<off_t>(kReportRecordSize)) {
    ReportRecord rec;
    DecodeReportRecord(buf, rec);  // a whole record always decodes
    if (rec.RecipientId == me) {
      door.NewLine();
      door.SetColour(7);
      int lines = 0;
      for (const auto& line : rec.ReportLines) {
        if (line.empty()) continue;
        door.WriteWrapped(line);
        ++lines;
      }
      if (lines > 1) {
        door.NewLine();
        ++lines;
      }
      printed += lines;
      ClearReport(g, rec);
      // Only a record that was shown is written back.
      WriteRecordAt(f.Get(), EncodeReportRecord(rec), offset);
    }
    if (printed >= 22) {
      door.Pause();
      printed = 0;
    }
  }
}

bool ReportStillDeliverable(const Game& g, const ReportRecord& r) {
  if (r.RecipientId <= 0) return false;  // shown, or empty
  for (const EmpireRecord& e : g.rec.Empires)
    if (e.EmpireId == r.RecipientId) return true;
  return false;
}

void CompactReports(Game& g) {
  const auto path = g.File("REPORTS.CT");
  std::vector<uint8_t> bytes;
  int err = 0;
  switch (ReadWholeFile(path, bytes, &err)) {
    case ReadStatus::Missing:
      if (IsNotThere(err)) return;
      EndProgram(err);
    case ReadStatus::Failed:
      EndProgram(err);
    case ReadStatus::Ok:
      break;
  }
  std::vector<uint8_t> kept;
  for (size_t pos = 0; pos + kReportRecordSize <= bytes.size(); pos += kReportRecordSize) {
    const auto record = std::span<const uint8_t>(bytes).subspan(pos, kReportRecordSize);
    ReportRecord r;
    if (!DecodeReportRecord(record, r) || !ReportStillDeliverable(g, r)) continue;
    // Written back sound: a damaged length byte is clamped as it was read.
    const auto sound = EncodeReportRecord(r);
    kept.insert(kept.end(), sound.begin(), sound.end());
  }
  if (kept == bytes) return;  // nothing to drop or mend
  if (int e = WriteFileThrough(path, g.File("REPORTS.PAK"), kept); e != 0) EndProgram(e);
}

}  // namespace cts
