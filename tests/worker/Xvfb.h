#pragma once
// A real X server for the tests that show a window: Xvfb on a display it
// picks itself.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace wt {

// Ends the server and reaps it.
inline void StopXvfb(pid_t pid) {
  ::kill(pid, SIGTERM);
  int st = 0;
  for (int i = 0; i < 600 && ::waitpid(pid, &st, WNOHANG) == 0; ++i) ::usleep(100000);
  if (::waitpid(pid, &st, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &st, 0);
  }
}

// Starts Xvfb on a display it picks itself (-displayfd: it takes the lock
// of a free number, so suites run side by side never meet): its process,
// with display ":<n>" once it serves, or -1 and why not. Its standard error
// goes to errFile.
inline pid_t StartXvfb(const std::string& errFile, std::string& display, std::string& why) {
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    why = std::strerror(errno);
    return -1;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Descriptor 3 stays open across exec; the other copies do not.
    if (ready[1] == 3) ::fcntl(3, F_SETFD, 0);
    else if (::dup2(ready[1], 3) != 3) ::_exit(126);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (err < 0 || null < 0 || ::dup2(err, 2) != 2 || ::dup2(null, 1) != 1 || ::dup2(null, 0) != 0) ::_exit(126);
    ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "640x480x24",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ready[1]);
  std::string got;
  // Generous: a loaded machine may be slow to start it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (pid > 0 && got.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{ready[0], POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    char buf[32];
    const ssize_t n = ::read(ready[0], buf, sizeof buf);
    if (n <= 0) break;  // it ended without a display
    got.append(buf, static_cast<size_t>(n));
  }
  ::close(ready[0]);
  if (pid < 0 || got.find('\n') == std::string::npos || got.size() < 2) {
    if (pid > 0) StopXvfb(pid);
    if (pid < 0) {
      why = std::strerror(errno);
    } else {
      std::ostringstream said;
      said << std::ifstream(errFile).rdbuf();
      why = said.str();
    }
    return -1;
  }
  display = ":" + got.substr(0, got.find('\n'));
  return pid;
}

}  // namespace wt
