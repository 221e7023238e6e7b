// BULLETIN.LST is opened only when it is a plain file: a named pipe in its
// place counts as a missing list and is never waited for.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "game/session/main_menu.h"
#include "tests/session/session_fixture.h"

namespace cts::test {
namespace {

using BulletinListTest = SessionTest;

TEST_F(BulletinListTest, ANamedPipeInTheListsPlaceIsAMissingList) {
  const std::filesystem::path pipe = File("BULLETIN.LST");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  keys_.Remote("rules\r\r");
  auto done = std::async(std::launch::async, [&] { ShowBulletins(g()); });
  bool at_once = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  // A writer that goes again at once ends a wait, so the test fails
  // instead of hanging.
  for (int i = 0; i < 50 && done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready;
       ++i) {
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  done.wait();
  EXPECT_TRUE(at_once);
  const std::string out = Sent();
  // The title and its rule, then at once the prompt: no list and no
  // closing rule, as for a list that is not there.
  EXPECT_NE(out.find("List of Bulletins\r\n" + Divider(17) + "Enter Bulletin Name "), std::string::npos)
      << out;
}

}  // namespace
}  // namespace cts::test
