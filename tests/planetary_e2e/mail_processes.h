// Programs a mail test starts: each under `timeout`, in a process group of
// its own, its output appended to a log; daemons stopped by the test.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace cts {

namespace mail_test {

namespace fs = std::filesystem;

inline bool OnPath(const char* program) {
  const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// A port on 127.0.0.1 that nobody listens on right now.
inline int FreePort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = -1;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

// Starts argv under `timeout` in dir, output appended to log, input from the
// file `input` (or nothing). Returns the child's pid.
inline pid_t Start(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& log, int limit_s,
            const fs::path& input = "/dev/null") {
  std::vector<std::string> full = {"timeout", "-k", "3", std::to_string(limit_s)};
  full.insert(full.end(), argv.begin(), argv.end());
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    int in = ::open(input.c_str(), O_RDONLY);
    int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (in < 0 || out < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    std::vector<char*> args;
    for (auto& a : full) args.push_back(a.data());
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

// Waits for a started program (its own `timeout` bounds the wait).
inline int Finish(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline int RunBounded(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& log, int limit_s,
        const fs::path& input = "/dev/null") {
  return Finish(Start(argv, dir, log, limit_s, input));
}

// Stops a started daemon: TERM, a bounded wait, then KILL.
inline void Stop(pid_t pid) {
  ::kill(-pid, SIGTERM);
  for (int i = 0; i < 500; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(-pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

inline fs::path CtsProgram() { return fs::path(CTS_PROGRAM_DIR) / "CTS"; }

}  // namespace mail_test

}  // namespace cts
