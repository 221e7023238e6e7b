/*
 * Runs a text-mode interface on a cell console and gives buffered access to text files.
 * Screen::Start detects the display class, which decides whether palette, border and glyph calls
 * reach the adapter and which frame set windows use. A Window saves the console's area, cursor and
 * attribute when it opens and puts them back when it closes, so nested windows must close in
 * reverse order. The menu, the button bar and the input fields get their keys through
 * Screen::ReadKey, which presents the console before it waits. OutFile and InFile stand apart from
 * the screen and work on file descriptors.
 */
#include "install/kit/kit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/keys.h"
#include "platform/exit.h"

namespace cts::kit {

namespace {
constexpr uint8_t kTab = 9;
constexpr int kIdleMs = 25;
}  // namespace

bool IsVgaClass(int display_class) { return display_class >= 5 && display_class <= 8; }

// A display-combination code settles the matter; the other two questions are asked only when there
// is none. Codes not listed count as colour graphics. Code 12, for example, gives class 8, which
// IsVgaClass accepts, while no code, a monochrome equipment word and an enhanced adapter give
// class 3.
int DetectDisplay(VideoBios& bios) {
  if (auto code = bios.DisplayCombination()) {
    switch (*code) {
      case 0: return kDisplayNone;
      case 1: return kDisplayMonochrome;
      case 4: return kDisplayEnhancedColour;
      case 5: return kDisplayEnhancedMono;
      case 7: return kDisplayVgaMono;
      case 8: return kDisplayVgaColour;
      case 10:
      case 12: return kDisplayMcgaColour;
      case 11: return kDisplayMcgaMono;
      default: return kDisplayColourGraphics;
    }
  }
  bool mono = bios.EquipmentMonochrome();
  if (!bios.EnhancedAdapterMonochrome().has_value()) {
    return mono ? kDisplayMonochrome : kDisplayColourGraphics;
  }
  return mono ? kDisplayEnhancedMono : kDisplayEnhancedColour;
}

FrameSet DefaultFrameSet() {
  FrameSet f;
  f.Chars = {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9};
  f.Modes = {0, 0, 0, 0, 0, 0, 0, 0};
  return f;
}

FrameSet VgaFrameSet() {
  FrameSet f;
  // Both arrays are indexed by FramePart, so the three -1 modes belong to the right side, the
  // bottom and the bottom-right corner. The characters look like frame pieces only once Start has
  // loaded VgaGlyphs.
  f.Chars = {201, 199, 199, 231, 232, 231, 200, 233};
  f.Modes = {1, 1, 1, 1, -1, 1, -1, -1};
  return f;
}

// Built once, on the first call, and then shared by reference. Code 230 is the tile DrawBackground
// writes and the other six are those in VgaFrameSet, so a changed code must change there too.
const std::array<GlyphDefinition, 7>& VgaGlyphs() {
  static const std::array<GlyphDefinition, 7> glyphs = [] {
    std::array<GlyphDefinition, 7> g{};
    g[0] = {230, {0x04, 0x21, 0x08, 0x42, 0x10, 0x84, 0x20, 0x09, 0x40, 0x12, 0x80, 0x24, 0x01,
                  0x48, 0x02, 0x90}};
    g[1].Code = 231;
    g[1].Rows.fill(0x80);
    g[2].Code = 232;
    g[2].Rows.fill(0xFF);
    g[3].Code = 201;
    g[3].Rows.fill(0x80);
    g[3].Rows[0] = 0xFF;
    g[4].Code = 199;
    g[4].Rows.fill(0x00);
    g[4].Rows[0] = 0xFF;
    g[5].Code = 200;
    g[5].Rows.fill(0xFF);
    g[5].Rows[15] = 0x00;
    g[6].Code = 233;
    g[6].Rows.fill(0xFF);
    g[6].Rows[15] = 0x00;
    return g;
  }();
  return glyphs;
}

// --- Screen ---

Screen::Screen(LocalConsole& console, Keyboard& keyboard, Clock& clock, VideoBios& bios)
    : console_(console), keyboard_(keyboard), clock_(clock), bios_(bios) {}

void Screen::Start() {
  // Must come first: Vga() reads display_, and the palette, glyph and frame choices below depend
  // on it. The palette is saved before SetPaletteColour alters it, so that End has the earlier
  // colours to restore.
  display_ = DetectDisplay(bios_);
  if (Vga()) {
    bios_.SavePalette();
    palette_saved_ = true;
  }
  SetCursorVisible(false);
  if (Vga()) {
    console_.Window(1, 1, kScreenCols, kScreenRows);
    console_.SetTextAttr(7);
    console_.ClrScr();
    for (const auto& g : VgaGlyphs()) bios_.LoadGlyph(g.Code, g.Rows);
    SetPaletteColour(5, 140, 100, 80);
    SetPaletteColour(13, 190, 140, 100);
    frames_ = VgaFrameSet();
  } else {
    frames_ = DefaultFrameSet();
  }
}

void Screen::DrawBackground() {
  console_.Window(1, 1, kScreenCols, kScreenRows);
  console_.SetTextAttr(7);
  console_.ClrScr();
  if (Vga()) {
    SetBorder(5);
    // Attribute 5Dh is colour 13 on colour 5, the two colours Start redefines, drawn with the
    // loaded glyph 230.
    for (int row = 1; row <= kScreenRows; ++row)
      for (int col = 1; col <= kScreenCols; ++col) console_.Put(col, row, Cell{230, 0x5D});
  }
}

void Screen::End() {
  if (palette_saved_) bios_.RestorePalette();
  // The current window may be smaller than the screen, and ClrScr works on the current window, so
  // the full area is set first.
  console_.Window(1, 1, kScreenCols, kScreenRows);
  console_.SetTextAttr(0);
  console_.ClrScr();
  SetCursorVisible(true);
  bios_.SetVideoMode(3);
  // Mode 3 starts in grey on black; the border goes back to black.
  console_.SetTextAttr(7);
  if (Vga()) bios_.SetBorder(0);
  console_.Present();
}

void Screen::SetPaletteColour(int colour, int red, int green, int blue) {
  if (!Vga()) return;
  // Scales 0-255 down to the 0-63 a palette register takes: 140 becomes 35, and 300 is first held
  // to 255 and becomes 63.
  auto reg = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255) / 4); };
  bios_.SetPaletteRegister(colour, reg(red), reg(green), reg(blue));
}

void Screen::SetBorder(int colour) {
  if (Vga()) bios_.SetBorder(colour);
}

void Screen::LoadGlyph(uint8_t code, const std::array<uint8_t, 16>& rows) {
  if (Vga()) bios_.LoadGlyph(code, rows);
}

// Polls rather than blocks, so that idle can animate the screen; what idle draws is presented
// after each call. Waiting keys are taken before the end of input is looked at. An extended key
// arrives as a 0 byte followed by its scan code, so callers must call again after a 0 or the scan
// code will be read as an ordinary key.
uint8_t Screen::ReadKey(const std::function<void()>& idle) {
  console_.Present();
  while (!keyboard_.KeyPressed()) {
    // Keys that will never come: leave the way Esc would, not wait forever.
    if (keyboard_.InputEnded()) EndProgram(0);
    if (idle) {
      idle();
      console_.Present();
    }
    clock_.SleepMs(kIdleMs);
  }
  return keyboard_.ReadKey();
}

// --- Window ---

Window::~Window() {
  // A window that goes out of scope still open would otherwise leave the console confined to its
  // area.
  if (open_) CloseWindow();
}

void Window::OpenWindow(int left, int top, int right, int bottom, uint8_t attr) {
  LocalConsole& con = screen_.Console();
  // Opening again closes first, so the values saved below are those of the surrounding window and
  // not of this one.
  if (open_) CloseWindow();
  saved_x1_ = con.WindowLeft();
  saved_y1_ = con.WindowTop();
  saved_x2_ = con.WindowRight();
  saved_y2_ = con.WindowBottom();
  saved_col_ = con.CursorCol();
  saved_row_ = con.CursorRow();
  saved_attr_ = con.TextAttr();
  // The far edges are clamped against the near ones already corrected, so the area is at least one
  // cell: left 90 and right 95 on an 80-column screen both become 80.
  left_ = std::clamp(left, 1, kScreenCols);
  right_ = std::clamp(right, left_, kScreenCols);
  top_ = std::clamp(top, 1, kScreenRows);
  bottom_ = std::clamp(bottom, top_, kScreenRows);
  con.Window(left_, top_, right_, bottom_);
  con.SetTextAttr(attr);
  con.ClrScr();
  open_ = true;
}

void Window::OpenFramedWindow(int left, int top, int right, int bottom, uint8_t interior,
                              uint8_t frame, uint8_t title_attr, std::string_view title) {
  OpenWindow(left, top, right, bottom, interior);
  LocalConsole& con = screen_.Console();
  const FrameSet& fs = screen_.Frames();
  const bool has_left = left_ > 1, has_right = right_ < kScreenCols;
  const bool has_top = top_ > 1, has_bottom = bottom_ < kScreenRows;
  // Put takes screen coordinates, which lets the frame lie outside the window that OpenWindow has
  // just set.
  auto put = [&](int col, int row, FramePart part) {
    uint8_t attr = frame;
    if (fs.Modes[part] == -1) {
      // The frame's background colour as the character's colour, over what
      // lies beneath: a shaded edge.
      uint8_t under = con.At(col, row).attr;
      // With frame attribute 1Bh over a cell of attribute 5Dh, the result is 51h: the background 5
      // stays and the frame's background 1 becomes the foreground. The cell must be read before it
      // is overwritten.
      attr = static_cast<uint8_t>((under & 0xF0) | ((frame >> 4) & 0x0F));
    }
    con.Put(col, row, Cell{fs.Chars[part], attr});
  };
  if (has_top) {
    for (int c = left_; c <= right_; ++c) put(c, top_ - 1, kTop);
    if (has_left) put(left_ - 1, top_ - 1, kTopLeft);
    if (has_right) put(right_ + 1, top_ - 1, kTopRight);
  }
  if (has_bottom) {
    for (int c = left_; c <= right_; ++c) put(c, bottom_ + 1, kBottom);
    if (has_left) put(left_ - 1, bottom_ + 1, kBottomLeft);
    if (has_right) put(right_ + 1, bottom_ + 1, kBottomRight);
  }
  for (int r = top_; r <= bottom_; ++r) {
    if (has_left) put(left_ - 1, r, kLeft);
    if (has_right) put(right_ + 1, r, kRight);
  }
  if (!title.empty()) {
    // Row 0 means that neither border exists, as when the area spans the full height; the title is
    // then left out.
    int row = 0;
    if (top_ > 1)
      row = top_ - 1;
    else if (has_bottom)
      row = bottom_ + 1;
    if (row != 0) {
      // A title longer than the area is cut to its width. For columns 20 to 39 and a title of 5
      // characters, the start is 20 + (20 - 5) / 2 = 27; an odd blank falls on the right.
      int width = right_ - left_ + 1;
      std::string_view t = title.substr(0, static_cast<size_t>(width));
      int col = left_ + (width - static_cast<int>(t.size())) / 2;
      for (size_t i = 0; i < t.size(); ++i)
        con.Put(col + static_cast<int>(i), row,
                Cell{static_cast<uint8_t>(t[i]), title_attr});
    }
  }
}

void Window::CloseWindow() {
  if (!open_) return;
  LocalConsole& con = screen_.Console();
  con.Window(saved_x1_, saved_y1_, saved_x2_, saved_y2_);
  // The saved cursor is in screen coordinates but GotoXY counts from the window's corner, so the
  // old window must be set first. Column 12 in a window starting at column 10 becomes 3.
  con.GotoXY(saved_col_ - saved_x1_ + 1, saved_row_ - saved_y1_ + 1);
  con.SetTextAttr(saved_attr_);
  open_ = false;
}

// --- TextWriter ---

TextWriter& TextWriter::Write(std::string_view text) {
  // Padding follows the text as a second Put. Numbers come through here and are padded too, while
  // WriteChar and NewLine call Put directly and are not.
  Put(text);
  if (field_width_ > 0 && static_cast<int>(text.size()) < field_width_)
    Put(std::string(static_cast<size_t>(field_width_) - text.size(), ' '));
  return *this;
}

TextWriter& TextWriter::WriteChar(uint8_t ch) {
  char c = static_cast<char>(ch);
  Put(std::string_view(&c, 1));
  return *this;
}

TextWriter& TextWriter::WriteNumber(int16_t n) { return Write(std::to_string(n)); }
TextWriter& TextWriter::WriteNumber(int32_t n) { return Write(std::to_string(n)); }

TextWriter& TextWriter::NewLine() {
  Put("\n");
  return *this;
}

void WindowText::Put(std::string_view bytes) {
  LocalConsole& con = screen_.Console();
  for (char c : bytes) {
    if (c == '\n') {
      // A new line in a window starts at its left edge.
      con.WriteChar('\r');
      con.WriteChar('\n');
    } else {
      con.WriteChar(static_cast<uint8_t>(c));
    }
  }
}

// --- PickMenu ---

PickMenu::PickMenu(Screen& screen, uint8_t normal, uint8_t highlight)
    : screen_(screen), normal_(normal), highlight_(highlight) {}

void PickMenu::Add(std::string_view text) {
  if (static_cast<int>(items_.size()) < kMaxItems) items_.emplace_back(text);
}

void PickMenu::DrawItem(int index, bool highlighted) {
  LocalConsole& con = screen_.Console();
  // Indexes count from 1, so item 1 lands on the window's top row. Items below the bottom row are
  // not drawn, though Run can still select them, and long texts are cut at the right edge.
  int row = con.WindowTop() + index - 1;
  if (row > con.WindowBottom()) return;
  uint8_t attr = highlighted ? highlight_ : normal_;
  const std::string& text = items_[static_cast<size_t>(index - 1)];
  int col = con.WindowLeft();
  for (size_t i = 0; i < text.size() && col <= con.WindowRight(); ++i, ++col)
    con.Put(col, row, Cell{static_cast<uint8_t>(text[i]), attr});
}

int PickMenu::Run() {
  if (items_.empty()) return 0;
  const int count = static_cast<int>(items_.size());
  // The selection survives between runs, so a menu run again opens on the item last highlighted,
  // even after Esc.
  selected_ = std::clamp(selected_, 1, count);
  screen_.SetCursorVisible(false);
  for (int i = 1; i <= count; ++i) DrawItem(i, i == selected_);
  // -1 means still choosing; Enter gives the item's number and Esc gives 0, and either ends the
  // loop.
  int result = -1;
  while (result < 0) {
    uint8_t key = screen_.ReadKey(idle_);
    int next = selected_;
    if (key == 0) {
      uint8_t code = screen_.ReadKey(idle_);
      if (code == scan::Up) next = std::max(1, selected_ - 1);
      else if (code == scan::Down) next = std::min(count, selected_ + 1);
      else if (code == scan::PgUp) next = 1;
      else if (code == scan::PgDn) next = count;
    } else if (key == kEnter) {
      result = selected_;
    } else if (key == kEsc) {
      result = 0;
    }
    // Only the two rows that change are redrawn. At the first or last item Up or Down leaves next
    // equal to selected_, and nothing is drawn.
    if (next != selected_) {
      DrawItem(selected_, false);
      selected_ = next;
      DrawItem(selected_, true);
    }
  }
  screen_.SetCursorVisible(true);
  return result;
}

// --- OkCancelBar ---

int OkCancelBar(Screen& screen) {
  bool cursor = screen.CursorVisible();
  screen.SetCursorVisible(false);
  LocalConsole& con = screen.Console();
  {
    // The boxes are closed at once because closing restores the console's state but leaves the
    // characters, so they stay visible while the caller's window is current again.
    Window cancel(screen);
    cancel.OpenWindow(2, 25, 11, 25, 0x4F);
    con.Write("  Cancel");
    cancel.CloseWindow();
    Window ok(screen);
    ok.OpenWindow(74, 25, 79, 25, 0x2F);
    con.Write("  OK");
    ok.CloseWindow();
  }
  int result = 0;
  while (result == 0) {
    uint8_t key = screen.ReadKey();
    if (key == kEnter) result = 1;
    else if (key == kEsc) result = -1;
    else if (key == 0) screen.ReadKey();  // the scan code of an extended key
  }
  screen.SetCursorVisible(cursor);
  return result;
}

// --- input fields ---

std::string ReadLineField(Screen& screen, int width) {
  LocalConsole& con = screen.Console();
  std::string text;
  for (;;) {
    uint8_t key = screen.ReadKey();
    if (key == kEnter || key == kLineFeed) break;
    if (key == 0) {
      // An extended key ends the field; its scan code is taken with it so it
      // cannot turn up as a typed character in the next field.
      screen.ReadKey();
      break;
    }
    // A tab is stored and echoed as one blank, so each character in text takes one cell and
    // Backspace can erase it with a single "\b \b".
    if (key == kTab) key = ' ';
    if (key == kBackspace) {
      if (!text.empty()) {
        text.pop_back();
        con.Write("\b \b");
      }
      continue;
    }
    // Other control codes and bytes above 126 are ignored. In a full field typed characters are
    // ignored too, while Backspace and the ending keys, handled above, still work.
    if (key >= 32 && key <= 126 &&
        (width == 0 || static_cast<int>(text.size()) < width)) {
      text.push_back(static_cast<char>(key));
      con.WriteChar(key);
    }
  }
  con.WriteChar('\n');
  return text;
}

int32_t ReadNumberField(Screen& screen, int32_t preset) {
  LocalConsole& con = screen.Console();
  int32_t value = 0;
  // Kept apart from value because a typed 0 and an empty field both have value 0; only the count
  // tells whether preset applies.
  int shown = 0;  // digits on the screen
  for (;;) {
    uint8_t key = screen.ReadKey();
    if (key == kEnter) break;
    if (key == 0) {
      screen.ReadKey();  // extended keys are not taken
      continue;
    }
    if (key == kBackspace) {
      if (shown > 0) {
        // Integer division drops the last digit: 125 becomes 12, in step with the one character
        // erased.
        value /= 10;
        --shown;
        con.Write("\b \b");
      }
      continue;
    }
    if (key < '0' || key > '9') continue;
    if (value > 214748354) continue;  // one more digit would leave 32 bits
    // Typing 0 and then 7 steps back over the 0, writes 7 in its place and leaves one digit shown.
    // Otherwise 07 would stand on the screen.
    if (shown == 1 && value == 0) {
      // A leading 0 gives way to the next digit.
      con.WriteChar('\b');
      --shown;
    }
    value = value * 10 + (key - '0');
    ++shown;
    con.WriteChar(key);
  }
  if (shown == 0) {
    value = preset;
    con.Write(std::to_string(preset));
  }
  return value;
}

// --- OutFile ---

OutFile::~OutFile() { Close(); }

bool OutFile::Open(const std::string& path, Mode mode) {
  // A file still open is flushed and closed first; error_ is cleared after that, so a failure
  // there does not count against the new file.
  Close();
  error_ = 0;
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::Append ? O_APPEND : O_TRUNC);
  fd_ = ::open(path.c_str(), flags, 0644);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  buffer_.reserve(512);
  return true;
}

void OutFile::Put(std::string_view bytes) {
  // Writing without an open file records EBADF, but does not hide the code left by a failed Open.
  if (fd_ < 0) {
    if (error_ == 0) error_ = EBADF;
    return;
  }
  for (char c : bytes) {
    buffer_.push_back(c);
    // Full blocks go out as they fill: 1200 bytes cause two writes of 512 and leave 176 for Close.
    if (buffer_.size() >= 512) Flush();
  }
}

// Writes until the buffer is used up, since write may take only part of it, and retries when a
// signal interrupts. After any other error the rest of the buffer is discarded and error_ keeps
// the code.
void OutFile::Flush() {
  size_t done = 0;
  while (fd_ >= 0 && done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
}

void OutFile::Close() {
  if (fd_ < 0) return;
  // Bytes still buffered reach the file only here, so Error() tells the whole outcome only after
  // Close. A close failure is recorded only if no earlier error stands.
  Flush();
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
}

// --- InFile ---

InFile::~InFile() { Close(); }

bool InFile::Open(const std::string& path) {
  Close();
  error_ = 0;
  eof_ = false;
  buffer_.clear();
  pos_ = 0;
  // O_NONBLOCK: a named pipe with no writer must not hold the installer.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    eof_ = true;
    return false;
  }
  struct stat st {};
  // The check uses the open descriptor, so it concerns the very file that will be read. Close
  // leaves error_ alone, so the code set here stays.
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = EACCES;  // a directory, a pipe or a device is no text file
    Close();
    eof_ = true;
    return false;
  }
  return true;
}

bool InFile::Fill() {
  if (fd_ < 0 || eof_) return false;
  char chunk[512];
  for (;;) {
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = errno;
    if (n <= 0) {
      eof_ = true;
      return false;
    }
    // Bytes already handed out are removed before the new ones are added, which keeps the buffer
    // from growing with the file.
    buffer_.erase(0, pos_);
    pos_ = 0;
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
  }
}

bool InFile::ReadLine(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    // A last line without a line feed is still returned: "a\r\nb" gives "a", then "b", then false.
    // An empty line gives true with an empty string, so callers must test the result and not the
    // text.
    if (pos_ >= buffer_.size() && !Fill()) return any;
    char c = buffer_[pos_++];
    any = true;
    if (c == '\n') return true;
    if (c != '\r') line.push_back(c);
  }
}

void InFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace cts::kit
