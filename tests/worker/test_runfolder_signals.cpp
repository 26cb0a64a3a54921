// A run ended by a signal while the temporary file of its destination is
// being made: the handler of any thread waits for the file and removes it
// with the run folder, and the clean-up runs once.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/FileIO.h"
#include "worker/RunFolder.h"

namespace fs = std::filesystem;

namespace {

// Set in the child only: the next temporary file made stops the whole
// process right after it exists, before the writer has its name, having
// told the test which thread made it.
bool gStopInMake = false;
int gTidPipe = -1;

}  // namespace

// Takes the place of the C library's for this program, so the test can stop
// the writer inside its make step.
extern "C" int mkostemp(char* tmpl, int flags) {
  using Fn = int (*)(char*, int);
  static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "mkostemp"));
  const int fd = real(tmpl, flags);
  if (gStopInMake && fd >= 0) {
    gStopInMake = false;
    const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
    if (::write(gTidPipe, &tid, sizeof tid) != sizeof tid) ::_exit(90);
    ::raise(SIGSTOP);
  }
  return fd;
}

namespace {

class RunFolderSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qm-runsig-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// The child: a run folder in TEMP, the handler, and one write whose commit
// never comes, on the main thread or on a thread of its own.
[[noreturn]] void RunChild(const fs::path& dir, bool onThread, int tidPipe) {
  ::alarm(60);  // a hang guard: the test fails instead of stalling
  const rlimit noCore{0, 0};  // SIGBUS and SIGABRT leave no core file in the current folder
  ::setrlimit(RLIMIT_CORE, &noCore);
  gTidPipe = tidPipe;
  RemoveRunFolderOnSignals();
  RunFolder f = MakeRunFolder(qm::FromNative((dir / "TEMP").string()));
  if (f.path.empty()) ::_exit(91);
  auto write = [&] {
    qm::CommitWait never([](void*) { for (;;) ::pause(); }, nullptr);
    gStopInMake = true;
    const std::vector<uint8_t> data(1000, 7);
    qm::WriteFileAtomic((dir / "out.bin").string(), data, qm::Replace::Yes);
  };
  if (onThread) std::thread(write).join();
  else write();
  ::_exit(92);  // the signal never came
}

TEST_F(RunFolderSignals, ASignalWhileTheTemporaryFileIsMadeLeavesNothing) {
  struct Case {
    const char* what;
    bool onThread;
    std::vector<int> toProcess;  // sent to the process: taken by a thread that is not making the file
    std::vector<int> toMaker;    // sent to the thread making the file
  };
  const Case cases[] = {
      {"TERM, one thread", false, {SIGTERM}, {}},
      {"TERM", true, {SIGTERM}, {}},
      {"INT", true, {SIGINT}, {}},
      {"HUP", true, {SIGHUP}, {}},
      {"BUS to the maker", true, {}, {SIGBUS}},
      {"ABRT to the maker", true, {}, {SIGABRT}},
      {"TERM and BUS at once", true, {SIGTERM}, {SIGBUS}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int tidPipe[2];
    ASSERT_EQ(::pipe(tidPipe), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(tidPipe[0]);
      RunChild(dir, c.onThread, tidPipe[1]);
    }
    ASSERT_GT(pid, 0);
    ::close(tidPipe[1]);
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(st)) << "the child ended first: " << (WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st));
    pid_t maker = 0;
    ASSERT_EQ(::read(tidPipe[0], &maker, sizeof maker), static_cast<ssize_t>(sizeof maker));
    ::close(tidPipe[0]);
    // The temporary file exists now, its name not yet given to the writer.
    size_t temps = 0;
    for (const auto& e : fs::directory_iterator(dir)) temps += e.path().filename().string().find(".tmp-") != std::string::npos;
    EXPECT_EQ(temps, 1u);
    ASSERT_TRUE(fs::exists(dir / "TEMP"));
    for (int sig : c.toProcess) ::kill(pid, sig);
    for (int sig : c.toMaker) ::syscall(SYS_tgkill, pid, maker, sig);
    ::kill(pid, SIGCONT);
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(st)) << "exit status " << WEXITSTATUS(st);
    std::vector<int> sent = c.toProcess;
    sent.insert(sent.end(), c.toMaker.begin(), c.toMaker.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), WTERMSIG(st)), sent.end()) << "ended by " << WTERMSIG(st);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{});
    for (const std::string& name : left) fs::remove_all(dir / name);  // the next case starts clean
  }
}

}  // namespace
