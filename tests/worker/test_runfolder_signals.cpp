// A run ended by a signal: the handler of any thread waits for a temporary
// file being made and removes those of every write under way with the run
// folder, all of it, and the clean-up runs once. A folder of another run is
// never touched.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <poll.h>
#include <setjmp.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdarg>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/FileIO.h"
#include "core/Signals.h"
#include "tests/WriteTestUtil.h"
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
extern "C" int openat(int dir, const char* path, int flags, ...) {
  using Fn = int (*)(int, const char*, int, ...);
  static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "openat"));
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  // As on a file system without unnamed files: the temporary file has a name.
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const int fd = real(dir, path, flags, mode);
  if ((flags & O_EXCL) == 0) return fd;
  if (gStopInMake && fd >= 0) {
    gStopInMake = false;
    const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
    if (::write(gTidPipe, &tid, sizeof tid) != sizeof tid) ::_exit(90);
    ::raise(SIGSTOP);
  }
  return fd;
}

namespace {

// Set in the child only: the next run folder made finds its name taken by
// another run's folder, with a file in it, and a signal comes right then.
bool gCollideInMkdir = false;

}  // namespace

extern "C" int mkdir(const char* path, mode_t mode) {
  using Fn = int (*)(const char*, mode_t);
  static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "mkdir"));
  const char* slash = std::strrchr(path, '/');
  if (!gCollideInMkdir || slash == nullptr || std::strncmp(slash + 1, "run-", 4) != 0) return real(path, mode);
  gCollideInMkdir = false;
  if (real(path, 0700) != 0) ::_exit(93);
  const std::string theirs = std::string(path) + "/theirs";
  const int fd = ::creat(theirs.c_str(), 0600);
  if (fd < 0) ::_exit(94);
  ::close(fd);
  ::raise(SIGTERM);
  errno = EEXIST;
  return -1;
}

namespace {

// The writer's temporary files: "." + 12 letters or digits + ".tmp".
bool IsTempName(const std::string& n) { return qmtest::IsWriterTempName(n); }

class RunFolderSignals : public qmtest::FolderTest {
 protected:
  RunFolderSignals() : FolderTest("qm-runsig-") {}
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
    for (const auto& e : fs::directory_iterator(dir)) temps += IsTempName(e.path().filename().string());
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

// Runs body in a child, the handler armed first unless body arms it, a
// hang ended by the alarm; gives how the child ended (the signal that ended
// it, negated).
int SignalledChild(const std::function<void()>& body, bool armFirst = true) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(60);
    const rlimit noCore{0, 0};  // faults leave no core file in the current folder
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (armFirst) RemoveRunFolderOnSignals();
    body();
    ::_exit(92);  // the signal never came
  }
  int st = 0;
  if (pid < 0 || ::waitpid(pid, &st, 0) != pid) return -1000;
  return WIFSIGNALED(st) ? -WTERMSIG(st) : WEXITSTATUS(st);
}

std::vector<std::string> Left(const fs::path& dir) {
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(dir)) left.push_back(fs::relative(e.path(), dir).string());
  std::sort(left.begin(), left.end());
  return left;
}

// Two writes under way at once on two threads: a signal removes the
// temporary files of both.
TEST_F(RunFolderSignals, ASignalRemovesTheTemporaryFileOfEveryWrite) {
  const int how = SignalledChild([&] {
    RunFolder f = MakeRunFolder(qm::FromNative((dir / "TEMP").string()));
    if (f.path.empty()) ::_exit(91);
    static std::atomic<int> ready{0};
    auto write = [&](const char* name) {
      qm::AtomicFileWriter w((dir / name).string(), qm::Replace::Yes);
      const std::vector<uint8_t> data(1000, 7);
      if (!w.ok() || !w.write(data.data(), data.size())) ::_exit(95);
      ++ready;
      for (;;) ::pause();  // the commit never comes
    };
    HoldOutsideSignals(true);  // taken on the main thread, not on a writer
    std::thread(write, "one.bin").detach();
    std::thread(write, "two.bin").detach();
    HoldOutsideSignals(false);
    while (ready.load() < 2) ::poll(nullptr, 0, 1);
    ::kill(::getpid(), SIGTERM);
    for (;;) ::pause();
  });
  EXPECT_EQ(how, -SIGTERM);
  EXPECT_EQ(Left(dir), std::vector<std::string>{});
}

// What lies in the run folder goes with it, folders in it too.
TEST_F(RunFolderSignals, ASignalEmptiesTheRunFolderAllTheWayDown) {
  const int how = SignalledChild([&] {
    RunFolder f = MakeRunFolder(qm::FromNative((dir / "TEMP").string()));
    if (f.path.empty()) ::_exit(91);
    const fs::path run = qm::ToNative(f.path);
    fs::create_directories(run / "a" / "b" / "c");
    for (const fs::path& p : {run / "img.png", run / "a" / "x", run / "a" / "b" / "y", run / "a" / "b" / "c" / "z"}) {
      const int fd = ::creat(p.c_str(), 0600);
      if (fd < 0) ::_exit(96);
      ::close(fd);
    }
    ::symlink("/", (run / "a" / "root").c_str());  // a link is removed, never followed
    ::raise(SIGTERM);
  });
  EXPECT_EQ(how, -SIGTERM);
  EXPECT_EQ(Left(dir), std::vector<std::string>{});
}

// A run folder's name that another run has taken: a signal right then never
// empties that run's folder.
TEST_F(RunFolderSignals, AFolderOfAnotherRunIsNeverTouched) {
  fs::create_directory(dir / "TEMP");
  const int how = SignalledChild([&] {
    gCollideInMkdir = true;
    MakeRunFolder(qm::FromNative((dir / "TEMP").string()));
    // The signal comes with the name that was taken; a folder of this
    // run's own is made after it only if the signal waits.
    ::_exit(97);
  });
  EXPECT_EQ(how, -SIGTERM);
  const std::vector<std::string> left = Left(dir);
  ASSERT_EQ(left.size(), 3u) << "TEMP, the other run's folder and its file";
  EXPECT_EQ(left[0], "TEMP");
  EXPECT_TRUE(left[1].starts_with("TEMP/run-"));
  EXPECT_EQ(left[2], left[1] + "/theirs");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// How a child that faults ended: by one of the signals, or, under the
// sanitizer that the fault is handed back to, with the sanitizer's report.
bool EndedBy(int how, std::initializer_list<int> signals, bool faulted) {
  if (kSanitized && faulted && how > 0) return true;
  return std::find(signals.begin(), signals.end(), -how) != signals.end();
}

// A file of two pages, cut short once mapped outside any guard (at `at`
// when given, as the kernel places it else): touching its second page is
// a SIGBUS that no guarded mapping owns.
volatile const uint8_t* UnguardedCutMapping(const fs::path& file, void* at = nullptr) {
  const long page = ::sysconf(_SC_PAGESIZE);
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || ::ftruncate(fd, 2 * page) != 0) ::_exit(80);
  void* p = ::mmap(at, static_cast<size_t>(2 * page), PROT_READ, MAP_SHARED | (at != nullptr ? MAP_FIXED_NOREPLACE : 0),
                   fd, 0);
  if (p == MAP_FAILED || (at != nullptr && p != at) || ::ftruncate(fd, 0) != 0) ::_exit(81);
  ::close(fd);
  return static_cast<const uint8_t*>(p) + page;
}

void WriteFile(const fs::path& p, size_t size) {
  const std::vector<uint8_t> data(size, 5);
  if (!qm::WriteFileAtomic(p.string(), data, qm::Replace::Yes)) ::_exit(82);
}

// A child's run folder in dir's TEMP, with a file in it to be cleaned up.
RunFolder RunFolderWithAFile(const fs::path& dir) {
  RunFolder f = MakeRunFolder(qm::FromNative((dir / "TEMP").string()));
  if (f.path.empty()) ::_exit(91);
  WriteFile(fs::path(qm::ToNative(f.path)) / "image.png", 1000);
  return f;
}

// A file mapped before the clean-up is taken, another after: a SIGBUS that
// neither owns still cleans up once and ends the process by SIGBUS.
TEST_F(RunFolderSignals, AnUnownedBusAfterMappingsOnEitherSideOfTheHandlerEndsByBus) {
  WriteFile(dir / "one.bin", 10000);
  WriteFile(dir / "two.bin", 10000);
  const int how = SignalledChild(
      [&] {
        qm::MappedFile one, two;
        if (!one.open((dir / "one.bin").string())) ::_exit(83);
        RemoveRunFolderOnSignals();
        RunFolder f = MakeRunFolder(qm::FromNative((dir / "TEMP").string()));
        if (f.path.empty()) ::_exit(91);
        if (!two.open((dir / "two.bin").string())) ::_exit(84);
        volatile const uint8_t* cut = UnguardedCutMapping(dir / "cut.bin");
        (void)*cut;
      },
      false);
  EXPECT_TRUE(EndedBy(how, {SIGBUS}, true)) << how;
  EXPECT_EQ(Left(dir), (std::vector<std::string>{"cut.bin", "one.bin", "two.bin"}));
}

// The moment a guarded slot's range is half published or half withdrawn,
// another thread takes a SIGBUS of a mapping no guard owns, placed low so
// that a range read with one half missing would cover it: it is never
// mended as a guarded one's, and ends the process by SIGBUS.
volatile const uint8_t* gLowCut = nullptr;

void FaultOnAnotherThread(bool) {
  std::thread([] {
    (void)*gLowCut;
    ::_exit(85);  // mended: zeros over a mapping that was not guarded
  }).join();
}

TEST_F(RunFolderSignals, AHalfChangedSlotNeverOwnsAFault) {
  WriteFile(dir / "guarded.bin", 100000);
  for (const bool withdrawing : {false, true}) {
    SCOPED_TRACE(withdrawing ? "withdrawn" : "published");
    const int how = SignalledChild([&] {
      RunFolder f = MakeRunFolder(qm::FromNative((dir / "TEMP").string()));
      if (f.path.empty()) ::_exit(91);
      // Low, where the sanitizer too leaves room for the program's memory.
      gLowCut = UnguardedCutMapping(dir / "cut.bin", reinterpret_cast<void*>(uintptr_t(1) << 28));
      auto m = std::make_unique<qm::MappedFile>();
      if (withdrawing && !m->open((dir / "guarded.bin").string())) ::_exit(86);
      qm::SetGuardStepHook(FaultOnAnotherThread);
      if (withdrawing) m.reset();
      else m->open((dir / "guarded.bin").string());
      ::_exit(87);  // the hook was never called
    });
    EXPECT_TRUE(EndedBy(how, {SIGBUS}, true)) << how;
    EXPECT_EQ(Left(dir), (std::vector<std::string>{"cut.bin", "guarded.bin"}));
  }
}

// A SIGTERM sent while the clean-up runs, to the thread running it or to
// another: the clean-up still runs to its end once, and the process ends by
// a signal, its run folder gone.
void SendTerm() { ::kill(::getpid(), SIGTERM); }

// An address no page is mapped at, hidden from the compiler.
volatile uintptr_t gNowhere = 16;

TEST_F(RunFolderSignals, ATermDuringTheCleanUpNeitherHangsNorLeavesTheFolder) {
  struct Case {
    const char* what;
    int cause;         // raised; 0: a fault of its own
    bool otherThread;  // a thread that takes the SIGTERM is alive
    std::initializer_list<int> endings;
  };
  const Case cases[] = {
      {"a fault", 0, false, {SIGSEGV, SIGTERM}},
      {"a fault, another thread", 0, true, {SIGSEGV, SIGTERM}},
      {"an unowned SIGBUS", SIGBUS, false, {SIGBUS, SIGTERM}},
      {"SIGUSR1", SIGUSR1, false, {SIGUSR1}},
      {"SIGUSR1, another thread", SIGUSR1, true, {SIGUSR1, SIGTERM}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int how = SignalledChild(
        [&] {
          qm::TakeProcessSignals();
          // Before the run folder's step: the SIGTERM comes while it is still to be removed.
          qm::AddSignalCleanup(SendTerm);
          RemoveRunFolderOnSignals();
          RunFolder f = MakeRunFolder(qm::FromNative((dir / "TEMP").string()));
          if (f.path.empty()) ::_exit(91);
          WriteFile(fs::path(qm::ToNative(f.path)) / "image.png", 1000);
          if (c.otherThread) std::thread([] { for (;;) ::pause(); }).detach();
          if (c.cause == SIGBUS) (void)*UnguardedCutMapping(dir / "cut.bin");
          else if (c.cause != 0) ::raise(c.cause);
          else *reinterpret_cast<volatile int*>(gNowhere) = 1;
        },
        false);
    EXPECT_TRUE(EndedBy(how, c.endings, c.cause != SIGUSR1)) << how;
    std::vector<std::string> left = Left(dir);
    std::erase(left, "cut.bin");
    EXPECT_EQ(left, std::vector<std::string>{});
    fs::remove(dir / "cut.bin");
  }
}

}  // namespace

namespace {

// A signal the program was started with ignored (nohup, a script's
// background job) stays ignored: sent while the run folder is there, it
// neither ends the run nor cleans up, a child started later still finds it
// ignored, and an ending signal that was not ignored still cleans up.
TEST_F(RunFolderSignals, ASignalIgnoredAtTheStartStaysIgnored) {
  for (const int sig : {SIGHUP, SIGINT, SIGUSR1, SIGBUS}) {
    SCOPED_TRACE(::strsignal(sig));
    const int how = SignalledChild(
        [&] {
          ::signal(sig, SIG_IGN);
          RemoveRunFolderOnSignals();
          const RunFolder f = RunFolderWithAFile(dir);
          ::kill(::getpid(), sig);
          ::raise(sig);
          struct sigaction now {};
          if (!qm::IsFaultSignal(sig) && (::sigaction(sig, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) != 0 ||
                                           now.sa_handler != SIG_IGN))
            ::_exit(70);  // what a program it starts would inherit
          if (!fs::exists(qm::ToNative(f.path) + "image.png")) ::_exit(71);
          ::raise(SIGTERM);
        },
        false);
    EXPECT_EQ(how, -SIGTERM);
    EXPECT_EQ(Left(dir), std::vector<std::string>{});
  }
}

// abort() ends the process whatever SIGABRT's disposition: ignored at the
// start (`trap '' ABRT`), the abort still cleans up first.
TEST_F(RunFolderSignals, AnAbortWithSigabrtIgnoredAtTheStartStillCleansUp) {
  const int how = SignalledChild(
      [&] {
        ::signal(SIGABRT, SIG_IGN);
        RemoveRunFolderOnSignals();
        const RunFolder f = RunFolderWithAFile(dir);
        std::abort();
      },
      false);
  EXPECT_EQ(how, -SIGABRT);
  EXPECT_EQ(Left(dir), std::vector<std::string>{});
}

// Deep enough to run off the end of any thread's stack; the frames stay.
[[gnu::noinline]] uintptr_t Deep(uintptr_t n) {
  volatile char pad[1024];
  pad[n % sizeof pad] = static_cast<char>(n);
  if (gNowhere == 0) return n;
  return Deep(n + 1) + static_cast<uintptr_t>(pad[(n * 7) % sizeof pad]);
}

// A stack overflow, on the main thread or on a thread with its signal
// stack, still cleans up before the process ends by the fault.
TEST_F(RunFolderSignals, AStackOverflowStillRemovesTheRunFolder) {
  for (const bool onThread : {false, true}) {
    SCOPED_TRACE(onThread ? "on a thread" : "on the main thread");
    const int how = SignalledChild([&] {
      const RunFolder f = RunFolderWithAFile(dir);
      if (!onThread) ::_exit(static_cast<int>(Deep(0) & 1));
      std::thread([] {
        const qm::ThreadSignalStack stack;
        ::_exit(static_cast<int>(Deep(0) & 1));
      }).join();
    });
    EXPECT_TRUE(EndedBy(how, {SIGSEGV}, true)) << how;
    EXPECT_EQ(Left(dir), std::vector<std::string>{});
  }
}

// In a program that did not take its signals and has no SIGBUS handler of
// its own (the default, or SIGBUS ignored, which a fault does not heed), a
// SIGBUS no guard owns ends the process by SIGBUS.
TEST_F(RunFolderSignals, AnUnownedBusWithNoHandlerBeforeEndsByBus) {
  WriteFile(dir / "guarded.bin", 10000);
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "ignored" : "the default");
    const int how = SignalledChild(
        [&] {
          if (ignored) ::signal(SIGBUS, SIG_IGN);
          qm::MappedFile m;
          if (!m.open((dir / "guarded.bin").string())) ::_exit(83);
          (void)*UnguardedCutMapping(dir / "cut.bin");
        },
        false);
    EXPECT_TRUE(EndedBy(how, {SIGBUS}, true)) << how;
  }
}

// A program's own SIGBUS handler, in a program that did not take its
// signals: a fault no guard owns goes to it, as often as it comes, and the
// guard stays for the mappings open then and those opened after.
std::atomic<int> gOwnFaults{0};

void OwnBusHandler(int, siginfo_t* info, void*) {
  ++gOwnFaults;
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  void* at = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(info->si_addr) / page * page);
  if (::mmap(at, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) ::_exit(60);
}

// The child's own SIGBUS handler put in place, SA_SIGINFO with flags, and
// masked (when not 0) in its mask.
void PutInOwnBusHandler(void (*handler)(int, siginfo_t*, void*), int flags = 0, int masked = 0) {
  struct sigaction own {};
  own.sa_sigaction = handler;
  own.sa_flags = SA_SIGINFO | flags;
  ::sigemptyset(&own.sa_mask);
  if (masked != 0) ::sigaddset(&own.sa_mask, masked);
  if (::sigaction(SIGBUS, &own, nullptr) != 0) ::_exit(61);
}

TEST_F(RunFolderSignals, ABusAnotherHandlerOwnsLeavesTheGuardInPlace) {
  const long page = ::sysconf(_SC_PAGESIZE);
  WriteFile(dir / "before.bin", static_cast<size_t>(3 * page));
  WriteFile(dir / "after.bin", static_cast<size_t>(3 * page));
  const int how = SignalledChild(
      [&] {
        PutInOwnBusHandler(OwnBusHandler);
        // Read past the cut of a guarded file: zeros, and the file said changed.
        auto readsZeros = [&](qm::MappedFile& m, const fs::path& p) {
          if (::truncate(p.c_str(), 0) != 0) ::_exit(62);
          const volatile uint8_t* d = m.span().data();
          return d[page] == 0 && d[2 * page + 5] == 0 && !m.unchanged();
        };
        qm::MappedFile before;
        if (!before.open((dir / "before.bin").string())) ::_exit(63);
        (void)*UnguardedCutMapping(dir / "cut1.bin");
        if (gOwnFaults.load() != 1) ::_exit(64);
        if (!readsZeros(before, dir / "before.bin")) ::_exit(65);
        if (gOwnFaults.load() != 1) ::_exit(69);  // the guard's fault went to the other handler
        qm::MappedFile after;
        if (!after.open((dir / "after.bin").string())) ::_exit(66);
        if (!readsZeros(after, dir / "after.bin")) ::_exit(67);
        (void)*UnguardedCutMapping(dir / "cut2.bin");
        ::_exit(gOwnFaults.load() == 2 ? 0 : 68);
      },
      false);
  EXPECT_EQ(how, 0);
}

// A program's own SIGBUS handler that leaves by longjmp, with no mask
// saved: it is left with the mask the kernel would have given it (the
// interrupted code's, its own and SIGBUS), never the ending signals the
// guard's handler holds, so a SIGTERM then still ends the process.
sigjmp_buf gJump;

void JumpingBusHandler(int, siginfo_t*, void*) { ::siglongjmp(gJump, 1); }

TEST_F(RunFolderSignals, ABusHandlerThatLeavesByLongjmpLeavesNoEndingSignalBlocked) {
  WriteFile(dir / "guarded.bin", 10000);
  const int how = SignalledChild(
      [&] {
        PutInOwnBusHandler(JumpingBusHandler, 0, SIGUSR2);
        qm::MappedFile m;
        if (!m.open((dir / "guarded.bin").string())) ::_exit(62);
        if (sigsetjmp(gJump, 0) == 0) {
          (void)*UnguardedCutMapping(dir / "cut.bin");
          ::_exit(63);
        }
        sigset_t now;
        ::pthread_sigmask(SIG_SETMASK, nullptr, &now);
        if (::sigismember(&now, SIGBUS) != 1 || ::sigismember(&now, SIGUSR2) != 1) ::_exit(64);
        ::raise(SIGTERM);
      },
      false);
  EXPECT_EQ(how, -SIGTERM);
}

// A program's own one-shot SIGBUS handler (SA_RESETHAND) runs once, as the
// kernel would run it, and the guard is still in place for the mappings
// after it.
TEST_F(RunFolderSignals, AOneShotBusHandlerRunsOnceAndTheGuardStays) {
  const long page = ::sysconf(_SC_PAGESIZE);
  WriteFile(dir / "after.bin", static_cast<size_t>(3 * page));
  const int how = SignalledChild(
      [&] {
        PutInOwnBusHandler(OwnBusHandler, SA_RESETHAND);
        qm::MappedFile first;  // puts the guard's handler in place
        if (!first.open((dir / "after.bin").string())) ::_exit(62);
        (void)*UnguardedCutMapping(dir / "cut1.bin");
        if (gOwnFaults.load() != 1) ::_exit(63);
        qm::MappedFile after;
        if (!after.open((dir / "after.bin").string())) ::_exit(64);
        if (::truncate((dir / "after.bin").c_str(), 0) != 0) ::_exit(65);
        const volatile uint8_t* d = after.span().data();
        if (d[page] != 0 || d[2 * page + 5] != 0 || after.unchanged()) ::_exit(66);
        if (gOwnFaults.load() != 1) ::_exit(67);
        WriteFile(dir / "guarded", 1);
        // The one-shot handler has had its turn: the default ends the process.
        (void)*UnguardedCutMapping(dir / "cut2.bin");
        ::_exit(68);
      },
      false);
  EXPECT_TRUE(EndedBy(how, {SIGBUS}, true)) << how;
  EXPECT_TRUE(fs::exists(dir / "guarded")) << "the guard was gone after the one-shot handler";
}

}  // namespace
