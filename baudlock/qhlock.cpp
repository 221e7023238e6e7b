/*
 * Puts a locked baud rate into the door file and reports the outcome on the local console.
 * RunQhlock reads the whole file, has ReadForLock split it into a name and six numbers, changes
 * one number and replaces the file; the checks that end the run early all come before that
 * replacement. RenderConsoleRows is a separate step for afterwards, turning the rows drawn on the
 * same console into UTF-8 text.
 */
#include "baudlock/qhlock.h"

#include <cstdint>

#include "base/doorfile.h"
#include "base/file.h"
#include "platform/cp437.h"
#include "platform/exit.h"
#include "platform/terminal_presenter.h"

namespace cts {

namespace {

// PC text attributes: the foreground is in the low four bits, the background in the next three,
// blink in the top one. So 23 is 0x17, light grey on blue.
constexpr uint8_t kAttrNormal = 7;
constexpr uint8_t kAttrFrame = 25;
constexpr uint8_t kAttrBracket = 19;
constexpr uint8_t kAttrName = 31;
constexpr uint8_t kAttrText = 23;
constexpr uint8_t kAttrMarker = 158;

// Below this a parameter is not a modem speed; it is passed over quietly.
constexpr int64_t kLowestLockedBaud = 300;
constexpr int64_t kHighestLockedBaud = 65535;


constexpr const char* kNewLine = "\r\n";

class Screen {
 public:
  explicit Screen(LocalConsole& con) : con_(con) {}
  void Write(uint8_t attr, std::string_view text) {
    con_.SetTextAttr(attr);
    con_.Write(text);
  }
  void Text(std::string_view text) { Write(kAttrText, text); }
  void NewLine() { con_.Write(kNewLine); }
  // The error marker: a blank, a block and a blank in bright white on red,
  // blinking; the message goes on in the text colour.
  void Marker() {
    Write(kAttrMarker, " \xFE ");
    con_.SetTextAttr(kAttrText);
  }
  void Rule() { Write(kAttrFrame, std::string(80, '\xC4')); }
  LocalConsole& con() { return con_; }

 private:
  LocalConsole& con_;
};

void DrawHeader(Screen& s) {
  LocalConsole& con = s.con();
  // Clear the current line and the two below it, and come back.
  con.SetTextAttr(kAttrNormal);
  con.Write("\r");
  con.ClrEol();
  for (int i = 0; i < 2; ++i) {
    con.Write("\n");
    con.ClrEol();
  }
  // Counted back from the present row, not from one saved earlier, so it still fits if the line
  // feeds scrolled the screen.
  con.GotoXY(1, con.WhereY() - 2);
  // The title row fills 80 columns: 65 + 1 + 10 + 1 + 3.
  s.Write(kAttrFrame, std::string(65, '\xC4'));
  s.Write(kAttrBracket, "[");
  s.Write(kAttrName, "QHLOCK 1.0");
  s.Write(kAttrBracket, "]");
  s.Write(kAttrFrame, "\xC4\xC4\xC4");
  con.SetTextAttr(kAttrText);
}

void DrawFooter(Screen& s) {
  s.NewLine();
  s.Rule();
  s.con().SetTextAttr(kAttrNormal);
  s.con().ClrEol();
}

struct ReadResult {
  std::string name;
  int32_t numbers[6] = {};
  int bad_line = 0;  // 2..7 when a number could not be kept
  TextNumberError error = TextNumberError::None;
  std::string bad_word;
};

ReadResult ReadForLock(std::string_view bytes) {
  ReadResult r;
  TextFileReader in(bytes);
  r.name = in.ReadLine(255);
  for (int n = 0; n < 6; ++n) {
    // Only the baud rate gets the unsigned 16-bit range: 38400 is a valid speed but lies above
    // INT16_MAX.
    const bool baud = n == 3;  // line 5
    TextNumber<int64_t> v =
        baud ? in.ReadInteger(0, UINT16_MAX) : in.ReadInteger(INT16_MIN, INT16_MAX);
    if (!v.ok()) {
      r.bad_line = n + 2;
      r.error = v.error;
      r.bad_word = std::string(in.LastWord());
      return r;
    }
    r.numbers[n] = static_cast<int32_t>(v.value);
  }
  return r;
}

}  // namespace

int RunQhlock(LocalConsole& console, const std::filesystem::path& dir,
              const std::vector<std::string>& args) {
  Screen s(console);
  DrawHeader(s);
  const std::filesystem::path path = dir / kDoorFileName;

  std::string bytes;
  const ReadStatus status = ReadWholeFile(path, bytes);
  if (status == ReadStatus::Failed) return kErrDiskRead;
  if (status == ReadStatus::Missing) {
    s.Marker();
    s.Text("Error:  \"DOORFILE.QH\" not found");
    DrawFooter(s);
    return 0;
  }

  ReadResult file = ReadForLock(bytes);
  if (file.bad_line != 0) {
    // A number line the utility cannot keep: the file is left as it is.
    s.Marker();
    if (file.error == TextNumberError::NotNumeric) {
      s.Text("Error:  line " + std::to_string(file.bad_line) + " of \"DOORFILE.QH\" is not a number:  " +
             file.bad_word);
    } else {
      s.Text("Error:  line " + std::to_string(file.bad_line) + " of \"DOORFILE.QH\" is out of range:  " +
             file.bad_word);
      s.NewLine();
      s.Text("   DOORFILE.QH left unchanged.");
    }
    DrawFooter(s);
    return file.error == TextNumberError::NotNumeric ? kErrInvalidNumeric : 0;
  }

  if (args.empty()) {
    s.Text(" \xFE Warning:  no parameter on command line.");
    s.NewLine();
    s.Text("   See QHLOCK.DOC for more information.");
    DrawFooter(s);
    return 0;
  }

  // A reference into the array, so assigning to it changes what FormatDoorFileLines is given
  // below.
  int32_t& baud = file.numbers[3];
  const std::string& parameter = args[0];
  // Parsed over the full 64-bit range so that 70000 counts as a number that is too high, not as
  // something that is no number; each has its own message.
  TextNumber<int64_t> wanted = ParseDecimal(parameter, INT64_MIN, INT64_MAX);
  if (wanted.error == TextNumberError::NotNumeric) {
    s.Marker();
    s.Text("Invalid Parameter:  " + parameter);
    s.NewLine();
    s.Text("   parameter should be baud rate with which to lock QHE.");
    s.NewLine();
  } else if (!wanted.ok() || wanted.value > kHighestLockedBaud) {
    // A speed the door file's baud line cannot hold.
    s.Marker();
    s.Text("Invalid Parameter:  " + parameter);
    s.NewLine();
    s.Text("   the highest baud rate that can be locked is 65535.");
    s.NewLine();
  } else if (wanted.value >= kLowestLockedBaud) {
    // Reached only for 300 to 65535, so the cast loses nothing. A lower number, such as 299,
    // matches no branch and leaves baud as it was read.
    baud = static_cast<int32_t>(wanted.value);
  }

  // Built from the name and the six numbers alone. This also runs after a refused parameter; baud
  // then still holds the value from the file, and the closing line shows that one.
  const std::string text = FormatDoorFileLines(file.name, file.numbers);
  if (const Status st = ReplaceFile(path, text); !st) {
    return st.code == kErrDiskWrite ? kErrDiskWrite : kErrAccessDenied;
  }
  s.Text(" > Locked baud rate to:  " + std::to_string(baud));
  DrawFooter(s);
  return 0;
}

// Rows and columns count from 1 and last is included; a range with first above last gives an empty
// string.
std::string RenderConsoleRows(const LocalConsole& console, int first, int last, bool colour) {
  std::string out;
  for (int row = first; row <= last; ++row) {
    int end = kScreenCols;
    while (end > 0) {
      const Cell& c = console.At(end, row);
      if (c.ch != ' ' && c.ch != 0) break;
      // Attribute 7 has no background bits, so its trailing blanks are cut; 23 & 0x70 is 0x10, so
      // blue ones are kept.
      if (colour && (c.attr & 0x70) != 0) break;  // a coloured background shows
      --end;
    }
    // No attribute equals -1, so the first cell of each row sets its colour; later cells do so
    // only on a change.
    int attr = -1;
    for (int col = 1; col <= end; ++col) {
      const Cell& c = console.At(col, row);
      if (colour && c.attr != attr) {
        attr = c.attr;
        out += AttributeSgr(c.attr);
      }
      out += Cp437ToUtf8(c.ch == 0 ? ' ' : c.ch);
    }
    // Reset before the line feed, so that a background colour does not run on into the next line.
    if (colour && attr != -1) out += "\x1b[0m";
    out += "\n";
  }
  return out;
}

}  // namespace cts
