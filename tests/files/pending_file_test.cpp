// A pending-action file that is there but cannot be read is a fatal error
// with its code and reason, never a file passed over as missing (which the
// next rewrite would replace by an empty one).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/file.h"
#include "game/diplomacy/covert.h"
#include "game/diplomacy/message_record.h"
#include "game/diplomacy/trade_deals.h"
#include "game/diplomacy/treaty.h"
#include "game/economy/investments.h"
#include "game/files/pending_file.h"
#include "tests/support/game_dir_fixture.h"

namespace cts::test {
namespace {

namespace fs = std::filesystem;

// Runs the program's own user as another one while it lives, so that a file
// without read permission cannot be read even by a test run as root.
class AsOtherUser {
 public:
  AsOtherUser() {
    if (::geteuid() == 0) switched_ = ::seteuid(65534) == 0;
  }
  ~AsOtherUser() {
    if (switched_) (void)::seteuid(0);
  }
  AsOtherUser(const AsOtherUser&) = delete;
  AsOtherUser& operator=(const AsOtherUser&) = delete;

 private:
  bool switched_ = false;
};

enum class Spoil { Directory, NamedPipe, NoPermission };

struct Kind {
  Spoil spoil;
  const char* reason;
};

constexpr Kind kKinds[] = {
    {Spoil::Directory, ": it is not a plain file"},
    {Spoil::NamedPipe, ": it is not a plain file"},
    {Spoil::NoPermission, ": there is no permission to read it"},
};

struct Reader {
  const char* file;
  std::function<void(Game&)> read;
};

class PendingFileTest : public GameDirTest {
 protected:
  void Put(const fs::path& p, Spoil spoil) {
    switch (spoil) {
      case Spoil::Directory: fs::create_directory(p); break;
      case Spoil::NamedPipe: ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); break;
      case Spoil::NoPermission:
        WriteBytes(p, std::vector<uint8_t>(19, 1));
        ASSERT_EQ(::chmod(p.c_str(), 0), 0);
        break;
    }
  }
  static fs::file_type TypeOf(const fs::path& p) { return fs::symlink_status(p).type(); }
};

TEST_F(PendingFileTest, AFileThatIsThereButCannotBeReadEndsWithItsCodeAndReason) {
  const Reader readers[] = {
      {"INVEST.CT", [](Game& g) { CompactInvestments(g); }},
      {"COVERT.CT", [](Game& g) { SettleCovertOps(g); }},
      {"TREATY.CT", [](Game& g) { CompactTreaties(g); }},
      {"TRADE.CT", [](Game& g) { CompactTradeDeals(g); }},
      {"MESSAGES.CT", [](Game& g) { CompactMessages(g); }},
  };
  for (const Reader& r : readers) {
    for (const Kind& k : kKinds) {
      SCOPED_TRACE(std::string(r.file) + " " + k.reason);
      const fs::path p = Path(r.file);
      Put(p, k.spoil);
      const fs::file_type before = TypeOf(p);
      ProgramExit end;
      {
        std::optional<AsOtherUser> other;
        if (k.spoil == Spoil::NoPermission) other.emplace();
        end = ExitOf([&] { r.read(game_); });
      }
      EXPECT_EQ(end.code, kErrAccessDenied);
      EXPECT_NE(end.fault.find("cannot read " + p.string() + k.reason + " (run-time error 5)."),
                std::string::npos)
          << end.fault;
      // Left where it is, not replaced by an empty file.
      EXPECT_EQ(TypeOf(p), before);
      fs::remove_all(p);
    }
  }
}

TEST_F(PendingFileTest, OnlyAFileThatIsNotThereCountsAsMissing) {
  EXPECT_EQ(ReadPendingFile(Path("INVEST.CT")), std::nullopt);
  // A name whose directory part is a file: not there either.
  WriteBytes(Path("PLAIN"), {1});
  EXPECT_EQ(ReadPendingFile(dir_ / "PLAIN" / "INVEST.CT"), std::nullopt);
  WriteBytes(Path("INVEST.CT"), {1, 2, 3});
  EXPECT_EQ(ReadPendingFile(Path("INVEST.CT")), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace cts::test
