// Every way a program that writes through the atomic writer can end: a
// signal mid-write leaves nothing and ends with the signal's own status
// (SIGPIPE ignored), a file-size limit makes each program fail with its
// reason, and the worker's copy takes its source's permission bits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "LaunchToken.h"
#include "core/FileIO.h"
#include "core/Func_2.h"
#include "tests/WriteTestUtil.h"
#include "tests/worker/WorkerTestUtil.h"
#include "worker/LauncherSettings.h"
#include "worker/RunFolder.h"

namespace fs = std::filesystem;

namespace {

// Everything left under dir, as paths relative to it.
std::vector<std::string> Left(const fs::path& dir) {
  std::vector<std::string> r;
  for (const auto& e : fs::recursive_directory_iterator(dir)) r.push_back(e.path().lexically_relative(dir).string());
  return r;
}

// An address no page is mapped at, hidden from the compiler.
volatile uintptr_t gNowhere = 16;

TEST(WriteEndings, ASignalMidWriteLeavesNothingAndEndsWithItsOwnStatus) {
  struct Case {
    const char* what;
    int sig;         // sent from outside; 0: the child faults by itself
    bool ends;       // false: ignored, the write goes on
  };
  const Case cases[] = {
      {"SIGQUIT", SIGQUIT, true},     {"SIGUSR1", SIGUSR1, true},     {"SIGALRM", SIGALRM, true},
      {"SIGUSR2", SIGUSR2, true},     {"SIGXCPU", SIGXCPU, true},     {"SIGPWR", SIGPWR, true},
      {"SIGRTMIN", SIGRTMIN, true},   {"SIGRTMAX", SIGRTMAX, true},   {"SIGTERM", SIGTERM, true},
      {"SIGPIPE", SIGPIPE, false},    {"SIGXFSZ", SIGXFSZ, false},    {"a fault of its own", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wt::TempDir dir;
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const rlimit noCore{0, 0};  // SIGQUIT and faults leave no core file in the current folder
      ::setrlimit(RLIMIT_CORE, &noCore);
      RemoveRunFolderOnSignals();
      // The hang guard, after the handler: SIGALRM is one of those handled.
      ::alarm(60);
      RunFolder f = MakeRunFolder(qm::FromNative(dir.str("TEMP")));
      if (f.path.empty()) ::_exit(91);
      qm::AtomicFileWriter out(dir.str("out.dxf"), qm::Replace::Yes);
      qm::AtomicFileWriter image(qm::ToNative(f.path) + "image.png", qm::Replace::No);
      const std::vector<uint8_t> data(100000, 7);
      if (!out.write(data.data(), data.size()) || !image.write(data.data(), data.size())) ::_exit(92);
      char b = 1;
      if (::write(ready[1], &b, 1) != 1) ::_exit(93);
      if (c.sig == 0) *reinterpret_cast<volatile int*>(gNowhere) = 1;
      if (::read(go[0], &b, 1) != 1) ::_exit(94);
      if (!out.commit() || !image.commit()) ::_exit(95);
      RemoveRunFolder(f);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char b = 0;
    ASSERT_EQ(::read(ready[0], &b, 1), 1);
    if (c.sig != 0) {
      ASSERT_EQ(::kill(pid, c.sig), 0);
    }
    if (!c.ends) {
      // Ignored: the write goes on once the child has been sent it.
      ::poll(nullptr, 0, 100);
      ASSERT_EQ(::write(go[1], &b, 1), 1);
    }
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ::close(ready[0]);
    ::close(go[1]);
    if (!c.ends) {
      ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
      EXPECT_EQ(WEXITSTATUS(st), 0);
      EXPECT_EQ(Left(dir.path()), std::vector<std::string>{"out.dxf"});
      continue;
    }
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool kSanitized = true;
#else
    constexpr bool kSanitized = false;
#endif
    if (kSanitized && c.sig == 0) {
      // The sanitizer still reports a fault, and ends the process its way.
      EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) != 0);
    } else {
      ASSERT_TRUE(WIFSIGNALED(st)) << "exited with " << WEXITSTATUS(st);
      EXPECT_EQ(WTERMSIG(st), c.sig == 0 ? SIGSEGV : c.sig);
    }
    EXPECT_EQ(Left(dir.path()), std::vector<std::string>{});
  }
}

// A program run as a user runs it, with its standard error kept.
struct Ran {
  int status = -1;  // exit status; -1 when it did not exit
  int sig = 0;
  std::string err;
};

struct RunAs {
  mode_t umask = 022;
  long fileSizeLimit = 0;  // bytes; 0: none
  std::string tmpdir;      // TMPDIR of the program
};

// The window toolkit's runtime folder, where the test does not look.
const wt::TempDir& QtRuntime() {
  static const wt::TempDir d;
  ::chmod(d.str().c_str(), 0700);
  return d;
}

Ran RunProgram(const std::string& exe, const std::vector<std::string>& args, const RunAs& as) {
  Ran r;
  QtRuntime();
  int e[2];
  if (::pipe2(e, O_CLOEXEC) != 0) return r;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(e[1], 2);
    ::umask(as.umask);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_RUNTIME_DIR", QtRuntime().str().c_str(), 1);
    if (!as.tmpdir.empty()) ::setenv("TMPDIR", as.tmpdir.c_str(), 1);
    // The signal's default stays: the program itself must not die of it.
    ::signal(SIGXFSZ, SIG_DFL);
    if (as.fileSizeLimit > 0) {
      const rlimit rl{static_cast<rlim_t>(as.fileSizeLimit), static_cast<rlim_t>(as.fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &rl);
    }
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(e[1]);
  // A guard against a hang only: a minute is far more than any run takes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  char buf[4096];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd p{e[0], POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) == 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    const ssize_t n = ::read(e[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    r.err.append(buf, static_cast<size_t>(n));
  }
  ::close(e[0]);
  int st = 0;
  if (::waitpid(pid, &st, 0) != pid) return r;
  if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) r.sig = WTERMSIG(st);
  return r;
}

class Programs : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path() / "app");
    fs::create_directories(dir.path() / "tmp");
    // Started through links, their TEMP folders are beside the links.
    fs::create_symlink(QM_WORKER_EXE, dir.path() / "app/QuillmereSub");
    fs::create_symlink(QM_JWWRENDER_EXE, dir.path() / "app/jwwrender");
    TLauncherSettings s = LauncherSettingsDefaults(dir.u16("app/"));
    ASSERT_TRUE(WriteLauncherSettings(dir.u16("app/Quillmere.dat"), s));
    const Ran made = RunProgram(QM_MAKESAMPLE_EXE, {dir.str("sample.jww")}, {});
    ASSERT_EQ(made.status, 0) << made.err;
    before = Left(dir.path());
  }
  std::vector<std::string> Convert(const std::string& src, const std::string& dst) const {
    return {qm::U8(QM_LAUNCH_TOKEN), qm::U8(qm::DblToStrF(qm::NowDateTime(), 8)), src, dst};
  }
  wt::TempDir dir;
  std::vector<std::string> before;
};

TEST_F(Programs, AFileSizeLimitFailsWithItsReasonAndLeavesNothing) {
  struct Case {
    const char* what;
    std::string exe;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"makesample", QM_MAKESAMPLE_EXE, {dir.str("out.jww")}},
      {"jwwrender", dir.str("app/jwwrender"), {dir.str("sample.jww"), dir.str("out.png")}},
      {"dxfexport", QM_DXFEXPORT_EXE, {dir.str("sample.jww"), dir.str("out.dxf")}},
      {"the worker", dir.str("app/QuillmereSub"), Convert(dir.str("sample.jww"), dir.str("out.jww"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Ran r = RunProgram(c.exe, c.args, {.umask = 022, .fileSizeLimit = 512, .tmpdir = dir.str("tmp")});
    EXPECT_EQ(r.sig, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_EQ(Left(dir.path()), before);
  }
}

TEST_F(Programs, TheWorkersCopyTakesItsSourcesBitsUnderTheUmask) {
  struct Case {
    mode_t source, umask, want;
  };
  const Case cases[] = {{0600, 022, 0600}, {0640, 022, 0640}, {0644, 077, 0600}, {0666, 022, 0644},
                        {04755, 022, 0755}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.source) + " " + std::to_string(c.umask));
    const std::string src = dir.str("src" + std::to_string(++n) + ".jww");
    fs::copy_file(dir.path() / "sample.jww", src);
    ASSERT_EQ(::chmod(src.c_str(), c.source), 0);
    const std::string dst = dir.str("copy" + std::to_string(n) + ".jww");
    const Ran r = RunProgram(dir.str("app/QuillmereSub"), Convert(src, dst), {.umask = c.umask, .tmpdir = ""});
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(::stat(dst.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.want);
  }
  // The other programs' outputs are new files of another kind: 0666 under the umask.
  const Ran r = RunProgram(QM_DXFEXPORT_EXE, {dir.str("src1.jww"), dir.str("plan.dxf")}, {.umask = 022, .tmpdir = ""});
  ASSERT_EQ(r.status, 0) << r.err;
  struct stat st {};
  ASSERT_EQ(::stat(dir.str("plan.dxf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// In a folder whose default ACL gives others nothing, every program's new
// file gets what a file made there with open(O_CREAT) gets: the umask
// plays no part, and others get nothing.
TEST_F(Programs, ANewFileGetsWhatTheFoldersDefaultAclGives) {
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  // user::rwx group::r-x other::---, in its stored form
  const uint8_t acl[] = {2, 0, 0, 0, 1, 0, 7, 0, 0xff, 0xff, 0xff, 0xff, 4, 0, 5, 0,
                         0xff, 0xff, 0xff, 0xff, 0x20, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  if (::setxattr(out.c_str(), "system.posix_acl_default", acl, sizeof acl, 0) != 0)
    GTEST_SKIP() << "the test folder's file system keeps no ACLs: " << std::strerror(errno);
  ASSERT_EQ(::chmod((dir.path() / "sample.jww").c_str(), 0644), 0);
  struct Case {
    const char* what;
    std::string exe;
    std::vector<std::string> args;
    std::string made;
    mode_t mode;  // that open(O_CREAT) is given for it
  };
  const Case cases[] = {
      {"makesample", QM_MAKESAMPLE_EXE, {(out / "new.jww").string()}, "new.jww", 0666},
      {"jwwrender", dir.str("app/jwwrender"), {dir.str("sample.jww"), (out / "out.png").string()}, "out.png", 0666},
      {"dxfexport", QM_DXFEXPORT_EXE, {dir.str("sample.jww"), (out / "out.dxf").string()}, "out.dxf", 0666},
      {"the worker", dir.str("app/QuillmereSub"), Convert(dir.str("sample.jww"), (out / "copy.jww").string()),
       "copy.jww", 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Ran r = RunProgram(c.exe, c.args, {.umask = 0, .tmpdir = dir.str("tmp")});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path ref = out / ("ref-" + c.made);
    const int fd = ::open(ref.c_str(), O_WRONLY | O_CREAT | O_EXCL, c.mode);
    ASSERT_GE(fd, 0);
    ::close(fd);
    struct stat made {}, want {};
    ASSERT_EQ(::stat((out / c.made).c_str(), &made), 0);
    ASSERT_EQ(::stat(ref.c_str(), &want), 0);
    EXPECT_EQ(made.st_mode & 07777, want.st_mode & 07777);
    EXPECT_EQ(made.st_mode & 07, 0u);
  }
}

// The launcher writes its settings through the writer too: it takes every
// ending signal, ignores SIGPIPE and SIGXFSZ, and ends with the signal's
// own status.
TEST(WriteEndings, TheLauncherTakesEveryEndingSignal) {
  wt::TempDir home;
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("HOME", home.str().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", QtRuntime().str().c_str(), 1);
    ::execl(QM_LAUNCHER_EXE, QM_LAUNCHER_EXE, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The masks of taken and ignored signals, once the handler is armed.
  auto mask = [&](const char* key) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    for (std::string l; std::getline(f, l);)
      if (l.rfind(key, 0) == 0) return std::stoull(l.substr(std::strlen(key)), nullptr, 16);
    return 0ull;
  };
  auto bit = [](int sig) { return 1ull << (sig - 1); };
  unsigned long long want = 0;
  for (int sig : qm::EndingSignals()) want |= bit(sig);
  unsigned long long caught = 0, ignored = 0;
  for (int i = 0; i < 6000 && (caught & want) != want; ++i) {
    ::poll(nullptr, 0, 10);
    caught = mask("SigCgt:");
    ignored = mask("SigIgn:");
  }
  EXPECT_EQ(caught & want, want) << std::hex << caught;
  EXPECT_EQ(ignored & (bit(SIGPIPE) | bit(SIGXFSZ)), bit(SIGPIPE) | bit(SIGXFSZ)) << std::hex << ignored;
  ::kill(pid, SIGUSR1);
  int st = 0;
  ASSERT_EQ(::waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(st));
  EXPECT_EQ(WTERMSIG(st), SIGUSR1);
}

}  // namespace

namespace {

// What the writer told of each file it made under a name, and whether that
// name was there yet when it was told.
struct Told {
  bool claim;
  std::string path;
  uint64_t dev, ino;
  bool there;
};
std::vector<Told> gTold;

void NoteTold(bool claim, const std::string& path, uint64_t dev, uint64_t ino) {
  struct stat st {};
  gTold.push_back({claim, path, dev, ino, ::lstat(path.c_str(), &st) == 0});
}

// A process killed outright leaves only names it told: a hidden name of an
// unnamed file is told before the link makes it, by the inode it will
// have; a named temporary file, whose inode exists only once it does, as
// soon as it is made. A new file linked straight under its own name leaves
// no hidden name to tell.
TEST(WriteEndings, EveryHiddenNameIsToldBeforeItCanBeLeft) {
  struct Case {
    const char* what;
    bool unnamed;
    qm::Replace mode;
    size_t records;
    bool thereWhenTold;
  };
  const Case cases[] = {
      {"unnamed, replacing", true, qm::Replace::Yes, 1, false},
      {"named, replacing", false, qm::Replace::Yes, 1, true},
      {"unnamed, new", true, qm::Replace::No, 0, false},
  };
  qm::SetMadeFileHook(NoteTold);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wt::TempDir dir;
    const std::string out = dir.str("out.bin");
    if (c.mode == qm::Replace::Yes) wt::WriteBytes(out, "old");
    gTold.clear();
    qm::UseUnnamedFiles(c.unnamed);
    const std::vector<uint8_t> data(5000, 9);
    ASSERT_TRUE(qm::WriteFileAtomic(out, data, c.mode));
    qm::UseUnnamedFiles(true);
    ASSERT_EQ(gTold.size(), c.records);
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    for (const Told& t : gTold) {
      EXPECT_FALSE(t.claim);
      EXPECT_EQ(fs::path(t.path).parent_path(), dir.path());
      EXPECT_TRUE(qmtest::IsWriterTempName(fs::path(t.path).filename().string())) << t.path;
      EXPECT_EQ(t.there, c.thereWhenTold);
      // The very file that is now in place.
      EXPECT_EQ(t.dev, static_cast<uint64_t>(st.st_dev));
      EXPECT_EQ(t.ino, static_cast<uint64_t>(st.st_ino));
    }
  }
  qm::SetMadeFileHook(nullptr);
}

}  // namespace
