#include "game/session/main_menu.h"

#include <array>
#include <cctype>
#include <memory>
#include <sstream>
#include <string>

#include "base/file.h"
#include "base/text.h"
#include "game/context.h"
#include "game/files/file_failure.h"
#include "game/files/game_files.h"
#include "game/diplomacy/messages.h"
#include "game/session/maintenance.h"
#include "game/screens/status.h"
#include "game/session/turn_sequence.h"
#include "platform/file_names.h"

namespace cts {

namespace {

struct MenuEntry {
  char key;
  const char* text;  // the menu line
  const char* echo;  // written when chosen
};

constexpr std::array<MenuEntry, 9> kMenu = {{
    {'1', "Play Game", "Play Game"},
    {'2', "See Status", "See Status"},
    {'3', "See Scores", "See Scores"},
    {'4', "See Today's News", "See Today's News"},
    {'5', "See Yesterday's News", "See Yesterday's News"},
    {'6', "Read Messages", "Read Messages"},
    {'7', "Send Messages", "Send Messages"},
    {'8', "Game Bulletins", "Bulletins"},
    {'0', "Quit Game", "Quit Game"},
}};

constexpr const char* kMenuKeys = "012345678";

bool GameStarted(const Game& g) { return DayNumber(g.rec.Data.StartDate) <= g.Today; }

void WriteStartLine(Game& g) {
  Door& d = g.door;
  const DateTime7& s = g.rec.Data.StartDate;
  d.Write(GameStarted(g) ? "Game started " : "Game will start ");
  d.Write(d.HighlightNumber(s.Month) + "-" + d.HighlightNumber(s.Day) + "-" +
          d.HighlightNumber(s.Year));
  d.NewLine();
}

void ShowNews(Game& g, const char* file) {
  g.door.ShowTemplateFile(g.File(file), "");
  g.door.Pause();
}

// Runs one menu choice; false for "Quit Game".
bool RunChoice(Game& g, char choice) {
  Door& d = g.door;
  switch (choice) {
    case '1':
      PlayTurns(g);
      break;
    case '2':
      ShowStatus(g, g.CurrentLetter, true);
      d.Pause();
      break;
    case '3':
      ShowScores(g, true);
      d.Pause();
      break;
    case '4':
      ShowNews(g, "CTNEWS.TOD");
      break;
    case '5':
      ShowNews(g, "CTNEWS.YES");
      break;
    case '6':
      if (!ReadMessages(g)) g.door.WriteLine("You have no messages.");
      break;
    case '7':
      SendMessages(g);
      break;
    case '8':
      ShowBulletins(g);
      break;
    case '0':
      return false;
    default:
      break;
  }
  return true;
}

// The score bulletins are written through a door of their own whose line
// keeps every byte: the same bytes a caller's terminal would receive.
class CapturedLine final : public CallerLine {
 public:
  explicit CapturedLine(std::string& out) : out_(out) {}
  bool CharWaiting() override { return false; }
  uint8_t ReadChar() override { return 0; }
  void WriteChar(uint8_t byte) override { out_.push_back(static_cast<char>(byte)); }
  bool CarrierDetect() override { return true; }
  void HangUp() override {}
  void Close() override {}

 private:
  std::string& out_;
};

void WriteScoreBulletin(Game& g, const char* file, bool ansi) {
  std::string bytes;
  LocalConsole scratch_screen;
  ScriptedKeyboard no_keys;  // nobody interrupts the table
  DoorSettings settings = g.door_settings;
  settings.AnsiEnabled = ansi;
  Door out(scratch_screen, no_keys, g.GetClock(), settings);
  out.SetLineOpener([&bytes](const LineSpec&) -> std::unique_ptr<CallerLine> {
    return std::make_unique<CapturedLine>(bytes);
  });
  out.AssignDoor(1, 2400);
  out.OpenForOutput();
  WriteScoreTable(out, g.rec, g.CurrentLetter, true);
  out.Close();

  // Put in place at once: the board may be showing the old one.
  const Status st = ReplaceFile(g.File(file), bytes, g.faults);
  if (!st) EndOnFileFailure(Status::Error(st.code, "cannot write " + g.File(file).string() + ": " + st.reason));
}

}  // namespace

void RunMainMenu(Game& g) {
  Door& d = g.door;
  EnterGame(g);
  g.CurrentEmpire().LastPlayDay = g.Today;
  g.rec.Data.LastMaintenanceDay = g.Today;
  // The visit is on disk at once, with or without a turn and however the
  // call ends: an owner who only reads the news keeps the empire.
  SaveGameFiles(g);

  for (;;) {
    d.NewLine();
    d.SetColour(15);
    d.Write("Cinder Thrones Supreme");
    d.SetColour(7);
    d.NewLine();
    WriteStartLine(g);
    d.WriteDivider(24, 1);
    for (const MenuEntry& m : kMenu) {
      if (d.KeyWaiting()) continue;  // the caller typed ahead
      d.SetColour(1);
      d.Write("(");
      d.SetColour(15);
      d.Write(m.key);
      d.SetColour(1);
      d.Write(") ");
      d.SetColour(15);
      d.Write(m.text);
      d.SetColour(7);
      d.NewLine();
    }
    d.WriteDivider(24, 1);

    char def = (g.CurrentEmpire().TurnsLeft > 0 && GameStarted(g)) ? '1' : '0';
    d.Write("Enter Choice [");
    d.SetColour(11);
    d.Write(def);
    d.SetColour(7);
    d.Write("]");
    WriteArrows(g, 11, 9, 1);
    char choice = d.GetChoice(kMenuKeys, def);
    d.SetColour(7);

    for (const MenuEntry& m : kMenu)
      if (m.key == choice) d.Write(m.echo);
    d.NewLine();
    if (choice == '1') d.NewLine();
    if (!RunChoice(g, choice)) break;
  }
  WriteExitScreens(g);
}

void ShowBulletins(Game& g) {
  Door& d = g.door;
  const auto list = g.File("BULLETIN.LST");
  d.Write("List of Bulletins");
  d.NewLine();
  d.WriteDivider(17, 1);
  d.SetColour(15);
  // Only a plain file, never waited for: a named pipe, a directory or a
  // device in its place counts as missing.
  std::string bytes;
  if (ReadWholeFile(FindFileAnyCase(list), bytes) == ReadStatus::Ok) {
    std::istringstream f(std::move(bytes));
    std::string line;
    while (std::getline(f, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() >= 2 && line[0] == '^' && line != "^END") d.WriteLine(line.substr(1));
    }
    d.WriteDivider(17, 1);
  }

  for (;;) {
    d.Write("Enter Bulletin Name " + d.BracketHint("ENTER", "= Done") + ": ");
    std::string name = d.ReadLine(80);
    name = UpperText(name);
    d.ShowFileSection(list, name);
    if (name.empty()) break;
  }
}

void WriteExitScreens(Game& g) {
  g.door.Close();  // nothing more reaches the caller
  WriteScoreBulletin(g, "CTSCORES.ANS", true);
  WriteScoreBulletin(g, "CTSCORES.TXT", false);
}

}  // namespace cts
