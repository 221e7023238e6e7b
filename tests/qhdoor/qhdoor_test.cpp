/*
 * Turns drop files of several bulletin board programs into DOORFILE.QH and checks the result
 * against literal text. The fixture gives each test a scratch directory, runs the converter
 * in-process there and keeps its exit code and message. SETUP.QH has to be written before a run,
 * since it names the drop file and says which line holds which value. A refused run must leave no
 * door file behind. The last test starts the built program to check its stderr, exit status and
 * use of the current directory.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/doorfile.h"
#include "install/batch.h"
#include "install/state.h"
#include "qhdoor/converter.h"
#include "tests/support/scratch_dir.h"

namespace cts::qhdoor {
namespace {

// The exit code of a run, its sentence for the sysop into message.
int ExitOf(const Status& done, std::string& message) {
  message = done.reason;
  return done.code;
}


namespace fs = std::filesystem;
const std::string kFixtures = CTS_FIXTURE_DIR;

using Layout = install::DropLayout;
const Layout kDoorSys = {10, 0, 20, 0, 21, 2, 1, 19};
const Layout kDorInfoFirst = {7, 8, 0, 0, 0, 5, 4, 12};
const Layout kDorInfoSecond = {3, 4, 0, 0, 0, 1, 2, 9};
const Layout kSfDoorsA = {2, 0, 0, 0, 0, 19, 5, 6};
const Layout kSfDoorsC = {2, 0, 20, 20, 21, 5, 6, 0};
const Layout kCallInfoA = {1, 2, 0, 0, 0, 31, 29, 5};
const Layout kChainTxt = {2, 0, 0, 0, 10, 20, 21, 0};

class QhDoor : public ::testing::Test {
 public:
  cts::test::ScratchDir scratch_{"qhdoor"};
  void SetUp() override {
    dir_ = scratch_.Path().string() + "/";
  }
  // SETUP.QH as the installer writes it, pointing into `bbs_dir`.
  void WriteSetupQh(const std::string& bbs_dir, const std::string& drop_file, const Layout& layout) {
    // The installer's own writer makes the text, so these tests also fail when installer and
    // converter no longer agree on the format.
    install::InstallerState s;
    s.BbsDir = bbs_dir;
    s.DropFileName = drop_file;
    s.DropFileLayout = layout;
    Put("SETUP.QH", install::SetupQhText(s));
  }
  void Put(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a run reads it.
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  int Run(std::vector<std::string> args = {}) { return ExitOf(RunQhDoor(args, dir_), message_); }
  std::string dir_;
  std::string message_;
};

TEST_F(QhDoor, EachDropFileGivesItsDoorFile) {
  struct Case {
    const char* file;
    Layout layout;
    const char* expect;
  };
  const Case cases[] = {
      // DOOR.SYS: graphics GR on the IBM line, port COM2:, minutes on line 19.
      {"DOOR.SYS", kDoorSys, "John Smith\r\n1\r\n1\r\n24\r\n14400\r\n2\r\n45\r\n"},
      // An older 31-line DOOR.SYS with LF line ends from a local login.
      {"DOOR_LOCAL.SYS", kDoorSys, "Sysop Sam\r\n0\r\n0\r\n24\r\n0\r\n0\r\n0\r\n"},
      // DORINFO1.DEF: first and last name joined, "2400 BAUD,N,8,1", COM1.
      {"DORINFO1.DEF", kDorInfoFirst, "JOHN SMITH\r\n0\r\n0\r\n25\r\n2400\r\n1\r\n38\r\n"},
      {"DORINFO1_RBBS.DEF", kDorInfoSecond, "MARY JONES\r\n0\r\n0\r\n25\r\n9600\r\n2\r\n60\r\n"},
      {"SFDOORS.BBS", kSfDoorsA, "Pat Quill\r\n0\r\n0\r\n25\r\n9600\r\n1\r\n30\r\n"},
      // Layout C: ANSI as TRUE, no time-left line.
      {"SFDOORS_C.BBS", kSfDoorsC, "Pat Quill\r\n1\r\n1\r\n43\r\n19200\r\n3\r\n0\r\n"},
      {"CALLINFO.BBS", kCallInfoA, "ROBIN HOOD\r\n0\r\n0\r\n25\r\n2400\r\n1\r\n25\r\n"},
      {"CHAIN.TXT", kChainTxt, "Dragon Lord\r\n0\r\n0\r\n25\r\n38400\r\n1\r\n0\r\n"},
  };
  for (const auto& c : cases) {
    WriteSetupQh(kFixtures + "/", c.file, c.layout);
    ASSERT_EQ(Run(), 0) << c.file << ": " << message_;
    EXPECT_EQ(message_, "");
    const std::string door = Read("DOORFILE.QH");
    EXPECT_EQ(door, c.expect) << c.file;
    // The game's own reader takes it.
    Result<DoorFile> back = ParseDoorFile(door);
    ASSERT_TRUE(back.ok()) << c.file << ": " << back.reason();
    EXPECT_EQ(FormatDoorFile(*back), door) << c.file;
    EXPECT_FALSE(fs::exists(dir_ + "DOORFILE.$$$"));
  }
}

TEST_F(QhDoor, ShortDropFileIsRefusedAndLeavesNoDoorFile) {
  Put("DOORFILE.QH", "LAST CALLER\r\n1\r\n1\r\n25\r\n2400\r\n1\r\n30\r\n");
  WriteSetupQh(kFixtures + "/", "DOOR_SHORT.SYS", kDoorSys);
  EXPECT_NE(Run(), 0);
  EXPECT_NE(message_.find("has only 15 lines"), std::string::npos) << message_;
  EXPECT_NE(message_.find("too short"), std::string::npos) << message_;
  // The last caller's door file is gone too: the game must not take it for this caller.
  EXPECT_FALSE(fs::exists(dir_ + "DOORFILE.QH"));
}

TEST_F(QhDoor, RefusalsSayWhatIsWrong) {
  struct Case {
    const char* name;
    std::function<void(QhDoor&)> prepare;
    std::vector<std::string> args;
    const char* says;
  };
  const std::string fx = kFixtures + "/";
  const Case cases[] = {
      {"no SETUP.QH", [](QhDoor&) {}, {}, "cannot open SETUP.QH"},
      {"SETUP.QH cut short", [](QhDoor& t) { t.Put("SETUP.QH", "C:\\TG\\DOOR.SYS\n10\n0\n"); },
       {}, "SETUP.QH has 3 lines"},
      {"a word for a line number",
       [](QhDoor& t) { t.Put("SETUP.QH", "/x/DOOR.SYS\n10\nten\n20\n0\n21\n2\n1\n19\n"); },
       {}, "line 3 of SETUP.QH"},
      {"drop file missing", [&](QhDoor& t) { t.WriteSetupQh(t.dir_, "DOOR.SYS", kDoorSys); }, {},
       "cannot open the drop file"},
      {"not a number", [&](QhDoor& t) { t.WriteSetupQh(fx, "DOOR_BADNUM.SYS", kDoorSys); }, {},
       "line 19 of"},
      {"no name line", [&](QhDoor& t) { t.WriteSetupQh(fx, "DOOR.SYS", {0, 0, 20, 0, 21, 2, 1, 19}); },
       {}, "no line for the caller's name"},
      {"empty name",
       [](QhDoor& t) {
         t.Put("EMPTY.SYS", "COM1:\r\n2400\r\n8\r\n   \r\n");
         t.WriteSetupQh(t.dir_, "EMPTY.SYS", {4, 0, 0, 0, 0, 2, 1, 0});
       },
       {}, "(the caller's name) is empty"},
      {"unknown word", [&](QhDoor& t) { t.WriteSetupQh(fx, "DOOR.SYS", kDoorSys); }, {"RA", "1"},
       "run it without parameters"},
      {"port not a number", [&](QhDoor& t) { t.WriteSetupQh(fx, "DOOR.SYS", kDoorSys); },
       {"PCBOARD2", "x"}, "run it without parameters"},
      {"GT BBS", [&](QhDoor& t) { t.WriteSetupQh(fx, "DOOR.SYS", kDoorSys); }, {"GTUSER", "2"},
       "does not read GTUSER.BBS"},
  };
  for (const auto& c : cases) {
    fs::remove(dir_ + "SETUP.QH");
    c.prepare(*this);
    EXPECT_NE(Run(c.args), 0) << c.name;
    EXPECT_NE(message_.find(c.says), std::string::npos) << c.name << ": " << message_;
    EXPECT_EQ(message_.rfind("QHDOOR: ", 0), 0u) << c.name;
    EXPECT_FALSE(fs::exists(dir_ + "DOORFILE.QH")) << c.name;
  }
}

TEST_F(QhDoor, NotANumberNamesTheLineAndTheWord) {
  WriteSetupQh(kFixtures + "/", "DOOR_BADNUM.SYS", kDoorSys);
  EXPECT_NE(Run(), 0);
  EXPECT_NE(message_.find("(the time left) reads \"lots\", which is not a number."),
            std::string::npos)
      << message_;
}

TEST_F(QhDoor, DropFileNameIsFoundInAnotherCase) {
  fs::create_directory(dir_ + "bbs");
  // The copy is door.sys while SETUP.QH asks for DOOR.SYS, so on a case-sensitive file system the
  // exact name does not open and the converter has to find the other spelling.
  fs::copy_file(kFixtures + "/DOOR.SYS", dir_ + "bbs/door.sys");
  WriteSetupQh(dir_ + "bbs/", "DOOR.SYS", kDoorSys);
  ASSERT_EQ(Run(), 0) << message_;
  EXPECT_EQ(Read("DOORFILE.QH").substr(0, 12), "John Smith\r\n");
}

TEST_F(QhDoor, FastLinksAreCutToTheDoorFilesLimit) {
  Put("FAST.SYS", "COM1:\r\n115200\r\n8\r\n1\r\n115200\r\nY\r\nN\r\nY\r\nY\r\nAda\r\n");
  WriteSetupQh(dir_, "FAST.SYS", {10, 0, 0, 0, 0, 2, 1, 0});
  ASSERT_EQ(Run(), 0) << message_;
  EXPECT_EQ(Read("DOORFILE.QH"), "Ada\r\n0\r\n0\r\n25\r\n65535\r\n1\r\n0\r\n");
}

TEST_F(QhDoor, ControlCharactersAreLeftOutOfTheName) {
  // ESC, BEL and the tab go, but the printable rest of the escape sequence stays as [2J, which a
  // terminal shows as plain text.
  Put("ESC.SYS", "COM1:\r\n2400\r\n\x1b[2JEvil\x07 Caller\t\r\n");
  WriteSetupQh(dir_, "ESC.SYS", {3, 0, 0, 0, 0, 2, 1, 0});
  ASSERT_EQ(Run(), 0) << message_;
  EXPECT_EQ(Read("DOORFILE.QH"), "[2JEvil Caller\r\n0\r\n0\r\n25\r\n2400\r\n1\r\n0\r\n");
}

TEST_F(QhDoor, ALongNameIsCutWhereTheGameStopsReading) {
  // A DOOR.SYS name line of 267 characters: the game keeps 255 of line 1.
  const std::string name = "A" + std::string(265, 'x') + "Z";
  Put("LONG.SYS", "COM1:\r\n2400\r\n" + name + "\r\n");
  WriteSetupQh(dir_, "LONG.SYS", {3, 0, 0, 0, 0, 2, 1, 0});
  ASSERT_EQ(Run(), 0) << message_;
  const std::string written = Read("DOORFILE.QH");
  // The name ends at the first CR. One A, 265 x and one Z make 267 characters, of which the last
  // 12 are dropped, the Z among them.
  EXPECT_EQ(written.substr(0, written.find('\r')), name.substr(0, 255));
  const Result<DoorFile> back = ParseDoorFile(written);
  ASSERT_TRUE(back.ok()) << back.reason();
  EXPECT_EQ(back->Name, name.substr(0, 255));
  EXPECT_EQ(back->Baud, 2400);
  EXPECT_EQ(back->ComPort, 1);
}

TEST(QhDoorValues, YesValuesOfTheGraphicsLines) {
  const std::pair<const char*, bool> ansi[] = {
      {"1", true},  {"Y", true},     {"y", true},  {"GR", true},   {"C", true},
      {"TRUE", true}, {"true", true}, {"0", false}, {"N", false},  {"NG", false},
      {"7E", false}, {"FALSE", false}, {"", false}, {"  G  ", true},
  };
  for (auto [v, yes] : ansi) EXPECT_EQ(AnsiYes(v), yes) << v;
  EXPECT_FALSE(IbmYes("C"));  // C means yes only on the ANSI line
  EXPECT_TRUE(IbmYes("GR"));
  EXPECT_TRUE(IbmYes("1"));
  EXPECT_FALSE(IbmYes("NG"));
}

TEST(QhDoorValues, LinesEndWithCrLfLfOrCrAndCtrlZEndsTheFile) {
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
  // The literal is in two pieces because \x1ac would be read as a single hex escape. The b before
  // the Ctrl-Z still counts as a line although no line end follows it.
  EXPECT_EQ(SplitLines("a\r\nb\x1a" "c\r\n"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(SplitLines("").empty());
}

// A PCBOARD.SYS record with the fields the converter takes.
std::string PcBoardRecord(const std::string& speed, char graphics, const std::string& full_name,
                          int minutes) {
  std::string r(128, ' ');
  r.replace(0, 2, "-1");
  r[11] = graphics;
  r.replace(13, 5, "38400");
  std::string sp = speed;
  // Exactly five characters keep the record at 128 bytes; replacing five with a shorter text would
  // pull every later field forward.
  sp.resize(5, ' ');
  r.replace(18, 5, sp);
  r.replace(25, 4, "JOHN");
  std::string fn = full_name;
  fn.resize(25, ' ');
  r.replace(84, 25, fn);
  // The minutes are stored low byte first: 300 is 0x012C, so 0x2C goes to offset 109 and 0x01 to
  // offset 110.
  r[109] = static_cast<char>(minutes & 0xFF);
  r[110] = static_cast<char>((minutes >> 8) & 0xFF);
  return r;
}

TEST_F(QhDoor, PcBoardSysWithTheComPortFromTheCommandLine) {
  Put("PCBOARD.SYS", PcBoardRecord("2400", 'Y', "JOHN SMITH", 300));
  WriteSetupQh(dir_, "PCBOARD.SYS", {});
  ASSERT_EQ(Run({"PCBOARD2", "3"}), 0) << message_;
  EXPECT_EQ(Read("DOORFILE.QH"), "JOHN SMITH\r\n1\r\n1\r\n25\r\n2400\r\n3\r\n300\r\n");

  // Local gives speed 0 and port 0 even with 3 on the command line, a blank full name falls back
  // to the JOHN at offset 25, and the parameter word is accepted in lower case.
  Put("PCBOARD.SYS", PcBoardRecord("Local", 'N', "", 60));
  ASSERT_EQ(Run({"pcboard2", "3"}), 0) << message_;
  EXPECT_EQ(Read("DOORFILE.QH"), "JOHN\r\n0\r\n0\r\n25\r\n0\r\n0\r\n60\r\n");

  Put("PCBOARD.SYS", PcBoardRecord("2400", 'Y', "JOHN SMITH", 300).substr(0, 100));
  EXPECT_NE(Run({"PCBOARD2", "3"}), 0);
  EXPECT_NE(message_.find("too short"), std::string::npos) << message_;
  EXPECT_FALSE(fs::exists(dir_ + "DOORFILE.QH"));
}

// --- the program itself ---

int RunProgram(const std::string& dir, const std::vector<std::string>& args, std::string* err) {
  // CTS_PROGRAM_DIR has to be an absolute path, since the child changes directory before it starts
  // the program.
  const std::string program = std::string(CTS_PROGRAM_DIR) + "/QHDOOR";
  int pipefd[2];
  if (pipe(pipefd) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 2);
    close(pipefd[0]);
    close(pipefd[1]);
    // _exit skips the test runner's exit handlers and buffered output, which the child inherited.
    // A failed chdir gives 126 and a failed exec 127.
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<std::string> a{program};
    a.insert(a.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    alarm(20);  // a converter that hangs ends the test
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The parent must drop its write end, or read would never see the end of the stream. Draining
  // the pipe before waitpid keeps a child with much to say from blocking on a full pipe.
  close(pipefd[1]);
  char buf[512];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) err->append(buf, static_cast<size_t>(n));
  close(pipefd[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  // Death by a signal gives 128 plus its number: a run stopped by the alarm, which stays set
  // across execv, returns 128 + 14 = 142 on Linux.
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

TEST_F(QhDoor, ProgramWritesTheDoorFileInTheCurrentDirectory) {
  WriteSetupQh(kFixtures + "/", "DORINFO1.DEF", kDorInfoFirst);
  std::string err;
  EXPECT_EQ(RunProgram(dir_, {}, &err), 0) << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(Read("DOORFILE.QH"), "JOHN SMITH\r\n0\r\n0\r\n25\r\n2400\r\n1\r\n38\r\n");

  WriteSetupQh(kFixtures + "/", "DOOR_SHORT.SYS", kDoorSys);
  err.clear();
  EXPECT_EQ(RunProgram(dir_, {}, &err), 1);
  EXPECT_NE(err.find("too short"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir_ + "DOORFILE.QH"));
}

}  // namespace
}  // namespace cts::qhdoor
