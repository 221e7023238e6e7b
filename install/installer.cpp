/*
 * Runs the installer as a wizard of numbered steps that gathers answers in one InstallerState and
 * then has the batch file written from it. RunInstall checks the argument and the program file and
 * hands the state to Installer, whose Run loop calls one step at a time and adds the step's return
 * value to the step number. The chosen BBS number selects a row of the BBS table, and that row
 * decides the help pages, the drop-file layout and the batch writer. ApplyFormat must therefore
 * have run before WriteBatch. Steps that do not apply to a game pass on the direction of the last
 * move.
 */
#include "install/installer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "base/text.h"
#include "install/resource.h"
#include "install/screens.h"
#include "platform/exit.h"

namespace cts::install {

namespace {

// Shared by MenuText and the window of ChooseDoorFormat, so that the drop-file names end exactly
// at the window's right edge: columns 19 to 61 are 43 characters.
constexpr int kMenuWidth = 43;

const char kUsage[] =
    "Run INSTALL with one parameter, the name of the game you wish to install.  "
    "For example, INSTALL QHE";

// Returns on Enter (13) or Esc (27) and ignores other keys.
void WaitForEnterOrEsc(kit::Screen& screen) {
  for (;;) {
    uint8_t key = screen.ReadKey();
    if (key == 13 || key == 27) return;
    // A zero announces an extended key, such as an arrow, whose code follows as a second byte.
    // That byte is read and dropped here; otherwise a code of 13 or 27 would pass for Enter or Esc
    // on the next turn.
    if (key == 0) screen.ReadKey();
  }
}

// Shown both for a wrong number of parameters and for a game whose program file is not found, so
// the text has to suit either case.
void ShowError(kit::Screen& screen) {
  screen.DrawBackground();
  kit::Window w(screen);
  w.OpenFramedWindow(15, 10, 65, 13, kWindowAttr, kFrameAttr, kTitleAttr, "ERROR");
  WriteWrapped(screen, kUsage);
  WaitForEnterOrEsc(screen);
  w.CloseWindow();
}

}  // namespace

// --- the BBS table ---

const std::array<BbsEntry, kBbsTypes>& BbsTable() {
  // The order of the rows is the menu's order and gives each BBS its number: BbsType is the row's
  // index plus 1. A row added in the middle renumbers those after it. The count must match
  // kBbsTypes, since too few rows would leave entries with null names, from which MenuText builds
  // strings. The menu window also takes its height from the count: 20 rows fill screen rows 4 to
  // 23.
  static const std::array<BbsEntry, kBbsTypes> table = {{
      {"GAP", "DOOR.SYS", "Gap", HelpScreen::NoInformation, DropFormat::DoorSys,
       BatchWriter::Converter},
      {"GT BBS", "GTUSER.BBS", "GT", HelpScreen::NoInformation, DropFormat::GtUser,
       BatchWriter::Gt},
      {"Maximus", "(none)", "Maximus", HelpScreen::Maximus, DropFormat::Void, BatchWriter::None},
      {"PC-Board 12.x", "PCBOARD.SYS", "PC-Board", HelpScreen::PcBoard, DropFormat::PcBoardSys,
       BatchWriter::PcBoard},
      {"PC-Board 14.0", "PCBOARD.SYS", "PC-Board", HelpScreen::PcBoard, DropFormat::PcBoard14,
       BatchWriter::None},
      {"Remote Access", "DORINFO1.DEF", "Remote Access", HelpScreen::RemoteAccess,
       DropFormat::DorInfoFirst, BatchWriter::Converter},
      {"RBBS / QBBS", "DORINFO1.DEF", "RBBS", HelpScreen::NoInformation,
       DropFormat::DorInfoFirst, BatchWriter::Converter},
      {"New RBBS", "DORINFO1.DEF", "RBBS", HelpScreen::NoInformation, DropFormat::DorInfoSecond,
       BatchWriter::Converter},
      {"Searchlight", "(command line)", "Searchlight", HelpScreen::Searchlight, DropFormat::Void,
       BatchWriter::CommandLine},
      {"Spitfire [A]", "SFDOORS.BBS", "Spitfire", HelpScreen::Spitfire, DropFormat::SfDoorsA,
       BatchWriter::Converter},
      {"Spitfire [B]", "SFDOORS.BBS", "Spitfire", HelpScreen::Spitfire, DropFormat::SfDoorsB,
       BatchWriter::Converter},
      {"Spitfire [C]", "SFDOORS.BBS", "Spitfire", HelpScreen::Spitfire, DropFormat::SfDoorsC,
       BatchWriter::Converter},
      {"Spitfire 3.0", "DOOR.SYS", "Spitfire", HelpScreen::Spitfire, DropFormat::DoorSys,
       BatchWriter::Converter},
      {"TAG", "DOOR.SYS", "TAG", HelpScreen::Tag, DropFormat::DoorSys, BatchWriter::Converter},
      {"Telegard", "DOOR.SYS", "Telegard", HelpScreen::Telegard, DropFormat::DoorSys,
       BatchWriter::Converter},
      {"Wildcat [A]", "CALLINFO.BBS", "Wildcat", HelpScreen::Wildcat, DropFormat::CallInfoA,
       BatchWriter::Converter},
      {"Wildcat [B]", "CALLINFO.BBS", "Wildcat", HelpScreen::Wildcat, DropFormat::CallInfoB,
       BatchWriter::Converter},
      {"Wildcat 3.0", "DOOR.SYS", "Wildcat", HelpScreen::Wildcat, DropFormat::DoorSys,
       BatchWriter::Converter},
      {"WWIV", "CHAIN.TXT", "WWIV", HelpScreen::Wwiv, DropFormat::ChainTxt,
       BatchWriter::Converter},
      {"Telnet board (Linux)", "DOOR32.SYS", "Telnet board", HelpScreen::Door32,
       DropFormat::Door32Sys, BatchWriter::Door32},
  }};
  return table;
}

// Takes the 1-based BBS number; 0 or a number above kBbsTypes would index outside the table. For "
// GAP" (4 characters) and "DOOR.SYS" (8) the gap is 43 - 4 - 8 = 31 blanks.
std::string MenuText(int bbs_type) {
  const BbsEntry& e = BbsTable()[static_cast<size_t>(bbs_type - 1)];
  std::string left = std::string(" ") + e.Name;
  std::string right = e.DropFile;
  // The comparison comes before the subtraction because the sizes are unsigned: texts longer
  // together than the width would wrap round to a huge gap. Such a line gets one blank and runs
  // past 43 characters instead.
  size_t gap = kMenuWidth > static_cast<int>(left.size() + right.size())
                   ? kMenuWidth - left.size() - right.size()
                   : 1;
  return left + std::string(gap, ' ') + right;
}

void ApplyFormat(DropFormat format, InstallerState& s) {
  // Sets name and layout together, replacing whatever an earlier choice of BBS left in the state.
  auto set = [&](const char* name, DropLayout layout) {
    s.DropFileName = name;
    s.DropFileLayout = layout;
  };
  // The three Spitfire and the two Wildcat CALLINFO.BBS formats share a file name and differ only
  // in the layout numbers, so the name alone does not tell which format was chosen. SfDoorsB, for
  // instance, is SfDoorsA with each of the last three numbers one higher.
  switch (format) {
    case DropFormat::DoorSys: set("DOOR.SYS", {10, 0, 20, 0, 21, 2, 1, 19}); break;
    case DropFormat::DorInfoFirst: set("DORINFO1.DEF", {7, 8, 0, 0, 0, 5, 4, 12}); break;
    case DropFormat::DorInfoSecond: set("DORINFO1.DEF", {3, 4, 0, 0, 0, 1, 2, 9}); break;
    case DropFormat::SfDoorsA: set("SFDOORS.BBS", {2, 0, 0, 0, 0, 19, 5, 6}); break;
    case DropFormat::SfDoorsB: set("SFDOORS.BBS", {2, 0, 0, 0, 0, 20, 6, 7}); break;
    case DropFormat::SfDoorsC: set("SFDOORS.BBS", {2, 0, 20, 20, 21, 5, 6, 0}); break;
    case DropFormat::CallInfoA: set("CALLINFO.BBS", {1, 2, 0, 0, 0, 31, 29, 5}); break;
    case DropFormat::CallInfoB: set("CALLINFO.BBS", {1, 0, 0, 0, 23, 31, 29, 5}); break;
    case DropFormat::ChainTxt: set("CHAIN.TXT", {2, 0, 0, 0, 10, 20, 21, 0}); break;
    // Where DOOR32.SYS holds them; the converter knows the layout itself.
    case DropFormat::Door32Sys: set("DOOR32.SYS", {6, 0, 0, 10, 0, 3, 1, 9}); break;
    case DropFormat::GtUser: s.DropFileName = "GTUSER.BBS"; break;
    case DropFormat::PcBoardSys: s.DropFileName = "PCBOARD.SYS"; break;
    case DropFormat::Void: s.DropFileName = "(void)"; break;
    // Leaves both name and layout alone; SetFormat turns this format away before it would call
    // here.
    case DropFormat::PcBoard14: break;
  }
}

// The comparison is exact, so the code must already be in upper case, as RunInstall makes it.
bool KnownGameCode(std::string_view code) {
  for (const char* known : {"QHE", "CTS", "WD4", "MOV", "QHT"})
    if (code == known) return true;
  return false;
}

// Follows the style of the path as typed: "/home/bbs" becomes "/home/bbs/" and "C:\BBS" becomes
// "C:\BBS\". A text with no separator in it, the empty one included, gets a backslash, so "BBS"
// becomes "BBS\".
std::string WithSeparator(std::string text) {
  // A text that ends with either separator is returned as it is, so applying the function twice
  // adds nothing more.
  if (!text.empty() && (text.back() == '\\' || text.back() == '/')) return text;
  size_t last = text.find_last_of("\\/");
  text += last == std::string::npos ? '\\' : text[last];
  return text;
}

// --- help screens ---

std::vector<std::string> HelpPages(int bbs_type, std::string_view game_code) {
  // Each string returned is one page for ShowHelp, which expects at least one. The number is
  // 1-based, as in MenuText.
  const BbsEntry& e = BbsTable()[static_cast<size_t>(bbs_type - 1)];
  const std::string g(game_code);
  const std::string bat = g + ".BAT";
  const std::string name = e.HelpName;
  // Serves three kinds of help screen: alone for NoInformation, and with a remark added for
  // PcBoard and Wildcat. It is also the fallback after the switch.
  const std::string no_info =
      "Unfortunately, I do not have any information to help you set up " + g + " under " +
      name + ".  " + g + " should run just like any other door for " + name + ".  Set up " +
      name + " to run " + bat + ", which will perform the necessary door setup commands.  ";
  switch (e.Help) {
    case HelpScreen::NoInformation:
      return {no_info};
    case HelpScreen::PcBoard:
      return {no_info + "\n\nPlease note that PC-Board support has not been tested.  "};
    case HelpScreen::Wildcat:
      return {no_info + "\n\nSome sysops have found that " + g +
              " did not recognise local play with Wildcat.  Running " + bat +
              " /LOCAL forces local play.  "};
    case HelpScreen::RemoteAccess:
      return {"To run " + g + " under Remote Access, add it to a menu as an option of type 7, "
              "'Execute sub-program' (type 7), with this line as its optional data:\n\n"
              "   *C /C " + bat + " *A *M\n\n"
              "*C starts the batch file through the command interpreter.  *A passes the "
              "caller's alias instead of the full name.  *M swaps Remote Access out of "
              "memory, so that " + g + " has enough memory to run.  INSTALL writes " + bat +
              " into your BBS directory."};
    // The batch file reads the caller's particulars from its parameters by position, so the order
    // of the % tokens here has to agree with what CommandLineBatchText expects.
    case HelpScreen::Searchlight:
      return {"To run " + g + " under Searchlight, create an entry in DOORS.DEF of the form\n\n"
              " 0;0;1;access;" + g + ";.;" + bat + " %U %G %T %B %P\n\n"
              "where access is the minimum access level needed to play " + g + ".  Searchlight "
              "passes the caller's particulars on the batch file's command line.  INSTALL "
              "writes " + bat + " into your BBS directory."};
    case HelpScreen::Spitfire:
      return {"To run " + g + " under Spitfire, create an entry for it in SFDOR.MNU.  INSTALL "
              "writes " + bat + " into your BBS directory; add its commands to SF.BAT at the "
              "appropriate place.  See the Spitfire documentation for the details."};
    case HelpScreen::Tag:
      return {"To run " + g + " under TAG, create a menu item with PKey '=' and PData " + bat +
              ".  INSTALL writes the batch file into your BBS directory."};
    case HelpScreen::Telegard:
      return {"To run " + g + " under Telegard, create a menu item with the keycode\n\n"
              "      DG          (door: GAP)\n\n"
              "and the MString " + bat + ".  INSTALL writes the batch file into your Telegard "
              "directory.  Under Telegard 2.7 you may need to leave swapping on."};
    case HelpScreen::Wwiv:
      return {"To run " + g + " under WWIV, create a Chain that runs " + bat + ".  Use "
              "swapping if you can, since " + g + " uses much memory.  Local play can be "
              "forced with a separate Chain that runs " + bat + " /LOCAL."};
    // The script's name comes from Door32ScriptName, the same function the batch module declares
    // for it, so the help follows if the name changes. The .BAT and .sh names are put together
    // here by hand.
    case HelpScreen::Door32:
      return {"Boards of today (on Linux) hand a door the caller's telnet connection as an "
              "inherited socket and describe the call in DOOR32.SYS, often one per node.  "
              "INSTALL writes " + Door32ScriptName(g) + " into your BBS directory: set the door up to "
              "run it with the path of the node's DOOR32.SYS as its one parameter (most boards "
              "write %f or %P for it), and with the socket passed on, not closed.\n\n" + g +
              " finds out by itself whether the caller's terminal speaks UTF-8 or CP437; /UTF8 "
              "or /CP437 after the parameter says it instead.  " + bat + " and " + g +
              ".sh are written too, for a board that names one DOOR32.SYS in its directory."};
    // The one help screen with several pages, and the one that does not use the game code: QHE
    // stands in its text as an example whatever game is being installed. WriteBatch writes nothing
    // for Maximus, so these pages are all the set-up help the sysop gets.
    case HelpScreen::Maximus:
      return {
          "Maximus does not write a drop file for the game, so the door file DOORFILE.QH is "
          "created directly instead, by a MECCA display file that the caller runs from a "
          "menu.  These pages use QHE in C:\\DOORS\\QHE and Maximus in C:\\MAX as examples.\n\n"
          "Add these two lines to a menu in Menus.ctl:\n\n"
          "  Display_File  Misc\\QHE    Normal  \"Play QHE\"\n"
          "  Xtern_Erlvl   65_QHE.BAT  Normal  \"Play QHE\"\n\n"
          "The first shows the MECCA file that writes DOORFILE.QH; the second leaves "
          "Maximus with errorlevel 65, and your errorlevel batch then runs QHE.BAT.",
          "A sample QHE.BAT, run by your errorlevel batch when Maximus ends with "
          "errorlevel 65:\n\n"
          "  @Echo Off\n"
          "  C:\n"
          "  CD \\DOORS\\QHE\n"
          "  QHE\n"
          "  C:\n"
          "  CD \\MAX\n\n"
          "It changes to the game directory, runs the game with the DOORFILE.QH that the "
          "MECCA file wrote, and changes back to the Maximus directory.",
          "Create Misc\\QHE.MEC with these lines:\n\n"
          "  [delete]C:\\DOORS\\QHE\\DOORFILE.QH\n"
          "  [open]C:\\DOORS\\QHE\\DOORFILE.QH\n"
          "  [write]%n\n"
          "  [write]%g\n"
          "  [write]%g\n"
          "  [write]%E\n"
          "  [write]%W\n"
          "  [write]%P\n"
          "  [write]%t\n"
          "  [open]Nul",
          "Line by line: [delete] removes the old DOORFILE.QH and [open] creates it again in "
          "the game directory.  %n writes the user name; %g the graphics mode (written twice, "
          "for lines 2 and 3); %E the screen length; %W the locked baud rate (use %b instead "
          "when your ports are not locked); %P the port; %t the time remaining.  [open]Nul "
          "closes the file.\n\n"
          "The % tokens are case-sensitive: type them exactly as shown.\n\n"
          "Afterwards run the MECCA compiler on QHE.MEC and the menu compiler on Menus.ctl, "
          "so that Maximus sees the changes."};
  }
  return {no_info};
}

// --- the run ---

Installer::Installer(kit::Screen& screen, InstallerState state, BatchEnvironment env,
                     std::string current_dir)
    : screen_(screen), state_(std::move(state)), env_(env),
      current_dir_(std::move(current_dir)) {}

// Ends when step 1 is cancelled (1 - 1 = 0) or step 7 is accepted (7 + 1 = 8). It does not report
// which of the two happened. The answers stay in state_ when the wizard moves back, and a step
// that is run again overwrites its own.
void Installer::Run() {
  int step = 1;
  while (step >= 1 && step <= 7) {
    screen_.DrawBackground();
    int move = 0;
    switch (step) {
      case 1: move = ChooseDoorFormat(); break;
      case 2: move = ShowHelp(); break;
      case 3: move = SetFormat(); break;
      case 4: move = AskDirectories(); break;
      case 5: move = AskSpecialEffects(); break;
      case 6: move = AskBios(); break;
      case 7: move = WriteBatch(); break;
    }
    // Keeps only the sign of the move, for the steps that skip themselves. With a game other than
    // QHE, Cancel in step 7 gives -1; steps 6 and 5 then each return -1 as well, and the wizard
    // arrives at step 4. If they returned a fixed 1, Cancel would lead straight back to step 7.
    direction_ = move > 0 ? 1 : -1;
    step += move;
  }
}

// Called by the menu while it waits for a key. The level climbs from 0 to 100 and falls back, one
// per call, so a full cycle takes 200 calls. Palette colour 6 goes from (0, 100, 100) through
// (100, 50, 50) at level 50 to (200, 0, 0).
void Installer::PulseMenuColour() {
  pulse_level_ += pulse_step_;
  if (pulse_level_ >= 100) {
    pulse_level_ = 100;
    pulse_step_ = -1;
  } else if (pulse_level_ <= 0) {
    pulse_level_ = 0;
    pulse_step_ = 1;
  }
  screen_.SetPaletteColour(6, 2 * pulse_level_, 100 - pulse_level_, 100 - pulse_level_);
}

// The first step: Esc here ends the wizard, because -1 takes the step number to 0.
int Installer::ChooseDoorFormat() {
  kit::Window w(screen_);
  w.OpenFramedWindow(19, 4, 19 + kMenuWidth - 1, 4 + kBbsTypes - 1, kWindowAttr, kFrameAttr,
                     kTitleAttr, " Choose a door format");
  // The pulsing attribute is used only with VGA, where the palette can be changed; other screens
  // get the plain highlight and no idle routine.
  kit::PickMenu menu(screen_, kMenuAttr, screen_.Vga() ? kPulseAttr : kMenuHighlightAttr);
  // Items are added in table order from 1, so the number the menu returns can be stored as BbsType
  // unchanged. Zero is left to mean that nothing was chosen.
  for (int i = 1; i <= kBbsTypes; ++i) menu.Add(MenuText(i));
  if (screen_.Vga()) menu.SetIdle([this] { PulseMenuColour(); });
  int chosen = menu.Run();
  w.CloseWindow();
  if (chosen == 0) return -1;
  state_.BbsType = chosen;
  return 1;
}

// OK turns to the next page and, after the last one, goes on to step 3; Cancel turns back and, on
// the first page, returns to the menu. With the four Maximus pages it takes four OKs to get
// through.
int Installer::ShowHelp() {
  const BbsEntry& e = BbsTable()[static_cast<size_t>(state_.BbsType - 1)];
  std::vector<std::string> pages = HelpPages(state_.BbsType, state_.GameCode);
  kit::Window w(screen_);
  w.OpenFramedWindow(5, 4, 76, 21, kWindowAttr, kFrameAttr, kTitleAttr,
                     std::string(" ") + e.Name + " ");
  kit::Window text(screen_);  // a blank column inside the frame on each side
  text.OpenWindow(6, 4, 75, 21, kWindowAttr);
  int page = 0;
  for (;;) {
    // Clears what the previous page left, since the pages differ in length.
    screen_.Console().ClrScr();
    WriteWrapped(screen_, pages[static_cast<size_t>(page)]);
    // The page number takes the last of the window's 18 rows (4 to 21), so a page of a longer help
    // text has 17 rows of 70 columns for itself.
    if (pages.size() > 1) {
      // Which page of how many, on the window's last row.
      screen_.Console().GotoXY(1, text.Height());
      kit::WindowText(screen_).Write("Page " + std::to_string(page + 1) + " of " +
                                      std::to_string(pages.size()));
    }
    int answer = kit::OkCancelBar(screen_);
    if (answer > 0) {
      if (++page >= static_cast<int>(pages.size())) return 1;
    } else {
      if (--page < 0) return -1;
    }
  }
}

// Shows nothing for most formats: it copies the drop-file particulars into the state and moves on.
int Installer::SetFormat() {
  const BbsEntry& e = BbsTable()[static_cast<size_t>(state_.BbsType - 1)];
  if (e.Format == DropFormat::PcBoard14) {
    kit::Window w(screen_);
    w.OpenFramedWindow(12, 9, 68, 13, kWindowAttr, kFrameAttr, kTitleAttr, "PC-Board 14");
    kit::Window text(screen_);
    text.OpenWindow(13, 9, 67, 13, kWindowAttr);
    WriteWrapped(screen_,
                 "QH Door does not currently support PC-Board 14+.  We are still looking for "
                 "documentation on the door format so that we can write a reader for it.  ");
    kit::OkCancelBar(screen_);
    // Goes from step 3 back to step 1, past the help, whichever button was pressed. The state
    // keeps its old drop-file name, and the writing step is not reached with this format.
    return -2;
  }
  ApplyFormat(e.Format, state_);
  return 1;
}

// Asks every question in one window and offers OK/Cancel once at the end, so an answer cannot be
// changed singly. After a Cancel the questions are asked afresh.
int Installer::AskDirectories() {
  LocalConsole& con = screen_.Console();
  kit::Window w(screen_);
  // Down to row 23 (the frame on 24, above the OK/Cancel bar): a current
  // directory too long for one row takes two for its brackets and two for
  // its answer, and the first question must not scroll away.
  w.OpenFramedWindow(2, 4, 79, 23, kWindowAttr, kFrameAttr, kTitleAttr,
                     " Directories and files ");
  kit::Window inner(screen_);  // a blank column inside the frame on each side
  inner.OpenWindow(3, 4, 78, 23, kWindowAttr);
  kit::WindowText out(screen_);
  // Asks for one directory and returns it with its separator. The row is noted before the input so
  // that the entry field can be overwritten with the final text, and the sysop sees the directory
  // as it will be used, not as it was typed.
  auto ask_dir = [&](const std::string& prompt, bool show_current) {
    out.Write(prompt).NewLine();
    if (show_current) out.Write("[" + current_dir_ + "]").NewLine();
    int row = con.WhereY();
    std::string answer = kit::ReadLineField(screen_, 70);
    // Only the question that shows the current directory takes it as the default; Enter alone at
    // the BBS question leaves the text empty, and WithSeparator makes it "\".
    if (answer.empty() && show_current) answer = current_dir_;
    answer = WithSeparator(answer);
    con.GotoXY(1, row);
    con.SetTextAttr(kAnswerAttr);
    con.ClrEol();
    out.Write(answer);
    con.SetTextAttr(kWindowAttr);
    out.NewLine().NewLine();
    return answer;
  };
  state_.GameDir = ask_dir("Which directory will you be running " + state_.GameCode + " from?",
                           true);
  state_.BbsDir = ask_dir("Which directory is your BBS in?", false);

  out.Write("If you run locked baud rates, please enter the locked baud rate:").NewLine();
  int row = con.WhereY();
  // Zero stands for no locked rate, both as the answer here and in the state.
  state_.LockedBaud = kit::ReadNumberField(screen_, 0);
  con.GotoXY(1, row);
  con.ClrEol();
  if (state_.LockedBaud != 0) {
    // Keeps the window's background (the high four bits) and sets the foreground to 14, yellow; an
    // attribute of 0x1F would become 0x1E.
    con.SetTextAttr((kWindowAttr & 0xF0) | 0x0E);
    out.WriteNumber(state_.LockedBaud);
  } else {
    out.Write("No locked baud rate.");
  }
  con.SetTextAttr(kWindowAttr);
  out.NewLine().NewLine();

  if (KnownGameCode(state_.GameCode)) {
    // Like ask_dir, but the text is kept exactly as typed: it names a file, so no separator is
    // added, and an empty answer stays empty.
    auto ask_path = [&](const std::string& prompt) {
      out.Write(prompt).NewLine();
      int at = con.WhereY();
      std::string answer = kit::ReadLineField(screen_, 70);
      con.GotoXY(1, at);
      con.SetTextAttr(kAnswerAttr);
      con.ClrEol();
      out.Write(answer);
      con.SetTextAttr(kWindowAttr);
      out.NewLine().NewLine();
      return answer;
    };
    state_.AnsiScorePath =
        ask_path("If you'd like an ANSI score file, enter the full path/filename:");
    state_.TextScorePath =
        ask_path("If you'd like an text score file, enter the full path/filename:");
  }
  // Cancel goes from step 4 to step 1, not to the step before, because step 3 would only set the
  // format again and move forward.
  return kit::OkCancelBar(screen_) > 0 ? 1 : -3;
}

// Asks one two-way question and stores the answer under `key`. The item texts and the values go in
// pairs: the first item stores first_value, the second second_value. Esc stores nothing and moves
// one step back.
int Installer::AskQheQuestion(std::string_view text, std::string_view question, bool animate,
                              const char* first, const char* second, const char* key,
                              const char* first_value, const char* second_value) {
  LocalConsole& con = screen_.Console();
  kit::Window w(screen_);
  w.OpenFramedWindow(10, 5, 70, 11, kWindowAttr, kFrameAttr, kTitleAttr, "");
  kit::Window inner(screen_);
  inner.OpenWindow(11, 5, 69, 11, kWindowAttr);
  WriteWrapped(screen_, text);
  int sample_col = 0, sample_row = 0;
  if (animate) {
    con.WriteChar('\r');
    con.WriteChar('\n');
    con.Write("  ");
    // The position is taken now, while the cursor stands where the sample belongs; the windows
    // opened below move it elsewhere. The idle routine draws at these saved coordinates.
    sample_col = con.CursorCol();
    sample_row = con.CursorRow();
    con.WriteChar('\\');
  }
  kit::Window ask(screen_);
  ask.OpenFramedWindow(25, 15, 55, 17, kWindowAttr, kFrameAttr, kTitleAttr, "");
  kit::WindowText(screen_).Write(" " + std::string(question));
  // Lies over the lower two rows of the question's window: the question stays on row 15 and the
  // two items fill rows 16 and 17.
  kit::Window items(screen_);
  items.OpenWindow(25, 16, 55, 17, kWindowAttr);
  kit::PickMenu menu(screen_, kMenuAttr, kMenuHighlightAttr);
  menu.Add(first);
  menu.Add(second);
  int frame = 0;
  if (animate) {
    menu.SetIdle([&] {
      // Code page 437 characters: 0xB3 is the vertical line and 0xC4 the horizontal one. The
      // backslash is already on the screen as frame 0, so the first idle call moves on to frame 1.
      static constexpr uint8_t kSpinner[4] = {'\\', 0xB3, '/', 0xC4};
      frame = (frame + 1) % 4;
      con.Put(sample_col, sample_row, Cell{kSpinner[frame], kWindowAttr});
    });
  }
  int chosen = menu.Run();
  items.CloseWindow();
  ask.CloseWindow();
  inner.CloseWindow();
  w.CloseWindow();
  if (chosen == 0) return -1;
  // Stored at once, not at the end of the wizard, so cancelling a later step does not undo it. It
  // goes by WorkDir, where the program file was found, and not by the GameDir typed in step 4.
  SetResource(state_.WorkDir, key, chosen == 1 ? first_value : second_value);
  return 1;
}

// Other games pass through without a window, in the direction the wizard was already moving.
int Installer::AskSpecialEffects() {
  if (state_.GameCode != "QHE") return direction_;
  return AskQheQuestion(
      "\"Special Effects\" can make the game look fancier.  However, it also might fill up "
      "your modem buffer.  You can change the setting of special effects by editing "
      "RESOURCE.DAT.  Here is an example of a special effect in QHE:",
      "Use Special Effects in QHE?", true, " Yes", " No", "SpecialEffects", "yes", "no");
}

int Installer::AskBios() {
  if (state_.GameCode != "QHE") return direction_;
  // "No" is the first item here, the reverse of the special-effects question, so the two values
  // are given in reverse order as well.
  return AskQheQuestion(
      "QHE usually uses direct screen writes.  If you run Desqview or Windows or you run on a "
      "monochrome monitor, you may want to use BIOS calls for output.  ",
      "Use BIOS?", false, " No", " Yes", "BIOS", "no", "yes");
}

// The last step: the writers' +1 ends the wizard and -1 goes back to step 6.
int Installer::WriteBatch() {
  const BbsEntry& e = BbsTable()[static_cast<size_t>(state_.BbsType - 1)];
  switch (e.Writer) {
    case BatchWriter::Converter: return WriteConverterBatch(screen_, state_, env_, "QHDOOR");
    case BatchWriter::Gt: return WriteComPortBatch(screen_, state_, env_, "QHDOOR GTUSER x");
    case BatchWriter::PcBoard:
      return WriteComPortBatch(screen_, state_, env_, "QHDOOR PCBOARD2 x");
    case BatchWriter::CommandLine: return WriteCommandLineBatch(screen_, state_, env_);
    case BatchWriter::Door32: return WriteDoor32Batch(screen_, state_, env_);
    // Maximus ends the wizard here with no batch file written and no result window.
    case BatchWriter::None: return 1;
  }
  return 1;
}

// --- the program ---

bool ProgramFilePresent(const std::string& work_dir, const std::string& game_code) {
  // The names are simply joined, so work_dir must be empty or end with a separator.
  const std::string exe = work_dir + game_code + ".EXE";
  if (access(exe.c_str(), F_OK) == 0) {
    // Existing is not enough: an .EXE that cannot be opened does not count, and the plain name is
    // tried next.
    kit::InFile f;
    if (f.Open(exe)) return true;
  }
  const std::string plain = work_dir + game_code;
  struct stat st {};
  // The check for a regular file is needed because directories usually have the execute bit too,
  // and a directory named after the game would otherwise pass. The order matters: st is read only
  // after stat has succeeded.
  return stat(plain.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(plain.c_str(), X_OK) == 0;
}

int RunInstall(kit::Screen& screen, const std::vector<std::string>& args,
               const std::string& work_dir, const std::string& current_dir,
               const BatchEnvironment& env) {
  screen.Start();
  int code = 0;
  InstallerState state;
  state.WorkDir = work_dir;
  try {
    if (args.size() != 1) {
      // Set before the error window opens, since the wait for a key inside it can end in
      // ProgramExit, and the handler below keeps a code that is already set.
      code = 1;
      ShowError(screen);
    } else {
      // At most 31 characters are used, in upper case. "qhe" thus finds QHE.EXE or QHE, but on a
      // file system that distinguishes case it does not find a file named qhe.
      state.GameCode = UpperText(args[0].substr(0, 31));
      if (!ProgramFilePresent(work_dir, state.GameCode)) {
        code = 1;
        ShowError(screen);
      } else {
        Installer installer(screen, state, env, current_dir);
        // Cancelling the wizard and finishing it both leave the exit code at 0.
        installer.Run();
      }
    }
  } catch (const ProgramExit& e) {
    // The keyboard's input ended: the run stops where it stood, with the
    // exit code it had (1 for the error window).
    if (code == 0) code = e.code;
  }
  // Reached after a ProgramExit as well, because it is caught above; Start is thus matched by End
  // before the code is returned.
  screen.End();
  return code;
}

}  // namespace cts::install
