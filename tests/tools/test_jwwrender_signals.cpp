// jwwrender ended by a signal from outside while it draws: its run folder
// beside it goes with it, and no picture or temporary file is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/worker/ProcessUtil.h"
#include "tests/worker/WorkerTestUtil.h"

namespace fs = std::filesystem;

namespace {

// The run folder under TEMP, else ''.
std::string RunFolderIn(const fs::path& temp) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(temp, ec))
    if (e.path().filename().string().rfind("run-", 0) == 0) return e.path().string();
  return {};
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> r;
  for (const auto& e : fs::recursive_directory_iterator(dir)) r.push_back(e.path().lexically_relative(dir).string());
  return r;
}

TEST(JwwRenderSignals, EndedWhileItDrawsItLeavesNothingBehind) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGALRM, SIGVTALRM}) {
    SCOPED_TRACE(sig);
    wt::TempDir dir;
    fs::create_directories(dir.path() / "app");
    // Started through a link, its TEMP folder is beside the link.
    const std::string exe = dir.str("app/jwwrender");
    ASSERT_EQ(::symlink(QM_JWWRENDER_EXE, exe.c_str()), 0);
    const std::string out = dir.str("out.png");
    // The run is caught while its folder exists: stopped at once when it is
    // seen, then given the signal. A run that got past it first is tried again.
    bool caught = false;
    for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
      wt::Child c = wt::Start(exe, {QM_FIXTURE_DIR "/jww/real-v600-a.jww", out, "4000", "2800"});
      ASSERT_GT(c.pid, 0);
      int st = 0;
      bool ended = false;
      while (!ended && RunFolderIn(dir.path() / "app/TEMP").empty()) {
        ended = ::waitpid(c.pid, &st, WNOHANG) == c.pid;
        if (!ended) ::usleep(200);
      }
      if (!ended) {
        ::kill(c.pid, SIGSTOP);
        ASSERT_EQ(::waitpid(c.pid, &st, WUNTRACED), c.pid);
        ended = !WIFSTOPPED(st);
      }
      if (ended) {
        ::close(c.out);
        ::close(c.err);
        fs::remove(out);
        continue;
      }
      caught = !RunFolderIn(dir.path() / "app/TEMP").empty();
      if (caught) ::kill(c.pid, sig);  // else it finishes as it would
      ::kill(c.pid, SIGCONT);
      const wt::RunResult r = wt::Finish(c, 120);
      if (!caught) {
        fs::remove(out);
        continue;
      }
      EXPECT_EQ(r.signal, sig) << r.err;
    }
    ASSERT_TRUE(caught) << "every run finished before it could be stopped";
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"app", "app/jwwrender"}));
  }
}

}  // namespace
