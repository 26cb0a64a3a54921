// The real worker program, started as its own process from a folder of its
// own (a link to the built binary with a settings file beside it), the way
// the launcher starts it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>

#include "LaunchToken.h"
#include "core/JwwUnit.h"
#include "tests/FixtureFile.h"
#include "core/UnitVal.h"
#include "tests/worker/DrawingBuilder.h"
#include "tests/worker/FakeDisplay.h"
#include "tests/worker/ProcessUtil.h"
#include "tests/worker/WorkerTestUtil.h"
#include "tests/worker/Xvfb.h"
#include "worker/LauncherSettings.h"

using namespace qm;
namespace fs = std::filesystem;

namespace {

const std::string kToken = U8(QM_LAUNCH_TOKEN);

std::string LaunchTime(double offsetDays = 0) { return U8(DblToStrF(NowDateTime() + offsetDays, 8)); }

std::string Hash(const std::string& path) { return std::to_string(std::hash<std::string>{}(wt::ReadBytes(path))); }

class Worker : public ::testing::Test {
 public:
  void SetUp() override {
    fs::create_directories(dir.str("app"));
    fs::create_symlink(QM_WORKER_EXE, exe());
    Settings(0);
  }
  std::string exe() const { return dir.str("app/QuillmereSub"); }
  void Settings(int cb2) {
    TLauncherSettings s = LauncherSettingsDefaults(dir.u16("app/"));
    s.cb2 = cb2;
    ASSERT_TRUE(WriteLauncherSettings(dir.u16("app/Quillmere.dat"), s));
  }
  wt::RunResult Convert(const std::string& src, const std::string& dst, long fsizeLimit = 0) {
    return wt::Run(exe(), {kToken, LaunchTime(), src, dst}, fsizeLimit);
  }
  // Starts the worker held at its first log line (its output pipe is too
  // small for it) and waits for its run folder: the child and that folder,
  // empty where none came within the deadline.
  std::string StartHeld(const std::string& src, const std::string& dst, wt::Child& c,
                        std::chrono::steady_clock::time_point deadline) {
    const std::vector<std::string> args = {kToken, LaunchTime(), src, dst};
    long logged = static_cast<long>(exe().size()) + 1;
    for (const auto& a : args) logged += static_cast<long>(a.size()) + 1;
    c = wt::Start(exe(), args, 0, logged + 5);  // "CHECK1:OK\n" does not fit
    if (c.pid <= 0) return {};
    std::string run;
    while (run.empty() && std::chrono::steady_clock::now() < deadline) {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(dir.str("app/TEMP"), ec))
        if (e.path().filename().string().rfind("run-", 0) == 0) run = e.path().string();
      if (run.empty()) ::usleep(10000);
    }
    return run;
  }
  static std::string Write(const std::string& path, int32_t ver, int32_t opt = 0) {
    TJwwData d;
    wt::BuildMixedDrawing(d, ver);
    d.SetFileOutOption(opt);
    EXPECT_TRUE(d.FileOut(FromNative(path), ver));
    return path;
  }

  wt::TempDir dir;
};

// The dump of a drawing without its counts line, and the texts in it.
std::vector<std::string> Dump(const std::string& path, int* texts = nullptr) {
  wt::RunResult r = wt::Run(QM_JWWDUMP_EXE, {path});
  EXPECT_EQ(r.status, 0) << path;
  std::vector<std::string> out;
  for (const auto& l : r.lines()) {
    if (l.rfind("counts ", 0) == 0) {
      if (texts != nullptr) *texts = std::stoi(l.substr(l.find("texts=") + 6));
      continue;
    }
    out.push_back(l);
  }
  return out;
}

// The worker's own lines on standard error, without what Qt prints there.
std::vector<std::string> OwnErrors(const wt::RunResult& r) {
  std::vector<std::string> own;
  for (const auto& l : r.errLines())
    if (l.rfind("QuillmereSub", 0) == 0 || l.rfind("usage: QuillmereSub", 0) == 0) own.push_back(l);
  return own;
}

bool IsZeroText(const std::string& line, const std::string& marker) {
  const size_t p = line.rfind("text ", 0) == 0 ? 0 : line.find(": text ");
  return p != std::string::npos && line.find(marker) != std::string::npos;
}

// The source's dump with the lines of the deleted texts taken out.
std::vector<std::string> Without(std::vector<std::string> lines, const std::string& marker, int* removed) {
  auto it = std::remove_if(lines.begin(), lines.end(), [&](const std::string& l) { return IsZeroText(l, marker); });
  *removed = static_cast<int>(lines.end() - it);
  lines.erase(it, lines.end());
  return lines;
}

TEST_F(Worker, ConvertsAtEveryVersionKeepingAllButZeroLengthTexts) {
  for (int32_t ver : {351, 420, 600, 700}) {
    SCOPED_TRACE(ver);
    const std::string src = Write(dir.str("src" + std::to_string(ver) + ".jww"), ver);
    const std::string dst = dir.str("out" + std::to_string(ver) + ".jww");
    const std::string before = Hash(src);
    wt::RunResult r = Convert(src, dst);
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> expectLog = {exe(), kToken, r.lines().size() > 2 ? r.lines()[2] : "", src, dst,
                                                "CHECK1:OK", "CHECK2:OK", "CHECK3:OK", "CHECK4:OK", "CHECK5:OK"};
    EXPECT_EQ(r.lines(), expectLog);
    ASSERT_TRUE(fs::exists(dst));
    EXPECT_EQ(Hash(src), before);

    int srcTexts = 0, dstTexts = 0, removed = 0;
    const std::vector<std::string> expect = Without(Dump(src, &srcTexts), "str=\"ZERO", &removed);
    const std::vector<std::string> got = Dump(dst, &dstTexts);
    EXPECT_EQ(removed, 4);  // 3 in the drawing's list, 1 in the block definition
    EXPECT_EQ(srcTexts, 6);
    EXPECT_EQ(dstTexts, 3);
    EXPECT_EQ(got, expect);
    EXPECT_NE(std::find(got.begin(), got.end(), "hdr jwVer = " + std::to_string(ver)), got.end());
    const bool dimKept = std::any_of(got.begin(), got.end(), [](const std::string& l) {
      return l.rfind("dim ", 0) == 0 && l.find("(20,1)-(20,1)") != std::string::npos;
    });
    EXPECT_TRUE(dimKept);
    EXPECT_FALSE(fs::exists(dir.str("app/TEMP")));
  }
}

struct CheckCase {
  const char* name;
  std::function<void(Worker&, std::vector<std::string>&)> setup;  // adjusts the arguments
  const char* ng;                                                 // the failing check line
  // Its reason on standard error, from the arguments.
  std::function<std::string(Worker&, const std::vector<std::string>&)> why;
};

std::string Reason(const std::string& what, int err) { return what + ": " + std::strerror(err); }

TEST_F(Worker, LaunchChecksStopTheRunAndTouchNothing) {
  const std::string src = Write(dir.str("src.jww"), 600);
  const std::string dst = dir.str("dst.jww");
  const CheckCase cases[] = {
      {"no settings file", [](Worker& w, auto&) { fs::remove(w.dir.str("app/Quillmere.dat")); }, "CHECK1:NG",
       [](Worker& w, auto&) { return Reason("no settings file: " + w.dir.str("app/Quillmere.dat"), ENOENT); }},
      {"token in another letter case",
       [](Worker&, auto& a) {
         std::string t = a[0];
         for (char& c : t) c = static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c) : std::tolower(c));
         a[0] = t;
       },
       "CHECK2:NG", [](Worker&, auto&) { return std::string("not the launcher's token"); }},
      {"launch time a day ahead", [](Worker&, auto& a) { a[1] = LaunchTime(1.0); }, "CHECK3:NG",
       [](Worker&, auto& a) { return "the launch time lies ahead of the clock: " + a[1]; }},
      {"missing source", [](Worker& w, auto& a) { a[2] = w.dir.str("nothing.jww"); }, "CHECK4:NG",
       [](Worker&, auto& a) { return Reason("the source is no file: " + a[2], ENOENT); }},
      {"source is a folder", [](Worker& w, auto& a) { a[2] = w.dir.str("app"); }, "CHECK4:NG",
       [](Worker&, auto& a) { return Reason("the source is no file: " + a[2], EISDIR); }},
      {"existing destination", [](Worker&, auto& a) { wt::WriteBytes(a[3], "precious"); }, "CHECK5:NG",
       [](Worker&, auto& a) { return Reason("the destination exists: " + a[3], EEXIST); }},
      {"destination is a dangling link",
       [](Worker& w, auto& a) { fs::create_symlink(w.dir.str("elsewhere.jww"), a[3]); }, "CHECK5:NG",
       [](Worker&, auto& a) { return Reason("the destination exists: " + a[3], EEXIST); }},
  };
  const std::string srcHash = Hash(src);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Settings(0);
    std::error_code ec;
    fs::remove(dst, ec);
    std::vector<std::string> args = {kToken, LaunchTime(), src, dst};
    c.setup(*this, args);
    const std::string dstBefore = fs::exists(dst) ? wt::ReadBytes(dst) : std::string();
    const bool dstExisted = fs::exists(fs::symlink_status(dst));
    wt::RunResult r = wt::Run(exe(), args);
    EXPECT_EQ(r.status, 1);
    const auto lines = r.lines();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], exe());
    int ng = 0;
    for (int k = 1; k <= 5; ++k) {
      const std::string ok = "CHECK" + std::to_string(k) + ":OK";
      const std::string bad = "CHECK" + std::to_string(k) + ":NG";
      EXPECT_TRUE(lines[4 + k] == ok || lines[4 + k] == bad) << lines[4 + k];
      if (lines[4 + k] == bad) {
        ++ng;
        EXPECT_EQ(bad, c.ng);
      }
    }
    EXPECT_EQ(ng, 1);
    // Exactly one line says why, naming the check.
    EXPECT_EQ(OwnErrors(r), std::vector<std::string>{"QuillmereSub: launch check failed: " +
                                                     std::string(c.ng).substr(0, 6) + ": " + c.why(*this, args)});
    if (dstExisted) {
      EXPECT_TRUE(fs::exists(fs::symlink_status(dst)));
      if (fs::exists(dst)) {
        EXPECT_EQ(wt::ReadBytes(dst), dstBefore);
      }
      EXPECT_FALSE(fs::exists(dir.str("elsewhere.jww")));
    } else {
      EXPECT_FALSE(fs::exists(dst));
    }
    EXPECT_EQ(Hash(src), srcHash);
  }
  // Several failed checks: still one line, each check in it.
  std::error_code ec;
  fs::remove(dst, ec);
  wt::WriteBytes(dst, "precious");
  const std::string missing = dir.str("nothing.jww");
  wt::RunResult r = wt::Run(exe(), {"wrong", LaunchTime(), missing, dst});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(OwnErrors(r), std::vector<std::string>{"QuillmereSub: launch checks failed: CHECK2: not the launcher's "
                                                   "token; CHECK4: " + Reason("the source is no file: " + missing,
                                                   ENOENT) + "; CHECK5: " + Reason("the destination exists: " + dst,
                                                   EEXIST)});
  EXPECT_EQ(wt::ReadBytes(dst), "precious");
}

TEST_F(Worker, LettersAsLaunchTimePass) {
  const std::string src = Write(dir.str("src.jww"), 600);
  wt::RunResult r = wt::Run(exe(), {kToken, "not-a-time", src, dir.str("dst.jww")});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.lines().size(), 10u);
  EXPECT_EQ(r.lines()[7], "CHECK3:OK");
  EXPECT_TRUE(fs::exists(dir.str("dst.jww")));
}

TEST_F(Worker, OtherArgumentCountsLogOnlyTheArguments) {
  const std::string src = Write(dir.str("src.jww"), 600);
  struct Case {
    std::vector<std::string> args;
  } cases[] = {
      {{}},
      {{kToken, LaunchTime(), src}},
      // Qt options are ours too: they are logged and counted, never eaten.
      {{kToken, LaunchTime(), src, dir.str("dst.jww"), "-platform"}},
      {{"-style", "fusion", "-platform", "xcb", "-reverse"}},
  };
  for (const auto& c : cases) {
    wt::RunResult r = wt::Run(exe(), c.args);
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> expect = {exe()};
    expect.insert(expect.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(r.lines(), expect);
    EXPECT_EQ(OwnErrors(r), std::vector<std::string>{"usage: QuillmereSub TOKEN LAUNCH-TIME SOURCE DESTINATION"});
    EXPECT_FALSE(fs::exists(dir.str("dst.jww")));
  }
}

TEST_F(Worker, SourcesThatAreNotConverted) {
  const std::string good = Write(dir.str("good.jww"), 600);
  const std::string whole = wt::ReadBytes(good);
  wt::WriteBytes(dir.str("cut.jww"), whole.substr(0, whole.size() / 2));
  struct Case {
    const char* name;
    std::string src;
    bool converted;
    std::string reason;  // the line on standard error when nothing is written
    std::string dst = "";
  } cases[] = {
      {"not a drawing", (wt::WriteBytes(dir.str("text.jww"), "JwwData? no"), dir.str("text.jww")), false,
       "QuillmereSub: not a JWW drawing of version 220..700: " + dir.str("text.jww")},
      {"empty file", (wt::WriteBytes(dir.str("empty.jww"), ""), dir.str("empty.jww")), false,
       "QuillmereSub: not a JWW drawing of version 220..700: " + dir.str("empty.jww")},
      {"cut short", dir.str("cut.jww"), false,
       "QuillmereSub: the drawing could not be read (damaged or unsupported): " + dir.str("cut.jww")},
      {"another extension", (fs::copy_file(good, dir.str("good.txt")), dir.str("good.txt")), false,
       "QuillmereSub: not a .jww file: " + dir.str("good.txt")},
      {"no extension", (fs::copy_file(good, dir.str("good")), dir.str("good")), false,
       "QuillmereSub: not a .jww file: " + dir.str("good")},
      {"capital extension", (fs::copy_file(good, dir.str("GOOD.JWW")), dir.str("GOOD.JWW")), true, ""},
      {"missing destination folder", good, false,
       "QuillmereSub: the destination folder does not exist: " + dir.str("nowhere/"), dir.str("nowhere/out.jww")},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dst = c.dst.empty() ? dir.str("out" + std::to_string(k++) + ".jww") : c.dst;
    wt::RunResult r = Convert(c.src, dst);
    ASSERT_EQ(r.lines().size(), 10u);
    EXPECT_EQ(r.lines()[9], "CHECK5:OK");
    EXPECT_EQ(r.status, c.converted ? 0 : 1);
    EXPECT_EQ(fs::exists(dst), c.converted);
    EXPECT_EQ(OwnErrors(r), c.reason.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.reason});
  }
  if (::geteuid() != 0) {  // permissions do not bind the superuser
    fs::create_directories(dir.str("locked"));
    fs::permissions(dir.str("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    wt::RunResult r = Convert(good, dir.str("locked/out.jww"));
    fs::permissions(dir.str("locked"), fs::perms::owner_all);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(OwnErrors(r),
              std::vector<std::string>{"QuillmereSub: the destination folder is not writable: " + dir.str("locked/")});
  }
}

// A FIFO, a device or a folder named as the source is no file: the launch
// check fails at once instead of the read waiting for ever.
TEST_F(Worker, OnlyARegularFileIsASource) {
  ASSERT_EQ(::mkfifo(dir.str("pipe.jww").c_str(), 0600), 0);
  fs::create_directories(dir.str("folder.jww"));
  for (const std::string& src : {dir.str("pipe.jww"), std::string("/dev/zero"), dir.str("folder.jww")}) {
    SCOPED_TRACE(src);
    // A read that waits is stopped by the run's deadline and shows as timed out.
    wt::RunResult r = wt::Run(exe(), {kToken, LaunchTime(), src, dir.str("out.jww")}, 0, 60);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.lines().size(), 10u);
    EXPECT_EQ(r.lines()[8], "CHECK4:NG");
    EXPECT_EQ(OwnErrors(r).size(), 1u);
    EXPECT_FALSE(fs::exists(dir.str("out.jww")));
  }
}

// The thread of a process with that name, else 0.
pid_t ThreadNamed(pid_t pid, const std::string& name) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::string comm = wt::ReadBytes(e.path().string() + "/comm");
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    if (comm == name) return static_cast<pid_t>(std::stol(e.path().filename().string()));
  }
  return 0;
}

// A worker ended by a signal removes its bound-image folder (with what is in
// it) and the TEMP folder it made, and leaves no destination. The worker is
// held at its first launch check by a full standard output, after the folder
// exists and before anything is written. The signals from outside go to the
// process; SIGBUS, a fault's signal, goes to the thread that converts.
// SIGKILL leaves the run folder; the next run removes it, and with it
// "TEMP", now empty.
TEST_F(Worker, TheRunFolderOfAKilledWorkerGoesWithTheNextRun) {
  const std::string src = Write(dir.str("src.jww"), 600);
  const std::string dst = dir.str("dst.jww");
  wt::Child c;
  const std::string run = StartHeld(src, dst, c, std::chrono::steady_clock::now() + std::chrono::seconds(60));
  ASSERT_GT(c.pid, 0);
  ::kill(c.pid, SIGKILL);
  const wt::RunResult killed = wt::Finish(c, 60);
  ASSERT_EQ(killed.signal, SIGKILL);
  ASSERT_FALSE(run.empty());
  wt::WriteBytes(run + "/pic.png", "an image the run kept");
  ASSERT_TRUE(fs::exists(run));
  const wt::RunResult next = Convert(src, dst);
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_TRUE(fs::exists(dst));
  EXPECT_FALSE(fs::exists(run));
  EXPECT_FALSE(fs::exists(dir.str("app/TEMP")));
}

TEST_F(Worker, EndedByASignalItLeavesNothingBehind) {
  const std::string src = Write(dir.str("src.jww"), 600);
  const std::string dst = dir.str("dst.jww");
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGBUS, SIGUSR1, SIGALRM, SIGRTMIN + 1}) {
    SCOPED_TRACE(sig);
    wt::Child c;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const std::string run = StartHeld(src, dst, c, deadline);
    ASSERT_GT(c.pid, 0);
    int st = 0;
    const bool running = ::waitpid(c.pid, &st, WNOHANG) == 0;
    if (running) {
      if (!run.empty()) wt::WriteBytes(run + "/pic.png", "an image the run kept");
      if (sig == SIGBUS) {
        // On a busy machine the folder may be there before the thread is named.
        pid_t t = 0;
        while ((t = ThreadNamed(c.pid, "convert")) == 0 && std::chrono::steady_clock::now() < deadline) ::usleep(10000);
        ASSERT_GT(t, 0);
        ::syscall(SYS_tgkill, c.pid, t, sig);
      } else {
        ::kill(c.pid, sig);
      }
    } else {
      ::kill(c.pid, SIGKILL);
    }
    wt::RunResult r = wt::Finish(c, 60);
    ASSERT_TRUE(running) << "the worker did not wait at its first check";
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(r.signal, sig);
    EXPECT_FALSE(fs::exists(run));
    EXPECT_FALSE(fs::exists(dir.str("app/TEMP")));
    EXPECT_FALSE(fs::exists(dst));
  }
}

// The window is a module beside the real program. A program found without
// it still converts, and says on standard error why no window was shown.
TEST_F(Worker, WithoutItsWindowModuleItStillConverts) {
  fs::remove(exe());
  fs::copy_file(QM_WORKER_EXE, exe());  // a copy: nothing beside it
  ASSERT_FALSE(fs::exists(dir.str("app") + "/" + fs::path(QM_WORKER_WINDOW).filename().string()));
  const std::string src = Write(dir.str("src.jww"), 700);
  const std::string dst = dir.str("dst.jww");
  wt::RunResult r = Convert(src, dst);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(fs::exists(dst));
  ASSERT_FALSE(r.lines().empty());
  EXPECT_EQ(r.lines().back(), "CHECK5:OK");
  const std::vector<std::string> own = OwnErrors(r);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].rfind("QuillmereSub: the window could not be shown (", 0), 0u) << own[0];
  // Nothing written and no window: still one line, the reason first.
  wt::RunResult again = Convert(src, dst);
  EXPECT_EQ(again.status, 1);
  const std::vector<std::string> both = OwnErrors(again);
  ASSERT_EQ(both.size(), 1u);
  EXPECT_EQ(both[0].rfind("QuillmereSub: launch check failed: CHECK5: the destination exists: " + dst, 0), 0u);
  EXPECT_NE(both[0].find("; the window could not be shown ("), std::string::npos) << both[0];
}

// A TCP X display on this machine whose port nothing listens on.
int UnservedTcpDisplay() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int found = -1;
  for (int n = 240; n < 340 && found < 0; ++n) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(6000 + n));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) found = n;  // taken, never listened on
  }
  ::close(fd);
  return found;
}

// With its window module beside it but nowhere to show a window, the worker
// converts as it does without the module, and says in its one line that no
// window was shown. Qt is never started, so it cannot end the run.
TEST_F(Worker, WithNoDisplayItStillConverts) {
  // Held unserved for the whole test: no other test starts a server there.
  int localFd = -1;
  const int local = wt::ReserveUnservedLocalX(700, localFd), tcp = UnservedTcpDisplay();
  ASSERT_GE(local, 0);
  ASSERT_GE(tcp, 0);
  const std::string src = Write(dir.str("src.jww"), 700);
  int removed = 0;
  const std::vector<std::string> expect = Without(Dump(src), "str=\"ZERO", &removed);
  ASSERT_EQ(removed, 4);
  struct Case {
    const char* name;
    std::vector<std::string> env;
  };
  const Case cases[] = {
      {"nothing set", {}},
      {"a local display nothing serves", {"DISPLAY=:" + std::to_string(local)}},
      {"a TCP display nothing serves", {"DISPLAY=127.0.0.1:" + std::to_string(tcp) + ".0"}},
      {"X named, no display", {"QT_QPA_PLATFORM=xcb"}},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dst = dir.str("dst" + std::to_string(k++) + ".jww");
    std::vector<std::string> args = {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                                     "-u", "XDG_SESSION_TYPE"};
    args.insert(args.end(), c.env.begin(), c.env.end());
    for (const std::string& a : {exe(), kToken, LaunchTime(), src, dst}) args.push_back(a);
    // Started in a folder of its own, which it leaves as it found it.
    const std::string cwd = dir.str("cwd-nodisplay");
    fs::create_directories(cwd);
    const wt::RunResult r = wt::Finish(wt::Start("/usr/bin/env", args, 0, 0, cwd));
    EXPECT_TRUE(fs::is_empty(cwd));
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0);
    ASSERT_FALSE(r.lines().empty());
    EXPECT_EQ(r.lines().back(), "CHECK5:OK");
    ASSERT_TRUE(fs::exists(dst));
    EXPECT_EQ(Dump(dst), expect);
    // Its own line and nothing else: Qt was not started to say anything.
    ASSERT_EQ(r.errLines().size(), 1u) << r.err;
    const std::string line = r.errLines()[0];
    EXPECT_EQ(line.rfind("QuillmereSub: the window could not be shown (no display", 0), 0u) << line;
    EXPECT_EQ(line.back(), ')') << line;
    EXPECT_FALSE(fs::exists(dir.str("app/TEMP")));
    if (k == 1) {
      // Nothing written and no window: still one line, the reason first.
      std::vector<std::string> again(args.begin(), args.end() - 1);
      again.push_back(dst);
      const wt::RunResult n = wt::Run("/usr/bin/env", again);
      EXPECT_EQ(n.status, 1);
      ASSERT_EQ(n.errLines().size(), 1u) << n.err;
      EXPECT_EQ(n.errLines()[0], "QuillmereSub: launch check failed: CHECK5: the destination exists: " + dst + ": " +
                                     std::strerror(EEXIST) + "; the window could not be shown (no display)");
    }
  }
  ::close(localFd);
}

// On a real X display the worker shows its window as ever: the check lets
// Qt start, the window comes up and takes the log, and nothing is said on
// standard error.
TEST_F(Worker, OnARealDisplayItShowsItsWindow) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb on this machine";
  std::string display, why;
  const pid_t server = wt::StartXvfb(dir.str("xvfb.err"), display, why);
  ASSERT_GT(server, 0) << "Xvfb did not start: " << why;
  const std::string src = Write(dir.str("src.jww"), 700);
  int srcTexts = 0, removed = 0;
  const std::vector<std::string> expect = Without(Dump(src, &srcTexts), "str=\"ZERO", &removed);
  const std::string dst = dir.str("dst.jww");
  // Qt's X platform keeps a D-Bus connection whose buffer the system's
  // library never frees; a checked build must not count that as ours.
  wt::WriteBytes(dir.str("lsan.supp"), "leak:libdbus-1.so\n");
  const wt::RunResult r =
      wt::Run("/usr/bin/env", {"-u", "WAYLAND_DISPLAY", "-u", "XAUTHORITY", "QT_QPA_PLATFORM=xcb",
                               "DISPLAY=" + display, "LSAN_OPTIONS=suppressions=" + dir.str("lsan.supp"), exe(),
                               kToken, LaunchTime(), src, dst},
              0, 90);
  wt::StopXvfb(server);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(OwnErrors(r), std::vector<std::string>{}) << r.err;
  ASSERT_FALSE(r.lines().empty());
  EXPECT_EQ(r.lines().back(), "CHECK5:OK");
  ASSERT_TRUE(fs::exists(dst));
  EXPECT_EQ(Dump(dst), expect);
  EXPECT_FALSE(fs::exists(dir.str("app/TEMP")));
}

// Each display Qt could not use: an X server that takes the connection and
// never answers its set-up (locally and over TCP), a Wayland socket that
// never answers (where Qt would look for it, with a Wayland plugin there),
// and a platform with no plugin. The worker writes its copy as ever, ends
// with status 0 and says in its one line that no window was shown: Qt is
// never started, so it can neither wait for good nor end the run.
TEST_F(Worker, ADisplayThatDoesNotAnswerStillGetsItsCopy) {
  int localFd = -1, tcpFd = -1;
  const int local = wt::ListenLocalX(700, localFd);
  const int tcp = wt::ListenX11Tcp(40, 100, tcpFd);
  ASSERT_GE(local, 0);
  ASSERT_GE(tcp, 0);
  const std::string runtime = dir.str("xdg");
  fs::create_directories(runtime);
  const int waylandFd = wt::ListenLocal(runtime + "/wayland-q", false);
  ASSERT_GE(waylandFd, 0);
  // A plugin Qt would fail to load: it must never get that far.
  wt::WriteBytes(dir.str("plugins/libqwayland-generic.so"), "");
  const std::string plugins = "QT_QPA_PLATFORM_PLUGIN_PATH=" + dir.str("plugins");
  const std::string wayland[] = {"XDG_RUNTIME_DIR=" + runtime, "WAYLAND_DISPLAY=wayland-q", plugins};

  const std::string src = Write(dir.str("src.jww"), 700);
  int srcTexts = 0, removed = 0;
  const std::vector<std::string> expect = Without(Dump(src, &srcTexts), "str=\"ZERO", &removed);
  ASSERT_EQ(removed, 4);
  struct Case {
    const char* name;
    std::vector<std::string> env;
  };
  const Case cases[] = {
      {"a silent local X display", {"DISPLAY=:" + std::to_string(local)}},
      {"a silent X display over TCP", {"DISPLAY=127.0.0.1:" + std::to_string(tcp)}},
      {"a silent Wayland socket, Qt's choice", {wayland[0], wayland[1], wayland[2], "XDG_SESSION_TYPE=wayland"}},
      {"a silent Wayland socket, Wayland named", {wayland[0], wayland[1], wayland[2], "QT_QPA_PLATFORM=wayland"}},
      {"an unknown platform", {"QT_QPA_PLATFORM=nonsense"}},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dst = dir.str("dst" + std::to_string(k++) + ".jww");
    std::vector<std::string> args = {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                                     "-u", "XDG_SESSION_TYPE", "-u", "XDG_RUNTIME_DIR"};
    args.insert(args.end(), c.env.begin(), c.env.end());
    for (const std::string& a : {exe(), kToken, LaunchTime(), src, dst}) args.push_back(a);
    const auto t0 = std::chrono::steady_clock::now();
    const wt::RunResult r = wt::Run("/usr/bin/env", args, 0, 90);  // a hang guard only
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    std::printf("[ worker ] %s: ended after %lld ms\n", c.name, static_cast<long long>(ms.count()));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0);
    ASSERT_FALSE(r.lines().empty());
    EXPECT_EQ(r.lines().back(), "CHECK5:OK");
    ASSERT_TRUE(fs::exists(dst));
    int dstTexts = 0;
    EXPECT_EQ(Dump(dst, &dstTexts), expect);
    EXPECT_EQ(dstTexts, 3);  // of the 6 in the drawing's list
    ASSERT_EQ(r.errLines().size(), 1u) << r.err;
    const std::string line = r.errLines()[0];
    EXPECT_EQ(line.rfind("QuillmereSub: the window could not be shown (no display", 0), 0u) << line;
    EXPECT_EQ(line.back(), ')') << line;
    EXPECT_FALSE(fs::exists(dir.str("app/TEMP")));
  }
  for (int fd : {localFd, tcpFd, waylandFd}) ::close(fd);
}

// An X display that answers the set-up's first byte and then stops: Qt,
// started on it, waits for good. The copy is in place all the same, and a
// few seconds after the run the worker ends without its window, with the
// conversion's status and a line that says so.
TEST_F(Worker, AWindowThatNeverComesUpIsGivenUp) {
  int fd = -1;
  const int n = wt::ListenLocalX(700, fd);
  ASSERT_GE(n, 0);
  wt::FakeServer x(fd, "\x01");
  const std::string src = Write(dir.str("src.jww"), 700);
  int srcTexts = 0, removed = 0;
  const std::vector<std::string> expect = Without(Dump(src, &srcTexts), "str=\"ZERO", &removed);
  const std::string dst = dir.str("dst.jww");
  const std::string late = "the window could not be shown (it did not come up within 5 s of the end of the run)";
  struct Case {
    const char* name;
    int status;
    std::string line;
  };
  const Case cases[] = {
      {"copy written", 0, "QuillmereSub: " + late},
      {"nothing written", 1,
       "QuillmereSub: launch check failed: CHECK5: the destination exists: " + dst + ": " + std::strerror(EEXIST) +
           "; " + late},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = x.Received().size();
    const auto t0 = std::chrono::steady_clock::now();
    const wt::RunResult r = wt::Run("/usr/bin/env", {"-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb",
                                                     "DISPLAY=:" + std::to_string(n), exe(), kToken, LaunchTime(),
                                                     src, dst},
                                    0, 90);  // a hang guard only
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    std::printf("[ worker ] %s: ended after %lld ms\n", c.name, static_cast<long long>(ms.count()));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, c.status);
    // The check's connection, then Qt's.
    EXPECT_EQ(x.Received().size(), before + 2);
    ASSERT_TRUE(fs::exists(dst));
    int dstTexts = 0;
    EXPECT_EQ(Dump(dst, &dstTexts), expect);
    EXPECT_EQ(dstTexts, 3);  // of the 6 in the drawing's list
    const std::vector<std::string> own = OwnErrors(r);
    ASSERT_EQ(own.size(), 1u) << r.err;
    EXPECT_EQ(own[0], c.line);
    EXPECT_FALSE(fs::exists(dir.str("app/TEMP")));
  }
}

// Under a limit of its address space too small for the drawing, the worker
// says that memory ran out, not that the drawing is damaged; under the same
// limit a small drawing converts.
TEST_F(Worker, MemoryThatRunsOutIsSaidAsSuch) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own reservations do not fit under a limit of the address space";
#endif
  const std::string small = Write(dir.str("small.jww"), 700);
  // A drawing's header, then a hole: 400 MB to map, no room taken on the disk.
  const std::string large = Write(dir.str("large.jww"), 700);
  fs::resize_file(large, uintmax_t(400) << 20);
  struct Case {
    std::string src;
    int status;
    std::vector<std::string> own;
  };
  const Case cases[] = {
      {small, 0, {"QuillmereSub: the window could not be shown (no display)"}},
      {large, 1, {"QuillmereSub: not enough memory to read the drawing: " + large +
                  "; the window could not be shown (no display)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    const std::string dst = c.src + ".out.jww";
    const wt::RunResult r = wt::Run("/bin/sh", {"-c", "ulimit -v 200000 && exec \"$0\" \"$@\"", "/usr/bin/env", "-u",
                                                "DISPLAY", "-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb", exe(), kToken, LaunchTime(), c.src,
                                                dst});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(OwnErrors(r), c.own);
    EXPECT_EQ(fs::exists(dst), c.status == 0);
  }
}

// An X display that accepts the set-up and then closes the connection: Qt,
// started on it, fails for good (it would abort the process). The worker
// counts that as no display: the copy is written, the status is the
// conversion's, and the one line is the worker's.
TEST_F(Worker, APlatformThatFailsAfterTheDisplayCheckCountsAsNoDisplay) {
  int fd = -1;
  const int n = wt::ListenLocalX(800, fd);
  ASSERT_GE(n, 0);
  wt::FakeServer x(fd, "\x01", true);
  const std::string src = Write(dir.str("src.jww"), 700);
  int srcTexts = 0, removed = 0;
  const std::vector<std::string> expect = Without(Dump(src, &srcTexts), "str=\"ZERO", &removed);
  const std::string dst = dir.str("dst.jww");
  const wt::RunResult r = wt::Run("/usr/bin/env", {"-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb",
                                                   "DISPLAY=:" + std::to_string(n), exe(), kToken, LaunchTime(),
                                                   src, dst},
                                  0, 90);  // a hang guard only
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  // The check's connection, then Qt's.
  EXPECT_GE(x.Received().size(), 2u);
  ASSERT_TRUE(fs::exists(dst));
  int dstTexts = 0;
  EXPECT_EQ(Dump(dst, &dstTexts), expect);
  // Its own line is all of standard error: none of Qt's before it.
  EXPECT_EQ(r.err, "QuillmereSub: the window could not be shown (Qt could not start on this display)\n");
  EXPECT_FALSE(fs::exists(dir.str("app/TEMP")));
}

// While its window cannot come up, the worker still ends on a signal. Its
// run is held at the first check by a full standard output while Qt waits
// on a display that stopped answering; nothing is left behind.
TEST_F(Worker, AWindowThatNeverComesUpLeavesItOpenToSignals) {
  int fd = -1;
  const int n = wt::ListenLocalX(700, fd);
  ASSERT_GE(n, 0);
  wt::FakeServer x(fd, "\x01");
  const std::string src = Write(dir.str("src.jww"), 700);
  fs::create_directories(dir.str("out"));
  const std::string dst = dir.str("out/dst.jww");
  const std::vector<std::string> args = {"-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb",
                                         "DISPLAY=:" + std::to_string(n), exe(), kToken, LaunchTime(), src, dst};
  long logged = static_cast<long>(exe().size()) + 1;
  for (size_t i = 5; i < args.size(); ++i) logged += static_cast<long>(args[i].size()) + 1;
  wt::Child child = wt::Start("/usr/bin/env", args, 0, logged + 5);  // "CHECK1:OK\n" does not fit
  ASSERT_GT(child.pid, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (x.Received().size() < 2 && std::chrono::steady_clock::now() < deadline) ::usleep(10000);
  ASSERT_EQ(x.Received().size(), 2u) << "Qt did not connect";
  ::usleep(50000);
  int st = 0;
  ASSERT_EQ(::waitpid(child.pid, &st, WNOHANG), 0) << "the worker did not wait";
  ::kill(child.pid, SIGTERM);
  wt::RunResult r = wt::Finish(child, 60);
  EXPECT_EQ(r.signal, SIGTERM);
  EXPECT_TRUE(fs::is_empty(dir.str("out")));
  EXPECT_FALSE(fs::exists(dir.str("app/TEMP")));
}

// Whether the strings of a drawing are in the UTF-16 form.
bool Utf16Strings(const std::string& path, std::u16string* firstText = nullptr) {
  TJwwData d;
  EXPECT_TRUE(d.FileIn(FromNative(path)));
  if (firstText != nullptr) {
    for (int i = 0; i < d.Enthd.n1; ++i)
      if (d.EntNo[i].EntType == kJwwEntMoji) {
        *firstText = d.EntMoji[d.EntNo[i].EntNo].str;
        break;
      }
  }
  return d.MojiEncode;
}

TEST_F(Worker, StringFormFollowsTheCharsetChoice) {
  const std::string ansi = Write(dir.str("ansi.jww"), 600, 0);
  const std::string utf16 = Write(dir.str("utf16.jww"), 700, 32);
  ASSERT_FALSE(Utf16Strings(ansi));
  ASSERT_TRUE(Utf16Strings(utf16));
  ASSERT_TRUE(qmfixture::Have("real-v700-blocks.jww"));
  const std::string real = qmfixture::Path("real-v700-blocks.jww");  // short UTF-16 strings
  struct Case {
    int cb2;
    std::string src;
    bool utf16;
  } cases[] = {
      {0, ansi, false}, {1, ansi, false}, {2, ansi, true},  {7, ansi, false},
      {0, utf16, true}, {1, utf16, false}, {2, utf16, true}, {-1, utf16, true},
      {0, real, true},  {1, real, false},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cb2) + " " + c.src);
    Settings(c.cb2);
    const std::string dst = dir.str("cs" + std::to_string(k++) + ".jww");
    wt::RunResult r = Convert(c.src, dst);
    ASSERT_EQ(r.status, 0);
    std::u16string first;
    EXPECT_EQ(Utf16Strings(dst, &first), c.utf16);
    if (c.src != real) {
      EXPECT_EQ(first, u"normal text");
      int removed = 0;
      EXPECT_EQ(Dump(dst), Without(Dump(c.src), "str=\"ZERO", &removed));
    }
  }
}

TEST_F(Worker, RealDrawingsConvert) {
  struct Case {
    const char* file;
    int removed;
  } cases[] = {
      {"real-v600-a.jww", 0}, {"real-v600-b.jww", 0}, {"real-v700-blocks.jww", 6}, {"real-v700-copy-block.jww", 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(qmfixture::Have(c.file));
    const std::string src = qmfixture::Path(c.file);
    const std::string dst = dir.str(std::string("conv-") + c.file);
    wt::RunResult r = Convert(src, dst);
    ASSERT_EQ(r.status, 0);
    ASSERT_TRUE(fs::exists(dst));
    // The worker changes nothing but the texts: compare with the library's
    // own copy of the source (the writer resets a few header rows).
    TJwwData d;
    ASSERT_TRUE(d.FileIn(FromNative(src)));
    d.SetFileOutOption(d.MojiEncode ? 32 : 0);
    const std::string copy = dir.str(std::string("copy-") + c.file);
    ASSERT_TRUE(d.FileOut(FromNative(copy), d.Enthd.jwVer));
    int srcTexts = 0, dstTexts = 0, removed = 0;
    // The zero-length texts of these drawings sit at (0,-1000).
    const std::vector<std::string> expect = Without(Dump(copy, &srcTexts), "(0,-1000)-(0,-1000)", &removed);
    const std::vector<std::string> got = Dump(dst, &dstTexts);
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(dstTexts, srcTexts - c.removed);
    EXPECT_EQ(got, expect);
    // Entity by entity the result is the source itself, less those texts.
    auto entities = [](std::vector<std::string> l) {
      l.erase(std::remove_if(l.begin(), l.end(), [](const std::string& x) { return x.rfind("hdr ", 0) == 0; }),
              l.end());
      return l;
    };
    EXPECT_EQ(entities(got), entities(Without(Dump(src), "(0,-1000)-(0,-1000)", &removed)));
  }
}

// A drawing of version 700 with one bound image that a text uses.
std::string WriteWithImage(const std::string& path, const wt::TempDir& dir, size_t imageBytes) {
  TJwwData d;
  wt::BuildMixedDrawing(d, 700);
  fs::create_directories(dir.str("imgsrc"));
  std::string bytes(imageBytes, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  wt::WriteBytes(dir.str("imgsrc/pic.png.gz"), bytes);
  d.BindImageFolder = dir.u16("imgsrc/");
  d.BindImageExp = true;
  d.BindImageExr = true;
  d.BindImage.push_back(TBindImageType{u"pic.png.gz", static_cast<int32_t>(bytes.size()), false});
  d.BindImageN = 1;
  wt::Push(d.EntNo, d.Enthd.n1, d.EntMoji, d.EntMojiN, 4, wt::Text(u"^@BM%temp%pic.png,100,80", 0, 0, 10, 0));
  EXPECT_TRUE(d.FileOut(FromNative(path), 700));
  return path;
}

TEST_F(Worker, BoundImagesAreKeptAndTheirFolderCleared) {
  const std::string src = WriteWithImage(dir.str("img.jww"), dir, 5000);
  wt::WriteBytes(dir.str("app/TEMP/foreign.dat"), "not ours");
  const std::string dst = dir.str("img-out.jww");
  wt::RunResult r = Convert(src, dst);
  ASSERT_EQ(r.status, 0);
  int removed = 0;
  const auto got = Dump(dst);
  EXPECT_EQ(got, Without(Dump(src), "str=\"ZERO", &removed));
  EXPECT_NE(std::find(got.begin(), got.end(), "image \"pic.png.gz\" size=5000"), got.end());
  // Only this run's folder went away; a file someone else put in TEMP stays.
  std::vector<fs::path> left;
  for (const auto& e : fs::directory_iterator(dir.str("app/TEMP"))) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{"foreign.dat"});
}

TEST_F(Worker, ABoundImageThatCannotBeStoredMeansNoCopy) {
  // The image is larger than the worker may write; the drawing without it is not.
  const std::string src = WriteWithImage(dir.str("big.jww"), dir, 200000);
  const std::string dst = dir.str("big-out.jww");
  wt::RunResult r = Convert(src, dst, 100000);
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists(dst));
  EXPECT_EQ(OwnErrors(r), std::vector<std::string>{"QuillmereSub: a bound image could not be stored: pic.png.gz"});
  // With room enough the same drawing converts.
  r = Convert(src, dst);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(fs::exists(dst));
}

// A stack overflow on the converting thread still cleans up: the run
// folder goes, and TEMP with it, before the worker ends by the fault.
TEST_F(Worker, AStackOverflowWhileConvertingLeavesNoRunFolder) {
  const std::string src = Write(dir.str("src.jww"), 700);
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asanOptions =
      std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") + "verify_asan_link_order=0";
  const wt::RunResult r = wt::Run("/usr/bin/env", {std::string("LD_PRELOAD=") + QM_OVERFLOW_PRELOAD, asanOptions,
                                                   exe(), kToken, LaunchTime(), src, dir.str("dst.jww")});
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_TRUE(r.signal == SIGSEGV || r.status > 0) << r.err;  // the sanitizer's report
#else
  EXPECT_EQ(r.signal, SIGSEGV) << r.status << " " << r.err;
#endif
  EXPECT_FALSE(fs::exists(dir.str("dst.jww")));
  EXPECT_FALSE(fs::exists(dir.str("app/TEMP")));
}

// On a file system without hard links (a USB stick, many network mounts) the
// copy is written all the same, bound images too, and an existing
// destination is still refused.
TEST_F(Worker, ConvertsWhereTheFileSystemHasNoHardLinks) {
  const std::string real = qmfixture::Path("real-v700-blocks.jww");
  ASSERT_TRUE(qmfixture::Have("real-v700-blocks.jww"));
  const std::string withImage = WriteWithImage(dir.str("img.jww"), dir, 5000);
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The preloaded library comes before the sanitizer's, which it lets be.
  const std::string asanOptions =
      std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") + "verify_asan_link_order=0";
  for (const bool noNoReplace : {false, true}) {
    SCOPED_TRACE(noNoReplace ? "no link(), no RENAME_NOREPLACE" : "no link()");
    for (const std::string& src : {real, withImage}) {
      SCOPED_TRACE(src);
      const std::string dst = dir.str(std::string(noNoReplace ? "b-" : "a-") + fs::path(src).filename().string());
      const std::string plain = dst + ".plain.jww";
      ASSERT_EQ(Convert(src, plain).status, 0);
      std::vector<std::string> args{std::string("LD_PRELOAD=") + QM_NOLINKS_PRELOAD, asanOptions};
      if (noNoReplace) args.push_back("QM_NO_NOREPLACE=1");
      args.insert(args.end(), {exe(), kToken, LaunchTime(), src, dst});
      // Started in a folder of its own, which it leaves as it found it.
      const std::string cwd = dir.str("cwd-nolinks");
      fs::create_directories(cwd);
      wt::RunResult r = wt::Finish(wt::Start("/usr/bin/env", args, 0, 0, cwd));
      EXPECT_TRUE(fs::is_empty(cwd));
      EXPECT_EQ(r.status, 0) << r.err;
      ASSERT_TRUE(fs::exists(dst));
      EXPECT_EQ(Dump(dst), Dump(plain));
      // Run again: the destination is there now.
      const std::string before = Hash(dst);
      r = wt::Run("/usr/bin/env", args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(Hash(dst), before);
      std::vector<std::string> temps;
      for (const auto& e : fs::directory_iterator(dir.str(""))) {
        const std::string n = e.path().filename().string();
        if (n[0] == '.') temps.push_back(n);
      }
      EXPECT_EQ(temps, std::vector<std::string>{});
    }
  }
}

}  // namespace
