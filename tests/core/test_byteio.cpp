#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "core/ByteIO.h"
#include "core/FileIO.h"
#include "tests/WriteTestUtil.h"

namespace fs = std::filesystem;
using namespace qm;
using qmtest::Bytes;
using qmtest::InChild;
using qmtest::Put;
using qmtest::Slurp;

TEST(ByteIO, LittleEndianRoundTrip) {
  ByteWriter w;
  w.u8(0x12); w.u16(0x3456); w.i32(-2); w.f64(1.5); w.f32(-0.25f); w.u64(0x0102030405060708ull);
  const auto& b = w.buffer();
  ASSERT_EQ(b.size(), 1u + 2 + 4 + 8 + 4 + 8);
  EXPECT_EQ(b[1], 0x56); EXPECT_EQ(b[2], 0x34);
  ByteReader r(b);
  EXPECT_EQ(r.u8(), 0x12); EXPECT_EQ(r.u16(), 0x3456); EXPECT_EQ(r.i32(), -2);
  EXPECT_EQ(r.f64(), 1.5); EXPECT_EQ(r.f32(), -0.25f); EXPECT_EQ(r.u64(), 0x0102030405060708ull);
  EXPECT_TRUE(r.atEnd());
  EXPECT_THROW(r.u8(), IoError);
}

TEST(ByteIO, CountsAreCheckedAgainstWhatIsLeft) {
  std::vector<uint8_t> b(100);
  ByteReader r(b);
  EXPECT_NO_THROW(r.needCount(25, 4));
  EXPECT_THROW(r.needCount(26, 4), IoError);
  EXPECT_THROW(r.needCount(0xFFFFFFFFull, 1), IoError);
  EXPECT_THROW(r.skip(101), IoError);
  EXPECT_THROW(r.seek(101), IoError);
}

TEST(ByteIO, Utf8PathConversion) {
  std::u16string s = u"図面/a b\U0001F600";
  EXPECT_EQ(FromNative(ToNative(s)), s);
  EXPECT_EQ(ToNative(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(FromNative("\xFF"), u"\uFFFD");
}

class AtomicWrite : public qmtest::FolderTest {
 protected:
  AtomicWrite() : FolderTest("qm-atomic-") {}
  size_t entries() const { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); }
};

TEST_F(AtomicWrite, WritesAndReplacesOnlyWhenAsked) {
  std::vector<uint8_t> a{1, 2, 3}, b{9};
  std::string p = (dir / "x.bin").string();
  ASSERT_TRUE(WriteFileAtomic(p, a, Replace::No));
  EXPECT_FALSE(WriteFileAtomic(p, b, Replace::No));
  std::vector<uint8_t> got;
  ASSERT_TRUE(ReadFileBytes(p, got));
  EXPECT_EQ(got, a);
  ASSERT_TRUE(WriteFileAtomic(p, b, Replace::Yes));
  ASSERT_TRUE(ReadFileBytes(p, got));
  EXPECT_EQ(got, b);
  EXPECT_EQ(entries(), 1u);  // no temporary file left behind
}

namespace {

// In the child: a signal during the write finds the temporary file named
// and removes it, and no other.
void OnFileTooLarge(int) { ::_exit(RemovePendingTempFiles() == 1 ? 0 : 3); }

}  // namespace

TEST_F(AtomicWrite, TheFileBeingWrittenIsNamedForASignalHandler) {
  const std::string p = (dir / "x.bin").string();
  ASSERT_TRUE(WriteFileAtomic(p, std::vector<uint8_t>{1, 2}, Replace::Yes));
  const pid_t pid = ::fork();
  if (pid == 0) {
    UseUnnamedFiles(false);  // an unnamed file leaves nothing for the handler to name
    ::signal(SIGXFSZ, OnFileTooLarge);
    rlimit rl{16, 16};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    WriteFileAtomic((dir / "big.bin").string(), std::vector<uint8_t>(4096, 7), Replace::No);
    ::_exit(4);  // the handler never ran
  }
  ASSERT_GT(pid, 0);
  int st = 0;
  ASSERT_EQ(::waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0) << "3: none or more removed; 4: no signal";
  EXPECT_EQ(entries(), 1u);  // only x.bin: the temporary file went with the signal
}

// A commit wait runs on its own thread only, before the file appears, and
// the thread's earlier wait is back when it ends.
TEST_F(AtomicWrite, ACommitWaitRunsBeforeTheFileAppears) {
  struct Seen {
    std::string path;
    std::vector<std::string> notes;
  } seen{(dir / "w.bin").string(), {}};
  {
    CommitWait outer(
        [](void* c) {
          auto* s = static_cast<Seen*>(c);
          s->notes.push_back(fs::exists(s->path) ? "there" : "not yet");
        },
        &seen);
    {
      CommitWait inner([](void* c) { static_cast<Seen*>(c)->notes.push_back("inner"); }, &seen);
      ASSERT_TRUE(WriteFileAtomic(seen.path, std::vector<uint8_t>{1}, Replace::No));
    }
    std::thread other([&] { EXPECT_TRUE(WriteFileAtomic((dir / "t.bin").string(), std::vector<uint8_t>{2}, Replace::No)); });
    other.join();
    fs::remove(seen.path);
    ASSERT_TRUE(WriteFileAtomic(seen.path, std::vector<uint8_t>{3}, Replace::No));
  }
  ASSERT_TRUE(WriteFileAtomic(seen.path, std::vector<uint8_t>{4}, Replace::Yes));
  EXPECT_EQ(seen.notes, (std::vector<std::string>{"inner", "not yet"}));
}

// Room taken for more than is written goes back at the commit; less is no
// limit.
TEST_F(AtomicWrite, ExpectedSizeIsAHintOnly) {
  struct Case {
    uint64_t expect;
    size_t write;
  };
  for (const Case& c : {Case{8u << 20, 10}, Case{100, 300000}, Case{0, 5}}) {
    SCOPED_TRACE(c.expect);
    const std::string p = (dir / "e.bin").string();
    const std::vector<uint8_t> data(c.write, 0x5A);
    {
      AtomicFileWriter f(p, Replace::No);
      f.expect(c.expect);
      ASSERT_TRUE(f.write(data.data(), data.size()));
      ASSERT_TRUE(f.commit());
    }
    std::vector<uint8_t> got;
    ASSERT_TRUE(ReadFileBytes(p, got));
    EXPECT_EQ(got, data);
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_LE(static_cast<uint64_t>(st.st_blocks) * 512, c.write + (64u << 10));
    EXPECT_EQ(entries(), 1u);
    fs::remove(p);
  }
}

TEST_F(AtomicWrite, MissingFolderFailsAndLeavesNothing) {
  std::vector<uint8_t> a{1};
  EXPECT_FALSE(WriteFileAtomic((dir / "nope" / "x.bin").string(), a, Replace::Yes));
  EXPECT_EQ(entries(), 0u);
}

// ---- Destinations: links, files that are no regular file, protected sources ----

namespace {

// Every temporary file left anywhere under dir: "." + 12 letters or digits
// + ".tmp", and the unnamed files this process fills in a folder there.
std::vector<std::string> TempFilesUnder(const fs::path& dir) {
  std::vector<std::string> left = qmtest::UnnamedFilesOpenUnder(dir);
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (qmtest::IsWriterTempName(n)) left.push_back(e.path().string());
  }
  return left;
}

}  // namespace

// The file at the end of a chain of links is replaced, the links stay as
// they were, and the temporary file lies beside that file. A chain that
// ends where no file is, is not written through: nothing is made.
TEST_F(AtomicWrite, ALinkKeepsItsPlaceAndItsTargetTakesTheData) {
  fs::create_directories(dir / "sub");
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name in dir -> what it says
    std::string target;                                      // the file written, under dir
    bool targetThere;
  };
  const std::string abs = (dir / "sub" / "abs.bin").string();
  const Case cases[] = {
      {"relative", {{"l1", "sub/rel.bin"}}, "sub/rel.bin", true},
      {"absolute", {{"l2", abs}}, "sub/abs.bin", true},
      {"chain", {{"l3", "l3b"}, {"l3b", "sub/l3c"}, {"sub/l3c", "chain.bin"}}, "sub/chain.bin", true},
      {"dangling", {{"l4", "sub/new.bin"}}, "sub/new.bin", false},
      {"dangling chain", {{"l5", "sub/l5b"}, {"sub/l5b", "../made.bin"}}, "made.bin", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.targetThere) Put(dir / c.target, "old contents, longer than the new");
    for (const auto& [name, to] : c.links) ASSERT_EQ(::symlink(to.c_str(), (dir / name).c_str()), 0);
    const fs::path first = dir / c.links.front().first;
    if (!c.targetThere) {
      EXPECT_FALSE(WriteFileAtomic(first.string(), Bytes("new"), Replace::Yes));
      EXPECT_EQ(LastWriteError(), kWriteDanglingLink);
      EXPECT_FALSE(fs::exists(fs::symlink_status(dir / c.target)));
      EXPECT_EQ(TempFilesUnder(dir), std::vector<std::string>{});
      continue;
    }
    // Where the temporary file lies, seen just before it is put in place.
    struct Seen {
      fs::path dir;
      std::vector<std::string> temps;
    } seen{dir, {}};
    {
      CommitWait wait([](void* s) { static_cast<Seen*>(s)->temps = TempFilesUnder(static_cast<Seen*>(s)->dir); },
                      &seen);
      ASSERT_TRUE(WriteFileAtomic(first.string(), Bytes("new"), Replace::Yes));
    }
    EXPECT_EQ(LastWriteError(), 0);
    EXPECT_EQ(Slurp(dir / c.target), "new");
    for (const auto& [name, to] : c.links) {
      ASSERT_TRUE(fs::is_symlink(dir / name)) << name;
      EXPECT_EQ(fs::read_symlink(dir / name).string(), to);
    }
    ASSERT_EQ(seen.temps.size(), 1u);
    EXPECT_EQ(fs::path(seen.temps[0]).parent_path(), (dir / c.target).parent_path());
    EXPECT_EQ(TempFilesUnder(dir), std::vector<std::string>{});
  }
}

TEST_F(AtomicWrite, ALoopOfLinksIsRefused) {
  ASSERT_EQ(::symlink("b", (dir / "a").c_str()), 0);
  ASSERT_EQ(::symlink("a", (dir / "b").c_str()), 0);
  ASSERT_EQ(::symlink("self", (dir / "self").c_str()), 0);
  for (const char* name : {"a", "self"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(WriteFileAtomic((dir / name).string(), Bytes("x"), Replace::Yes));
    EXPECT_EQ(LastWriteError(), ELOOP);
  }
  EXPECT_EQ(fs::read_symlink(dir / "a").string(), "b");
  EXPECT_EQ(fs::read_symlink(dir / "b").string(), "a");
  EXPECT_EQ(entries(), 3u);
}

// What is no regular file is refused as it is, without being opened (a FIFO
// would block the open until something read it), and stays what it was.
TEST_F(AtomicWrite, WhatIsNoRegularFileIsRefusedAndStays) {
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  const std::string sockPath = (dir / "sock").string();
  ASSERT_LT(sockPath.size(), sizeof sa.sun_path);
  std::memcpy(sa.sun_path, sockPath.c_str(), sockPath.size() + 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  ASSERT_EQ(::symlink((dir / "fifo").c_str(), (dir / "to-fifo").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", (dir / "to-null").c_str()), 0);
  struct Case {
    std::string path;
    Replace mode;
    int err;
    mode_t type;  // what is at the end of path, before and after
  };
  const Case cases[] = {
      {(dir / "fifo").string(), Replace::Yes, kWriteNotRegularFile, S_IFIFO},
      {(dir / "to-fifo").string(), Replace::Yes, kWriteNotRegularFile, S_IFIFO},
      {(dir / "fifo").string(), Replace::No, EEXIST, S_IFIFO},
      {(dir / "sock").string(), Replace::Yes, kWriteNotRegularFile, S_IFSOCK},
      {(dir / "folder").string(), Replace::Yes, EISDIR, S_IFDIR},
      {(dir / "folder").string(), Replace::No, EEXIST, S_IFDIR},
      {"/dev/null", Replace::Yes, kWriteNotRegularFile, S_IFCHR},
      {(dir / "to-null").string(), Replace::Yes, kWriteNotRegularFile, S_IFCHR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.mode == Replace::Yes ? " (replace)" : " (new)"));
    const int status = InChild([&] {
      if (WriteFileAtomic(c.path, Bytes("data"), c.mode)) return 1;
      if (LastWriteError() != c.err) return 2;
      AtomicFileWriter w(c.path, c.mode);  // refused at the start, not at the commit
      if (w.ok() || LastWriteError() != c.err) return 3;
      return 0;
    });
    EXPECT_EQ(status, 0) << "1: written; 2, 3: another reason; negative: ended by that signal";
    struct stat st {};
    ASSERT_EQ(::stat(c.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.type);
  }
  ::close(sock);
  EXPECT_EQ(TempFilesUnder(dir), std::vector<std::string>{});
}

// A file read whole is a regular one: a FIFO is refused at once (its open
// would wait for a writer), a folder too.
TEST_F(AtomicWrite, AWholeReadRefusesWhatIsNoRegularFile) {
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  for (const fs::path& p : {dir / "fifo", dir / "folder"}) {
    SCOPED_TRACE(p.string());
    const int status = InChild([&] {
      std::vector<uint8_t> v;
      FileBytes b;
      return ReadFileBytes(p.string(), v) || ReadFileBytes(p.string(), b) ? 1 : 0;
    });
    EXPECT_EQ(status, 0) << "1: read; negative: ended by that signal (a hang ends by the alarm)";
  }
}

// A protected source is never replaced, by whatever name the write reaches
// it, also when it turns up at the destination only while the write runs.
TEST_F(AtomicWrite, AProtectedSourceIsNeverReplaced) {
  const fs::path src = dir / "src.jww";
  Put(src, "the drawing");
  fs::create_directory(dir / "sub");
  ASSERT_EQ(::symlink("../src.jww", (dir / "sub" / "link").c_str()), 0);
  ASSERT_EQ(::link(src.c_str(), (dir / "hard").c_str()), 0);
  const int status = InChild([&] {
    if (!ProtectFromWrites(src.string())) return 1;
    int step = 10;
    for (const fs::path& p : {src, dir / "sub" / ".." / "src.jww", dir / "sub" / "link", dir / "hard"}) {
      ++step;
      if (WriteFileAtomic(p.string(), Bytes("lost"), Replace::Yes) || LastWriteError() != kWriteProtectedFile)
        return step;
    }
    // Another file is written as ever.
    if (!WriteFileAtomic((dir / "other").string(), Bytes("fine"), Replace::Yes) || LastWriteError() != 0) return 2;
    // The source put at the destination while the write runs.
    AtomicFileWriter w((dir / "late").string(), Replace::Yes);
    if (!w.ok() || !w.write(reinterpret_cast<const uint8_t*>("lost"), 4)) return 3;
    if (::link(src.c_str(), (dir / "late").c_str()) != 0) return 4;
    if (w.commit() || LastWriteError() != kWriteProtectedFile) return 5;
    return 0;
  });
  EXPECT_EQ(status, 0) << "the step that failed";
  EXPECT_EQ(Slurp(src), "the drawing");
  EXPECT_EQ(Slurp(dir / "hard"), "the drawing");
  EXPECT_EQ(Slurp(dir / "late"), "the drawing");
  EXPECT_EQ(Slurp(dir / "other"), "fine");
  EXPECT_TRUE(fs::is_symlink(dir / "sub" / "link"));
  EXPECT_EQ(TempFilesUnder(dir), std::vector<std::string>{});
}

// Something put at a destination while it is written is refused at the
// commit when it is no regular file, and left as it is.
TEST_F(AtomicWrite, WhatTurnsUpMeanwhileIsLookedAtAgainAtTheCommit) {
  const std::string p = (dir / "x.bin").string();
  AtomicFileWriter w(p, Replace::Yes);
  ASSERT_TRUE(w.ok());
  ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
  EXPECT_FALSE(w.commit());
  EXPECT_EQ(LastWriteError(), kWriteNotRegularFile);
  struct stat st {};
  ASSERT_EQ(::lstat(p.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(entries(), 1u);
}

// Replace::No takes nothing that is there: a file, a link to one, a link to
// nothing (whose target stays unmade), nor one that appears meanwhile.
TEST_F(AtomicWrite, ANewFileReplacesNothing) {
  Put(dir / "taken", "mine");
  ASSERT_EQ(::symlink("taken", (dir / "to-taken").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir / "to-nothing").c_str()), 0);
  for (const char* name : {"taken", "to-taken", "to-nothing"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(WriteFileAtomic((dir / name).string(), Bytes("new"), Replace::No));
    EXPECT_EQ(LastWriteError(), EEXIST);
  }
  {
    AtomicFileWriter w((dir / "late").string(), Replace::No);
    ASSERT_TRUE(w.ok());
    Put(dir / "late", "there first");
    EXPECT_FALSE(w.commit());
    EXPECT_EQ(LastWriteError(), EEXIST);
  }
  EXPECT_EQ(Slurp(dir / "taken"), "mine");
  EXPECT_EQ(Slurp(dir / "late"), "there first");
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
  EXPECT_EQ(entries(), 4u);
}

TEST_F(AtomicWrite, EveryFailureSaysWhy) {
  EXPECT_FALSE(WriteFileAtomic((dir / "nope" / "x.bin").string(), Bytes("x"), Replace::Yes));
  EXPECT_EQ(LastWriteError(), ENOENT);
  EXPECT_FALSE(WriteFileAtomic("", Bytes("x"), Replace::Yes));
  EXPECT_EQ(LastWriteError(), ENOENT);
  // A write the file-size limit stops.
  const int status = InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit rl{16, 16};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    if (WriteFileAtomic((dir / "big").string(), std::vector<uint8_t>(4096, 1), Replace::Yes)) return 1;
    return LastWriteError() == EFBIG ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(entries(), 0u);
  ASSERT_TRUE(WriteFileAtomic((dir / "ok").string(), Bytes("x"), Replace::Yes));
  EXPECT_EQ(LastWriteError(), 0);  // a success clears the last reason

  struct Case {
    int err;
    std::string text;
  };
  const Case texts[] = {
      {kWriteNotRegularFile, "not a regular file"},
      {kWriteProtectedFile, "it is the file being read"},
      {EEXIST, std::strerror(EEXIST)},
      {ELOOP, std::strerror(ELOOP)},
      {ENOSPC, std::strerror(ENOSPC)},
  };
  for (const Case& c : texts) EXPECT_EQ(WriteErrorText(c.err), c.text) << c.err;
}

// Every write under way is named for a signal handler, as many as a process
// may have at once; one more waits until one of them ends.
TEST_F(AtomicWrite, EveryWriteUnderWayIsNamedForASignalHandler) {
  const int status = InChild([&] {
    UseUnnamedFiles(false);  // only a named file takes a slot
    std::vector<std::unique_ptr<AtomicFileWriter>> open;
    for (int i = 0; i < kMaxPendingWrites; ++i) {
      open.push_back(std::make_unique<AtomicFileWriter>((dir / ("w" + std::to_string(i))).string(), Replace::No));
      if (!open.back()->ok()) return 1;
    }
    std::atomic<bool> made{false};
    std::thread extra([&] {
      AtomicFileWriter w((dir / "extra").string(), Replace::No);
      made = w.ok();
      w.commit();
    });
    ::usleep(100000);  // time enough for the extra write to be made, were it not held
    if (made) return 2;
    open.back().reset();  // a slot comes free
    extra.join();
    if (!made) return 3;
    if (TempFilesUnder(dir).size() != static_cast<size_t>(kMaxPendingWrites - 1)) return 4;
    if (RemovePendingTempFiles() != kMaxPendingWrites - 1) return 5;
    return TempFilesUnder(dir).empty() ? 0 : 6;
  });
  EXPECT_EQ(status, 0) << "1: a write could not start; 2: one write too many was not held; 3: it never ran; "
                          "4-6: the handler missed some";
  EXPECT_EQ(TempFilesUnder(dir), std::vector<std::string>{});
  EXPECT_EQ(entries(), 1u);  // the extra one, put in place
}
