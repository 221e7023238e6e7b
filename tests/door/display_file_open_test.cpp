// A display file is opened only when it is a plain file: a named pipe, a
// directory or a device put in its place counts as missing, and the door
// never waits for a pipe's writer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "tests/door/door_fixture.h"

namespace cts::test {
namespace {

using DisplayFileOpenTest = DoorTest;

// Runs show and tells whether it came back within a few seconds. When it
// did not, the pipe gets a writer that goes again at once, which ends the
// wait, so the test fails instead of hanging.
bool ReturnsAtOnce(const std::function<void()>& show, const std::filesystem::path& pipe) {
  auto done = std::async(std::launch::async, show);
  if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
  for (int i = 0; i < 50 && done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready;
       ++i) {
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  done.wait();
  return false;
}

TEST_F(DisplayFileOpenTest, ANamedPipeOrADirectoryInTheFilesPlaceShowsNothing) {
  OpenRemote();
  const std::filesystem::path dir = TempFile("x", "").parent_path();
  const std::filesystem::path pipe = dir / "CTS.ANS";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  const std::filesystem::path folder = dir / "CTSINS.TXT";
  std::filesystem::create_directory(folder);
  const struct {
    const char* routine;
    std::function<void(const std::filesystem::path&)> show;
  } routines[] = {
      {"ShowRawFile", [&](const std::filesystem::path& p) { door.ShowRawFile(p); }},
      {"ShowCodedFile", [&](const std::filesystem::path& p) { door.ShowCodedFile(p); }},
      {"ShowTemplateFile", [&](const std::filesystem::path& p) { door.ShowTemplateFile(p, "a"); }},
      {"ShowFileSection", [&](const std::filesystem::path& p) { door.ShowFileSection(p, "A"); }},
  };
  for (const auto& r : routines) {
    for (const std::filesystem::path& p : {pipe, folder}) {
      SCOPED_TRACE(std::string(r.routine) + " on " + p.filename().string());
      EXPECT_TRUE(ReturnsAtOnce([&] { r.show(p); }, pipe));
      EXPECT_EQ(Sent(), "");
    }
    // Found by another case too, and passed over all the same.
    SCOPED_TRACE(std::string(r.routine) + " on cts.ans");
    EXPECT_TRUE(ReturnsAtOnce([&] { r.show(dir / "cts.ans"); }, pipe));
    EXPECT_EQ(Sent(), "");
  }
}

}  // namespace
}  // namespace cts::test
