// scripts/check_layers.sh on a copy of the source tree: the clean copy
// passes, and every include planted against the rooms' order fails, however
// it is written.
#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace cts {
namespace {

namespace fs = std::filesystem;

struct ShellRun {
  int Code = -1;
  std::string Output;
};

ShellRun Shell(const std::string& command) {
  ShellRun run;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// The sources and the check's scripts of this tree, copied into a scratch
// directory (made a git tree unless asked not to).
class TreeCopy {
 public:
  explicit TreeCopy(bool with_git = true) : dir_("cts_layers") {
    const fs::path source = CTS_SOURCE_DIR;
    const ShellRun listed = Shell("git -C " + Quote(source) + " ls-files -co --exclude-standard");
    EXPECT_EQ(listed.Code, 0) << listed.Output;
    std::istringstream lines(listed.Output);
    std::string name;
    while (std::getline(lines, name)) {
      const bool wanted = name.ends_with(".h") || name.ends_with(".cpp") || name.starts_with("scripts/") ||
                          name == "CMakeLists.txt";
      if (!wanted || !fs::is_regular_file(source / name)) continue;
      fs::create_directories((Root() / name).parent_path());
      fs::copy_file(source / name, Root() / name);
    }
    if (with_git) {
      const ShellRun init = Shell("git init -q " + Quote(Root()));
      EXPECT_EQ(init.Code, 0) << init.Output;
    }
  }

  const fs::path& Root() const { return dir_.Path(); }

  void Append(const std::string& file, const std::string& text) {
    fs::create_directories((Root() / file).parent_path());
    std::ofstream out(Root() / file, std::ios::app | std::ios::binary);
    out << text;
  }

  ShellRun Check() const { return Shell("bash " + Quote(Root() / "scripts/check_layers.sh")); }

 private:
  test::ScratchDir dir_;
};

TEST(CheckLayers, TheCleanTreePasses) {
  TreeCopy tree;
  const ShellRun run = tree.Check();
  EXPECT_EQ(run.Code, 0) << run.Output;
}

TEST(CheckLayers, ATreeWithoutGitOrWithoutSourcesFails) {
  {
    TreeCopy tree(false);
    const ShellRun run = tree.Check();
    EXPECT_NE(run.Code, 0) << run.Output;
    EXPECT_NE(run.Output.find("not the top of a git tree"), std::string::npos) << run.Output;
  }
  {
    // A git tree with the scripts and no source file.
    TreeCopy tree;
    for (const char* room : {"base", "platform", "game", "install", "qhdoor", "baudlock", "fuzz", "bench",
                             "tests"}) {
      fs::remove_all(tree.Root() / room);
    }
    const ShellRun run = tree.Check();
    EXPECT_NE(run.Code, 0) << run.Output;
    EXPECT_NE(run.Output.find("no source files"), std::string::npos) << run.Output;
  }
}

// Each planted into a fresh copy of the tree; each must fail and name the
// file it was planted in.
TEST(CheckLayers, EveryPlantedIncludeAgainstTheOrderFails) {
  struct Case {
    const char* file;     // where it is planted (appended, or a new file)
    const char* text;     // what is planted
    const char* message;  // a part of the failure
  };
  const Case cases[] = {
      // Up the rooms, written every way.
      {"game/economy/bank.cpp", "#include \"game/session/main_menu.h\"\n", "higher room"},
      {"game/economy/bank.cpp", "#include <game/session/main_menu.h>\n", "higher room"},
      {"game/economy/bank.cpp", "#include \"../session/main_menu.h\"\n", "higher room"},
      {"game/economy/bank.cpp", "#include \"./../session/main_menu.h\"\n", "higher room"},
      {"game/economy/bank.cpp", "#include <game/economy/../session/main_menu.h>\n", "higher room"},
      {"game/economy/bank.cpp", "#   include \"game/session/main_menu.h\"\n", "higher room"},
      {"game/economy/bank.cpp", "# include <game/session/main_menu.h>\n", "higher room"},
      {"game/economy/bank.cpp", "\t  #include\"game/session/main_menu.h\"\n", "higher room"},
      {"game/economy/bank.cpp", "#include /* a note */ \"game/session/main_menu.h\"\n", "higher room"},
      {"game/economy/bank.cpp", "/* a note */ #include \"game/session/main_menu.h\"\n", "higher room"},
      {"game/economy/bank.cpp", "#include \\\n  \"game/session/main_menu.h\"\n", "higher room"},
      {"game/economy/bank.cpp", "%:include \"game/session/main_menu.h\"\n", "higher room"},
      {"game/economy/bank.cpp", "#include_next <game/session/main_menu.h>\n", "higher room"},
      {"base/text.cpp", "#include \"platform/clock.h\"\n", "higher room"},
      {"game/records/codec.cpp", "#include \"../door/door.h\"\n", "higher room"},
      {"game/files/news.cpp", "#include \"game/screens/status.h\"\n", "higher room"},
      {"game/screens/status.cpp", "#include \"game/economy/bank.h\"\n", "higher room"},
      {"game/rules/economy_math.h", "#include \"game/door/door.h\"\n", "higher room"},
      // Included files of other kinds are followed, and checked as well.
      {"game/economy/hidden.part", "#include \"game/session/main_menu.h\"\n", "game/economy/hidden.part:"},
      {"game/economy/fast.hpp", "#include <game/session/main_menu.h>\n", "higher room"},
      // The door and the context: never.
      {"game/door/door_input.cpp", "#include \"game/context.h\"\n", "higher room"},
      {"game/door/door_output.cpp", "#include \"game/files/news.h\"\n", "higher room"},
      // Between the subsystems: only the declared order.
      {"game/economy/bank.cpp", "#include \"game/diplomacy/treaty.h\"\n", "side by side"},
      {"game/economy/regions.cpp", "#include \"../warfare/battle.h\"\n", "side by side"},
      {"game/diplomacy/treaty.cpp", "#include <game/planetary/mail.h>\n", "side by side"},
      {"game/warfare/battle.cpp", "#include \"game/planetary/mail.h\"\n", "side by side"},
      {"game/diplomacy/treaty.cpp", "#include \"game/warfare/battle.h\"\n", "side by side"},
      // Nothing of the game or the programs includes fuzz, bench or tests.
      {"game/records/codec.cpp", "#include \"fuzz/fuzz_target.h\"\n", "only fuzz, bench and tests"},
      {"game/session/chat.cpp", "#include <tests/support/ansi.h>\n", "only fuzz, bench and tests"},
      {"base/text.cpp", "#include \"../tests/support/ansi.h\"\n", "only fuzz, bench and tests"},
      {"qhdoor/converter.cpp", "#include \"fuzz/fuzz_target.h\"\n", "only fuzz, bench and tests"},
      // The programs and the game apart.
      {"qhdoor/converter.cpp", "#include \"game/records/codec.h\"\n", "a program uses"},
      {"install/kit/kit.cpp", "#include \"install/screens.h\"\n", "a program uses"},
      {"baudlock/qhlock.cpp", "#include \"../qhdoor/converter.h\"\n", "a program uses"},
      {"game/session/chat.cpp", "#include \"install/screens.h\"\n", "a program's files"},
      // Libraries linked against the order.
      {"CMakeLists.txt", "cts_link(cts_economy cts_session)\n", "cts_economy links cts_session"},
      {"CMakeLists.txt", "target_link_libraries(cts_records PUBLIC cts_files)\n", "cts_records links cts_files"},
      {"CMakeLists.txt", "cts_link(cts_diplomacy cts_warfare)\n", "side by side"},
      {"CMakeLists.txt", "cts_link(cts_qhdoor cts_records)\n", "a program uses"},
      // Files with no room.
      {"game/new_thing.h", "#pragma once\n", "in no room"},
      {"game/trade/route.h", "#pragma once\n", "in no room"},
      {"tools/helper.cpp", "int main() { return 0; }\n", "in no room"},
      // Includes the check cannot follow, and ones outside the tree.
      {"game/economy/bank.cpp", "#define WHERE \"game/session/main_menu.h\"\n#include WHERE\n", "cannot follow"},
      {"game/economy/bank.cpp", "#include \"game/economy/no_such_file.h\"\n", "names no file"},
      {"game/economy/bank.cpp", "#include \"../../../outside.h\"\n", "outside the tree"},
      {"game/economy/bank.cpp", "#include <main_menu.h>\n", "another include folder"},
      {"game/economy/bank.cpp", "#include <session/main_menu.h>\n", "another include folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.text);
    TreeCopy tree;
    if (std::string(c.text).find("outside.h") != std::string::npos) {
      std::ofstream(tree.Root().parent_path() / "outside.h") << "#pragma once\n";
    }
    const std::string file = c.file;
    const bool new_file = file == "tools/helper.cpp" || file.find("new_thing") != std::string::npos ||
                          file.find("trade/") != std::string::npos || file.ends_with(".part") ||
                          file.ends_with(".hpp");
    if (!new_file) {
      ASSERT_TRUE(fs::exists(tree.Root() / c.file)) << "the case plants into a file the tree no longer has";
    }
    // A file of a kind the check does not list is reached through an include.
    if (file.ends_with(".part")) tree.Append("game/economy/bank.cpp", "\n#include \"hidden.part\"\n");
    tree.Append(c.file, std::string("\n") + c.text);
    const ShellRun run = tree.Check();
    EXPECT_EQ(run.Code, 1) << run.Output;
    EXPECT_NE(run.Output.find(c.file), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find(c.message), std::string::npos) << run.Output;
    fs::remove(tree.Root().parent_path() / "outside.h");
  }
}

// What the order allows still passes: the declared uses between subsystems
// (and what follows from them), the lower rooms, the tools on top; comments.
TEST(CheckLayers, IncludesAlongTheOrderPass) {
  TreeCopy tree;
  tree.Append("game/planetary/mail.cpp", "\n#include \"../economy/bank.h\"\n#include <game/warfare/battle.h>\n");
  tree.Append("game/warfare/battle.cpp", "\n#  include \"game/economy/regions.h\"\n");
  tree.Append("game/session/chat.cpp", "\n#include \"game/context.h\"\n#include \"game/rules/economy_math.h\"\n");
  tree.Append("tests/base/text_test.cpp", "\n#include \"game/session/main_menu.h\"\n");
  tree.Append("install/screens.cpp", "\n#include \"install/kit/kit.h\"\n#include <platform/clock.h>\n");
  tree.Append("game/economy/bank.cpp", "\n// #include \"game/session/main_menu.h\"\n/* #include <fuzz/x.h> */\n");
  tree.Append("CMakeLists.txt", "\ncts_link(cts_planetary cts_economy)  # cts_link(cts_base cts_session)\n");
  const ShellRun run = tree.Check();
  EXPECT_EQ(run.Code, 0) << run.Output;
}

}  // namespace
}  // namespace cts
