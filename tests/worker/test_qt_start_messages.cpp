// Qt's messages while it starts: held back, and a fatal one is the
// program's to end; once Qt is up, the held ones go on in order and a fatal
// one is Qt's own again (its text, then the abort).
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "worker/QtStartMessages.h"

namespace {

struct Ended {
  int status = -1;  // exit status, or -1
  int signal = 0;
  std::string err;
};

// In a child: Hold with a fatal step that says so and exits 3, a warning,
// then, with release, Qt up and Release before the fatal message.
Ended FatalIn(bool release) {
  int err[2];
  if (::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(60);
    const rlimit noCore{0, 0};  // the abort leaves no core file in the current folder
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::dup2(err[1], 2);
    ::setenv("QT_MESSAGE_PATTERN", "%{message}", 1);
    qtstart::Hold(
        [](void*) {
          std::fputs("own end\n", stderr);
          std::fflush(stderr);
          std::_Exit(3);
        },
        nullptr);
    static int argc = 1;
    static char name[] = "qt-start-messages";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    qWarning("held while starting");
    if (release) qtstart::Release();
    qFatal("fatal later");
    std::_Exit(4);  // not reached either way
  }
  ::close(err[1]);
  Ended e;
  char buf[4096];
  for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) != 0;)
    if (n > 0) e.err.append(buf, static_cast<size_t>(n));
    else if (errno != EINTR) break;
  ::close(err[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  e.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  e.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
  return e;
}

TEST(QtStartMessages, AFatalMessageWhileQtStartsIsTheProgramsToEnd) {
  const Ended e = FatalIn(false);
  EXPECT_EQ(e.status, 3);
  EXPECT_EQ(e.err, "own end\n");  // the held warning is never said
}

TEST(QtStartMessages, AFatalMessageOnceQtIsUpIsQtsOwn) {
  const Ended e = FatalIn(true);
  EXPECT_EQ(e.signal, SIGABRT);
  EXPECT_EQ(e.err, "held while starting\nfatal later\n");
}

}  // namespace
