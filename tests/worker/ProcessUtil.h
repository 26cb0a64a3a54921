#pragma once
// Runs a program as a separate process and collects its standard output and
// standard error, killing it when it outlives a time limit.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace wt {

struct RunResult {
  int status = -1;  // exit status, or -1 when the process did not exit normally
  int signal = 0;   // the signal that ended it, else 0
  bool timedOut = false;
  std::string out, err;
  std::vector<std::string> lines() const { return Split(out); }
  std::vector<std::string> errLines() const { return Split(err); }

  static std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> r;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);) r.push_back(l);
    return r;
  }
};

// A started child with its standard output and standard error on pipes.
struct Child {
  pid_t pid = -1;
  int out = -1, err = -1;
};

// fileSizeLimit > 0: the child may write no file larger than that many bytes.
// stdoutRoom > 0: the child's standard output takes only that many bytes
// before a write blocks, until the reader drains it (Finish does); what was
// put there to fill it is read back first as 'x' bytes.
// cwd not empty: the child runs in that folder.
inline Child Start(const std::string& exe, const std::vector<std::string>& args, long fileSizeLimit = 0,
                   long stdoutRoom = 0, const std::string& cwd = "") {
  Child c;
  int o[2], e[2];
  if (::pipe2(o, O_CLOEXEC) != 0) return c;
  if (::pipe2(e, O_CLOEXEC) != 0) {
    ::close(o[0]);
    ::close(o[1]);
    return c;
  }
  if (stdoutRoom > 0) {
    const long size = ::fcntl(o[1], F_SETPIPE_SZ, 4096);
    if (size > stdoutRoom) {
      const std::string fill(static_cast<size_t>(size - stdoutRoom), 'x');
      if (::write(o[1], fill.data(), fill.size()) != static_cast<ssize_t>(fill.size())) return c;
    }
  }
  c.pid = ::fork();
  if (c.pid == 0) {
    ::dup2(o[1], 1);
    ::dup2(e[1], 2);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const rlimit noCore{0, 0};  // a signal that dumps core leaves no file in the folder it runs in
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    if (fileSizeLimit > 0) {
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
      rlimit rl{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &rl);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(o[1]);
  ::close(e[1]);
  c.out = o[0];
  c.err = e[0];
  if (c.pid < 0) {
    ::close(c.out);
    ::close(c.err);
    c.out = c.err = -1;
  }
  return c;
}

// Reads both pipes to their end and reaps the child; kills it (SIGKILL) once
// timeoutSec have passed.
inline RunResult Finish(Child c, int timeoutSec = 120) {
  RunResult r;
  if (c.pid < 0) return r;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
  pollfd fds[2] = {{c.out, POLLIN, 0}, {c.err, POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open = 2;
  char buf[4096];
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timedOut = true;
      ::kill(c.pid, SIGKILL);
      break;
    }
    const int n = ::poll(fds, 2, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        sinks[i]->append(buf, static_cast<size_t>(got));
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int st = 0;
  while (::waitpid(c.pid, &st, 0) < 0 && errno == EINTR) {
  }
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
  return r;
}

inline RunResult Run(const std::string& exe, const std::vector<std::string>& args, long fileSizeLimit = 0,
                     int timeoutSec = 120) {
  return Finish(Start(exe, args, fileSizeLimit), timeoutSec);
}

}  // namespace wt
