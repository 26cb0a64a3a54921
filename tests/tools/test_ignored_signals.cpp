// Every program started with SIGHUP and SIGINT ignored (under nohup, as a
// script's background job) keeps them ignored: sent all along its run, they
// neither end it nor clean anything up, and it ends as it would have.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "LaunchToken.h"
#include "core/Func_2.h"
#include "tests/worker/WorkerTestUtil.h"
#include "worker/LauncherSettings.h"

namespace fs = std::filesystem;

namespace {

struct Ended {
  int status = -1;  // exit status, or -1
  int signal = 0;
  std::string err;
};

// Runs exe with SIGHUP and SIGINT ignored, sending both to it every few
// hundred microseconds until it ends; standard output goes nowhere.
Ended RunIgnoring(const std::string& exe, const std::vector<std::string>& args, const std::string& errFile) {
  // Closed by the exec: the signals are ignored by then.
  int execd[2];
  if (::pipe2(execd, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGINT, SIG_IGN);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const int null = ::open("/dev/null", O_RDWR);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (null < 0 || err < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(execd[1]);
  char b;
  while (::read(execd[0], &b, 1) < 0 && errno == EINTR) {
  }
  ::close(execd[0]);
  Ended e;
  if (pid < 0) return e;
  int st = 0;
  // A hang guard only: the run itself takes a fraction of it.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (::waitpid(pid, &st, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limit) ::kill(pid, SIGKILL);
    ::kill(pid, SIGHUP);
    ::kill(pid, SIGINT);
    ::usleep(200);
  }
  e.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  e.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
  e.err = wt::ReadBytes(errFile);
  return e;
}

TEST(IgnoredSignals, SighupAndSigintIgnoredAtTheStartStayIgnoredInEveryProgram) {
  wt::TempDir dir;
  const std::string drawing = QM_FIXTURE_DIR "/jww/real-v600-a.jww";
  fs::create_directories(dir.path() / "app");
  // Each from a folder of its own, so that its TEMP folder lies there.
  auto linked = [&](const char* exe, const char* name) {
    const fs::path at = dir.path() / "app" / name;
    fs::create_symlink(exe, at);
    return at.string();
  };
  ASSERT_TRUE(WriteLauncherSettings(qm::FromNative(dir.str("app/Quillmere.dat")),
                                    LauncherSettingsDefaults(qm::FromNative(dir.str("app/")))));
  const std::string launchTime = qm::U8(qm::DblToStrF(qm::NowDateTime(), 8));
  struct Case {
    const char* what;
    std::string exe;
    std::vector<std::string> args;
    std::string made;  // the file it writes, "" for none
  };
  const Case cases[] = {
      {"jwwdump", QM_JWWDUMP_EXE, {drawing}, ""},
      {"jwwrender", linked(QM_JWWRENDER_EXE, "jwwrender"), {drawing, dir.str("out.png"), "2000", "1400"},
       dir.str("out.png")},
      {"dxfexport", QM_DXFEXPORT_EXE, {drawing, dir.str("out.dxf")}, dir.str("out.dxf")},
      {"makesample", QM_MAKESAMPLE_EXE, {dir.str("sample.jww")}, dir.str("sample.jww")},
      {"the worker", linked(QM_WORKER_EXE, "QuillmereSub"),
       {qm::U8(QM_LAUNCH_TOKEN), launchTime, drawing, dir.str("copy.jww")}, dir.str("copy.jww")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Ended e = RunIgnoring(c.exe, c.args, dir.str("err.txt"));
    EXPECT_EQ(e.signal, 0);
    EXPECT_EQ(e.status, 0) << e.err;
    if (!c.made.empty()) {
      EXPECT_TRUE(fs::exists(c.made));
    }
    EXPECT_FALSE(fs::exists(dir.path() / "app" / "TEMP"));
  }
}

}  // namespace
