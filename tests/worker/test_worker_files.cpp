// The worker's file-system pieces: ANSI text lines, Windows-style names,
// the program path and the private run folder.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "bench/BenchDrawings.h"
#include "core/JwwLean.h"

#include "tests/worker/WorkerTestUtil.h"
#include "worker/RunFolder.h"

using namespace qm;
namespace fs = std::filesystem;

namespace {

// The copy reads its source through a mapping a second time: a source cut
// short by another program meanwhile reads as changed, on every thread
// that reads it, and no copy is made.
TEST(WorkerFiles, ASourceCutShortWhileCopiedLeavesNoCopy) {
  wt::TempDir dir;
  const std::string src = dir.str("src.jww"), out = dir.str("out/copy.jww");
  fs::create_directories(dir.str("out"));
  {
    TJwwData d;
    benchdraw::Large(d, 60000);
    ASSERT_TRUE(d.FileOut(FromNative(src), 700));
  }
  TJwwData m;
  JwwLeanCopy copy(4096);  // in pieces, on several threads
  ASSERT_TRUE(copy.FileIn(m, FromNative(src)));
  EXPECT_FALSE(ChangedWhileRead(src));
  ASSERT_EQ(::truncate(src.c_str(), 4096), 0);
  EXPECT_FALSE(copy.FileOut(m, FromNative(out), 700, Replace::No));
  EXPECT_TRUE(ChangedWhileRead(src));
  EXPECT_TRUE(fs::is_empty(dir.str("out")));
}

TEST(WorkerFiles, AnsiLinesEndAtCrLfLfOrCr) {
  wt::TempDir dir;
  wt::WriteBytes(dir.str("t.txt"), "a\r\nb\nc\rd\r\n\r\n" + wt::Ansi(u"\u6F22\u5B57") + "\r\nlast");
  std::vector<std::u16string> lines;
  ASSERT_TRUE(ReadAnsiLines(dir.u16("t.txt"), lines));
  const std::vector<std::u16string> expect = {u"a", u"b", u"c", u"d", u"", u"\u6F22\u5B57", u"last"};
  EXPECT_EQ(lines, expect);
  EXPECT_FALSE(ReadAnsiLines(dir.u16("missing.txt"), lines));
  EXPECT_TRUE(lines.empty());
}

TEST(WorkerFiles, WindowsStyleNamesFindTheFile) {
  wt::TempDir dir;
  wt::WriteBytes(dir.str("Data/Sub/vars.txt"), "x");
  const std::u16string root = dir.u16();
  EXPECT_EQ(FindFileNoCase(root + u"/Data/Sub/vars.txt"), root + u"/Data/Sub/vars.txt");
  EXPECT_EQ(FindFileNoCase(UpperCaseLoc(root) + u"/DATA/SUB/VARS.TXT"), root + u"/Data/Sub/vars.txt");
  EXPECT_EQ(FindFileNoCase(root + u"\\DATA\\sub\\Vars.Txt"), root + u"/Data/Sub/vars.txt");
  EXPECT_EQ(FindFileNoCase(root + u"/DATA/SUB"), u"");  // a folder is not a file
  EXPECT_EQ(FindFileNoCase(root + u"/nothing.txt"), u"");
  EXPECT_EQ(FindFileNoCase(u""), u"");
  // Two names that differ only in case: only an exact name decides.
  wt::WriteBytes(dir.str("two/A.txt"), "1");
  wt::WriteBytes(dir.str("two/a.txt"), "2");
  EXPECT_EQ(FindFileNoCase(root + u"/two/a.txt"), root + u"/two/a.txt");
  EXPECT_EQ(FindFileNoCase(root + u"/two/A.TXT"), u"");
}

TEST(WorkerFiles, ProgramPathIsAbsoluteAndKeepsLinks) {
  wt::TempDir dir;
  wt::WriteBytes(dir.str("real/prog"), "");
  fs::create_directories(dir.str("linked"));
  fs::create_symlink(dir.str("real/prog"), dir.str("linked/prog"));
  EXPECT_EQ(ProgramPath(dir.str("linked/prog").c_str()), dir.u16("linked/prog"));
  EXPECT_EQ(ProgramPath(dir.str("linked/../real/./prog").c_str()), dir.u16("real/prog"));
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path());
  EXPECT_EQ(ProgramPath("./linked/prog"), dir.u16("linked/prog"));
  fs::current_path(cwd);
  // A bare name (started through PATH) still gives an absolute path.
  const std::u16string bare = ProgramPath("no-such-program-name");
  ASSERT_FALSE(bare.empty());
  EXPECT_EQ(bare[0], u'/');
}

TEST(WorkerFiles, RunFolderIsPrivateAndRemovedWithTempWhenEmpty) {
  wt::TempDir dir;
  RunFolder a = MakeRunFolder(dir.u16("TEMP"));
  RunFolder b = MakeRunFolder(dir.u16("TEMP"));
  ASSERT_FALSE(a.path.empty());
  ASSERT_FALSE(b.path.empty());
  EXPECT_NE(a.path, b.path);
  EXPECT_EQ(a.tempDir, dir.u16("TEMP"));
  struct stat st {};
  ASSERT_EQ(::stat(ToNative(a.path).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  wt::WriteBytes(ToNative(a.path + u"img.png"), "x");
  fs::create_directories(ToNative(a.path + u"sub"));
  // A link planted in the folder is removed, not followed.
  wt::WriteBytes(dir.str("outside.txt"), "outside");
  fs::create_symlink(dir.str("outside.txt"), ToNative(a.path + u"link"));
  RemoveRunFolder(a);
  EXPECT_TRUE(a.path.empty());
  EXPECT_EQ(wt::ReadBytes(dir.str("outside.txt")), "outside");
  EXPECT_TRUE(fs::exists(dir.str("TEMP")));  // b is still in it
  RemoveRunFolder(b);
  EXPECT_FALSE(fs::exists(dir.str("TEMP")));
  RemoveRunFolder(b);  // twice is harmless
}

TEST(WorkerFiles, RunFolderFallsBackWhenTempCannotBeMade) {
  wt::TempDir dir;
  wt::WriteBytes(dir.str("file"), "");
  RunFolder f = MakeRunFolder(dir.u16("file/TEMP"));
  ASSERT_FALSE(f.path.empty());
  EXPECT_TRUE(f.tempDir.empty());
  EXPECT_TRUE(fs::is_directory(ToNative(f.path)));
  const std::u16string p = f.path;
  RemoveRunFolder(f);
  EXPECT_FALSE(fs::exists(ToNative(p)));
}

// A child that makes a run folder, tells its path through the pipe, then
// is killed (SIGKILL, as by the out-of-memory killer) or waits for the
// pipe `hold` to close (holdEnd, its other end, closed in the child).
pid_t RunInChild(const std::u16string& temp, const int (&tell)[2], int hold, int holdEnd, std::string& path) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(60);
    if (holdEnd >= 0) ::close(holdEnd);
    RunFolder f = MakeRunFolder(temp);
    const std::string p = ToNative(f.path);
    wt::WriteBytes(p + "img.png", "x");
    if (::write(tell[1], p.c_str(), p.size() + 1) != static_cast<ssize_t>(p.size() + 1)) ::_exit(50);
    if (hold < 0) ::raise(SIGKILL);
    char b;
    while (::read(hold, &b, 1) > 0) {
    }
    RemoveRunFolder(f);
    ::_exit(0);
  }
  char buf[4096];
  size_t got = 0;
  while (got == 0 || buf[got - 1] != 0) {
    const ssize_t n = ::read(tell[0], buf + got, sizeof buf - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  path = got > 0 ? std::string(buf, got - 1) : std::string();
  return pid;
}

// The run folder of a process that is gone goes at the next run; a live
// run's, another namespace's or machine's, and one whose process cannot be
// told are kept.
TEST(WorkerFiles, TheRunFolderOfAKilledRunGoesAtTheNextRun) {
  wt::TempDir dir;
  const std::u16string temp = dir.u16("TEMP");
  int tell[2], hold[2];
  ASSERT_EQ(::pipe(tell), 0);
  ASSERT_EQ(::pipe(hold), 0);
  std::string killed, live;
  const pid_t livePid = RunInChild(temp, tell, hold[0], hold[1], live);
  ::close(hold[0]);
  const pid_t killedPid = RunInChild(temp, tell, -1, -1, killed);
  int st = 0;
  ASSERT_EQ(::waitpid(killedPid, &st, 0), killedPid);
  ASSERT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL);
  ASSERT_FALSE(killed.empty());
  ASSERT_FALSE(live.empty());
  ASSERT_TRUE(fs::is_directory(killed));
  // "run-<boot>-<namespace>-<pid>-<start>-<random>/"
  const std::string name = fs::path(killed).parent_path().filename().string();
  const size_t b = name.find('-', 4), ns = name.find('-', b + 1);
  if (!fs::exists("/proc/self/stat")) GTEST_SKIP() << "no /proc: run folders carry no process";
  ASSERT_TRUE(b != std::string::npos && ns != std::string::npos) << "the folder names no process: " << name;
  const std::string scope = name.substr(0, ns + 1);
  const std::string liveName = fs::path(live).parent_path().filename().string();
  const std::string liveStart = liveName.substr(liveName.find('-', ns + 1) + 1,
                                                liveName.find('-', liveName.find('-', ns + 1) + 1) -
                                                    liveName.find('-', ns + 1) - 1);
  struct Planted {
    std::string name;
    bool kept;
  };
  const std::string otherBoot = "run-" + std::string(16, '0') + name.substr(b, ns - b) + "-";
  const Planted planted[] = {
      {scope + std::to_string(livePid) + "-" + liveStart + "-AAAAAA", true},        // the live run's own
      {scope + std::to_string(livePid) + "-1" + liveStart + "-BBBBBB", false},      // its pid, another start
      {scope + std::to_string(killedPid) + "-0-CCCCCC", false},                     // a process gone
      {"run-" + name.substr(4, b - 4) + "-1-" + std::to_string(killedPid) + "-0-DDDDDD", true},  // another namespace
      {otherBoot + std::to_string(killedPid) + "-0-EEEEEE", true},                 // another machine or boot
      {"run-FFFFFF", true},                                                         // no process named
  };
  for (const Planted& p : planted) fs::create_directory(dir.str("TEMP/" + p.name));
  const std::string plantedFile = dir.str("TEMP/" + scope + std::to_string(killedPid) + "-0-GGGGGG");
  wt::WriteBytes(plantedFile, "not a folder");

  RunFolder next = MakeRunFolder(temp);
  ASSERT_FALSE(next.path.empty());
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_TRUE(fs::exists(live + "img.png"));
  for (const Planted& p : planted) EXPECT_EQ(fs::exists(dir.str("TEMP/" + p.name)), p.kept) << p.name;
  EXPECT_TRUE(fs::exists(plantedFile));
  RemoveRunFolder(next);
  ::close(hold[1]);
  ASSERT_EQ(::waitpid(livePid, &st, 0), livePid);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  EXPECT_FALSE(fs::exists(live));
  ::close(tell[0]);
  ::close(tell[1]);
}

}  // namespace
