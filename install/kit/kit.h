// The installer's text-mode kit: a decorated background, windows with frames
// and titles, text written into windows with a field width, a pick menu, the
// OK/Cancel bar, line and number input fields, and buffered file objects.
//
// Everything draws on the local console's cells and reads the local keyboard;
// waiting for a key runs the idle routine and then sleeps 25 ms on the clock,
// so the kit runs headless with a scripted keyboard and a scripted clock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace cts::kit {

// --- the display adapter ---

// The adapter found at start.
enum DisplayClass : int {
  kDisplayNone = 0,
  kDisplayMonochrome = 1,
  kDisplayColourGraphics = 2,
  kDisplayEnhancedMono = 3,
  kDisplayEnhancedColour = 4,
  kDisplayVgaMono = 5,
  kDisplayVgaColour = 6,
  kDisplayMcgaMono = 7,
  kDisplayMcgaColour = 8,
};

// Classes 5-8 may have their glyphs, palette and border changed.
bool IsVgaClass(int display_class);

// The video services the kit asks about the adapter and uses on VGA-class
// displays. A terminal has none of them: see NullVideoBios.
class VideoBios {
 public:
  virtual ~VideoBios() = default;
  // The display-combination code, when the adapter answers that question.
  virtual std::optional<int> DisplayCombination() = 0;
  // Whether an enhanced adapter is present, and if so whether it reports a
  // monochrome display (nullopt = none present).
  virtual std::optional<bool> EnhancedAdapterMonochrome() = 0;
  // The equipment word reports a monochrome display.
  virtual bool EquipmentMonochrome() = 0;
  virtual void SavePalette() = 0;     // all 64 palette registers
  virtual void RestorePalette() = 0;  // as saved
  // Sets one colour's palette register; the values are already 0-63.
  virtual void SetPaletteRegister(int colour, uint8_t red, uint8_t green, uint8_t blue) = 0;
  virtual void SetBorder(int colour) = 0;
  virtual void LoadGlyph(uint8_t code, const std::array<uint8_t, 16>& rows) = 0;
  virtual void SetVideoMode(int mode) = 0;
};

// The terminal the installer runs on: no video services answer, the
// equipment word reports a colour display, and every change is a no-op.
class NullVideoBios final : public VideoBios {
 public:
  std::optional<int> DisplayCombination() override { return std::nullopt; }
  std::optional<bool> EnhancedAdapterMonochrome() override { return std::nullopt; }
  bool EquipmentMonochrome() override { return false; }
  void SavePalette() override {}
  void RestorePalette() override {}
  void SetPaletteRegister(int, uint8_t, uint8_t, uint8_t) override {}
  void SetBorder(int) override {}
  void LoadGlyph(uint8_t, const std::array<uint8_t, 16>&) override {}
  void SetVideoMode(int) override {}
};

// Asks the adapter what it is.
int DetectDisplay(VideoBios& bios);

// --- frames ---

// Eight frame characters in the order top-left, top, top-right, left, right,
// bottom-left, bottom, bottom-right; each with a colour mode: 0 or 1 = the
// frame attribute, -1 = the frame attribute's background as the character's
// colour (a shaded edge).
struct FrameSet {
  std::array<uint8_t, 8> Chars{};
  std::array<int, 8> Modes{};
};
enum FramePart { kTopLeft, kTop, kTopRight, kLeft, kRight, kBottomLeft, kBottom, kBottomRight };

FrameSet DefaultFrameSet();
FrameSet VgaFrameSet();

// --- the screen: console, keyboard, clock and adapter together ---

class Screen {
 public:
  Screen(LocalConsole& console, Keyboard& keyboard, Clock& clock, VideoBios& bios);

  LocalConsole& Console() { return console_; }
  Keyboard& Keys() { return keyboard_; }
  Clock& Time() { return clock_; }
  int Display() const { return display_; }
  bool Vga() const { return IsVgaClass(display_); }
  const FrameSet& Frames() const { return frames_; }
  bool CursorVisible() const { return cursor_visible_; }
  void SetCursorVisible(bool on) {
    cursor_visible_ = on;
    console_.SetCursorShown(on);
  }

  // Detects the display and sets the screen up (cursor off; on a VGA-class
  // display the glyphs, two palette colours and the VGA frame set).
  void Start();
  // Clears to the background: attribute 7; on a VGA-class display the border
  // in colour 5 and every cell the hatched tile in attribute 5Dh.
  void DrawBackground();
  // Puts the screen back: palette, attribute 0, cleared, cursor on, mode 3,
  // border 0.
  void End();

  // VGA-class only; nothing happens on other displays.
  void SetPaletteColour(int colour, int red, int green, int blue);
  void SetBorder(int colour);
  void LoadGlyph(uint8_t code, const std::array<uint8_t, 16>& rows);

  // Waits for a key byte: while none is waiting, calls idle (if any) and
  // sleeps 25 ms. The console is presented before the wait. When the
  // keyboard's input has ended the program ends (EndProgram(0)): the
  // installer then stops as Esc would, writing nothing more.
  uint8_t ReadKey(const std::function<void()>& idle = {});

 private:
  LocalConsole& console_;
  Keyboard& keyboard_;
  Clock& clock_;
  VideoBios& bios_;
  int display_ = kDisplayColourGraphics;
  FrameSet frames_ = DefaultFrameSet();
  bool cursor_visible_ = true;
  bool palette_saved_ = false;
};

// The seven redefined glyphs of VGA-class displays.
struct GlyphDefinition {
  uint8_t Code;
  std::array<uint8_t, 16> Rows;
};
const std::array<GlyphDefinition, 7>& VgaGlyphs();

// --- windows ---

class Window {
 public:
  explicit Window(Screen& screen) : screen_(screen) {}
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // A plain window: remembers the console's window, attribute and cursor,
  // sets the area and clears it in the attribute.
  void OpenWindow(int left, int top, int right, int bottom, uint8_t attr);
  // As OpenWindow, then a frame one cell outside the area (each side only
  // where the screen has room) and the title centred on the top border, or on
  // the bottom border when the area starts on row 1.
  void OpenFramedWindow(int left, int top, int right, int bottom, uint8_t interior,
                        uint8_t frame, uint8_t title_attr, std::string_view title);
  // Puts back the previous window, attribute and cursor (not the characters).
  void CloseWindow();
  bool IsOpen() const { return open_; }
  int Width() const { return right_ - left_ + 1; }
  int Height() const { return bottom_ - top_ + 1; }

 private:
  Screen& screen_;
  bool open_ = false;
  int left_ = 1, top_ = 1, right_ = kScreenCols, bottom_ = kScreenRows;
  int saved_x1_ = 1, saved_y1_ = 1, saved_x2_ = kScreenCols, saved_y2_ = kScreenRows;
  int saved_col_ = 1, saved_row_ = 1;
  uint8_t saved_attr_ = 7;
};

// --- text output with a field width ---

// Writes strings, characters and numbers; every string is padded with blanks
// on the right to the field width (0 = none) and a longer one is written
// whole. The width stays in force until changed.
class TextWriter {
 public:
  virtual ~TextWriter() = default;
  void SetFieldWidth(int width) { field_width_ = width < 0 ? 0 : width; }
  int FieldWidth() const { return field_width_; }
  TextWriter& Write(std::string_view text);
  TextWriter& WriteChar(uint8_t ch);
  TextWriter& WriteNumber(int16_t n);
  TextWriter& WriteNumber(int32_t n);
  TextWriter& NewLine();  // a line feed

 protected:
  virtual void Put(std::string_view bytes) = 0;

 private:
  int field_width_ = 0;
};

// Writes into the console's current window.
class WindowText final : public TextWriter {
 public:
  explicit WindowText(Screen& screen) : screen_(screen) {}

 protected:
  void Put(std::string_view bytes) override;

 private:
  Screen& screen_;
};

// --- the pick menu ---

class PickMenu {
 public:
  static constexpr int kMaxItems = 50;
  PickMenu(Screen& screen, uint8_t normal, uint8_t highlight);
  // Items beyond the fiftieth are not taken.
  void Add(std::string_view text);
  void SetIdle(std::function<void()> idle) { idle_ = std::move(idle); }
  // Draws the items from row 1 of the current window and lets the sysop
  // choose: Up/Down by one, PgUp first, PgDn last, Enter chooses, Esc gives 0.
  // An empty menu returns 0 at once.
  int Run();
  int Selected() const { return selected_; }
  int Count() const { return static_cast<int>(items_.size()); }

 private:
  void DrawItem(int index, bool highlighted);

  Screen& screen_;
  uint8_t normal_, highlight_;
  std::vector<std::string> items_;
  int selected_ = 1;
  std::function<void()> idle_;
};

// The Cancel and OK boxes on row 25; 1 for Enter, -1 for Esc.
int OkCancelBar(Screen& screen);

// Reads a line into the current window; width 0 = unlimited.
std::string ReadLineField(Screen& screen, int width);

// Reads a whole number into the current window; nothing typed gives preset.
int32_t ReadNumberField(Screen& screen, int32_t preset);

// --- buffered files ---

// Writes bytes exactly as given (a line feed is the single byte 10) through a
// 512-byte buffer. Failures are silent: the last error code stays in the
// object and later writes are dropped.
class OutFile final : public TextWriter {
 public:
  enum class Mode { Create, Append };
  OutFile() = default;
  ~OutFile() override;
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  bool Open(const std::string& path, Mode mode = Mode::Create);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int Error() const { return error_; }  // 0 = none; else the system's error number

 protected:
  void Put(std::string_view bytes) override;

 private:
  void Flush();
  int fd_ = -1;
  int error_ = 0;
  std::string buffer_;
};

// Reads a text file line by line; carriage returns are dropped. A file that
// cannot be opened keeps its error code and reads as empty.
class InFile {
 public:
  InFile() = default;
  ~InFile();
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;

  bool Open(const std::string& path);
  // The next line without its line end; false at the end of the file.
  bool ReadLine(std::string& line);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int Error() const { return error_; }

 private:
  bool Fill();
  int fd_ = -1;
  int error_ = 0;
  bool eof_ = false;
  std::string buffer_;
  size_t pos_ = 0;
};

}  // namespace cts::kit
