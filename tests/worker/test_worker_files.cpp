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
// short by another program meanwhile faults, and the half-written copy goes
// with the process.
TEST(WorkerFiles, ASourceCutShortWhileCopiedLeavesNoCopy) {
  wt::TempDir dir;
  const std::string src = dir.str("src.jww"), out = dir.str("out/copy.jww");
  fs::create_directories(dir.str("out"));
  {
    TJwwData d;
    benchdraw::Large(d, 60000);
    ASSERT_TRUE(d.FileOut(FromNative(src), 700));
  }
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const rlimit noCore{0, 0};  // the fault leaves no core file in the current folder
    ::setrlimit(RLIMIT_CORE, &noCore);
    RemoveRunFolderOnSignals();
    TJwwData m;
    JwwLeanCopy copy;
    if (!copy.FileIn(m, FromNative(src))) ::_exit(3);
    if (::truncate(src.c_str(), 4096) != 0) ::_exit(4);
    copy.FileOut(m, FromNative(out), 700, Replace::No);
    ::_exit(5);  // not reached: the mapping faults first
  }
  int st = 0;
  ASSERT_EQ(::waitpid(pid, &st, 0), pid);
#if defined(__SANITIZE_ADDRESS__)
  // The fault is handed on after the clean-up to the sanitizer, which
  // reports it and ends the process itself.
  ASSERT_TRUE(WIFSIGNALED(st) || (WEXITSTATUS(st) != 0 && WEXITSTATUS(st) < 3)) << "exit status " << st;
  if (WIFSIGNALED(st)) {
    EXPECT_EQ(WTERMSIG(st), SIGBUS);
  }
#else
  ASSERT_TRUE(WIFSIGNALED(st)) << "exit status " << (WIFEXITED(st) ? WEXITSTATUS(st) : -1);
  EXPECT_EQ(WTERMSIG(st), SIGBUS);
#endif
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

}  // namespace
