// The atomic writer against the destinations users meet: files with their
// own mode, owner and group, files the user may not write, long names, and
// file systems without hard links (FAT, exFAT, many network mounts), whose
// answers this program gives in place of the system's, links the kernel
// will not follow, and folders changed while a write is under way.
#include <dlfcn.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "core/FileIO.h"
#include "tests/WriteTestUtil.h"

namespace fs = std::filesystem;
using namespace qm;
using qmtest::Bytes;
using qmtest::InChild;
using qmtest::Put;
using qmtest::Slurp;

namespace {

// What the file system under the test answers.
enum class Links {
  Kept,        // as the system's own
  None,        // linkat() refused with EPERM, as on FAT
  NoneAtAll,   // and renameat2(RENAME_NOREPLACE) refused with EINVAL too
};
Links gLinks = Links::Kept;
int gRefused = 0;  // how often the calls above were refused

}  // namespace

extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept {
  using Fn = int (*)(int, const char*, int, const char*, int);
  static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "linkat"));
  if (gLinks != Links::Kept) {
    ++gRefused;
    errno = EPERM;
    return -1;
  }
  return real(fromDir, from, toDir, to, flags);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) noexcept {
  using Fn = int (*)(int, const char*, int, const char*, unsigned);
  static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "renameat2"));
  if (gLinks == Links::NoneAtAll && (flags & RENAME_NOREPLACE) != 0) {
    ++gRefused;
    errno = EINVAL;
    return -1;
  }
  return real(fromDir, from, toDir, to, flags);
}

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kOtherGroup = 4242;
constexpr uid_t kOtherUser = 4243;

std::vector<std::string> TempFilesIn(const fs::path& dir) {
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (qmtest::IsWriterTempName(n)) left.push_back(n);
  }
  return left;
}

// Gives up root for good, as an ordinary user runs the program.
bool BecomeNobody() {
  if (::geteuid() != 0) return true;  // ordinary already
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

class WriteTargets : public qmtest::FolderTest {
 protected:
  WriteTargets() : FolderTest("qm-targets-") {}
};

std::string Japanese83() {
  std::string s;
  for (int i = 0; i < 83; ++i) s += "図";  // 3 bytes each
  return s + ".jww";
}

TEST_F(WriteTargets, EveryDestinationKeepsWhatItShould) {
  enum When { Missing, Before, Meanwhile };  // when a file is at the destination
  struct Case {
    const char* what;
    std::string name;
    When there = Missing;
    mode_t mode = 0644;       // of the file there
    int owner = -1, group = -1;  // of the file there: -1 the test's own
    Replace replace = Replace::Yes;
    Links links = Links::Kept;
    bool asUser = false;      // written by an ordinary user
    mode_t umask = 022;
    int err = 0;              // 0: written
    mode_t wantMode = 0644;   // of the file written
    int wantOwner = -1, wantGroup = -1;
  };
  const bool root = ::geteuid() == 0;
  const int me = static_cast<int>(::geteuid()), myGroup = static_cast<int>(::getegid());
  const Case cases[] = {
      {.what = "an existing 0600 file", .name = "a.dxf", .there = Before, .mode = 0600, .wantMode = 0600},
      {.what = "an existing 0755 file under umask 077", .name = "a.dxf", .there = Before, .mode = 0755,
       .umask = 077, .wantMode = 0755},
      {.what = "a group-owned file", .name = "a.dxf", .there = Before, .mode = 0640,
       .group = root ? static_cast<int>(kOtherGroup) : myGroup, .wantMode = 0640,
       .wantGroup = root ? static_cast<int>(kOtherGroup) : myGroup},
      {.what = "another user's file, replaced by root", .name = "a.dxf", .there = Before, .mode = 0664,
       .owner = static_cast<int>(kOtherUser), .group = static_cast<int>(kOtherGroup), .wantMode = 0664,
       .wantOwner = static_cast<int>(kOtherUser), .wantGroup = static_cast<int>(kOtherGroup)},
      {.what = "another user's file writable by all, replaced by an ordinary user", .name = "a.dxf",
       .there = Before, .mode = 0666, .owner = root ? static_cast<int>(kOtherUser) : me, .asUser = true,
       .wantMode = 0666, .wantOwner = root ? static_cast<int>(kNobody) : me},
      {.what = "a 0444 file, by an ordinary user", .name = "a.dxf", .there = Before, .mode = 0444,
       .owner = root ? static_cast<int>(kNobody) : -1, .asUser = true, .err = EACCES},
      {.what = "a root-owned file, by an ordinary user", .name = "a.dxf", .there = Before, .mode = 0644,
       .owner = 0, .asUser = true, .err = EACCES},
      {.what = "a 0444 file that appears meanwhile, by an ordinary user", .name = "a.dxf", .there = Meanwhile,
       .mode = 0444, .owner = root ? static_cast<int>(kNobody) : -1, .asUser = true, .err = EACCES},
      {.what = "a missing file under umask 027", .name = "a.dxf", .umask = 027, .wantMode = 0640},
      {.what = "a 255-byte name", .name = std::string(251, 'n') + ".dxf"},
      {.what = "83 Japanese characters with .jww", .name = Japanese83()},
      {.what = "a 255-byte name, new", .name = std::string(251, 'n') + ".dxf", .replace = Replace::No},
      {.what = "a new file, link() refused", .name = "a.jww", .replace = Replace::No, .links = Links::None},
      {.what = "a new file, link() and RENAME_NOREPLACE refused", .name = "a.jww", .replace = Replace::No,
       .links = Links::NoneAtAll},
      {.what = "an existing file, new", .name = "a.jww", .there = Before, .replace = Replace::No, .err = EEXIST},
      {.what = "an existing file, new, link() refused", .name = "a.jww", .there = Before, .replace = Replace::No,
       .links = Links::None, .err = EEXIST},
      {.what = "an existing file, new, both refused", .name = "a.jww", .there = Before, .replace = Replace::No,
       .links = Links::NoneAtAll, .err = EEXIST},
      {.what = "a file that appears meanwhile, new", .name = "a.jww", .there = Meanwhile, .replace = Replace::No,
       .err = EEXIST},
      {.what = "a file that appears meanwhile, new, link() refused", .name = "a.jww", .there = Meanwhile,
       .replace = Replace::No, .links = Links::None, .err = EEXIST},
      {.what = "a file that appears meanwhile, new, both refused", .name = "a.jww", .there = Meanwhile,
       .replace = Replace::No, .links = Links::NoneAtAll, .err = EEXIST},
      {.what = "a 0600 file, link() refused", .name = "a.jww", .there = Before, .mode = 0600,
       .links = Links::NoneAtAll, .wantMode = 0600},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool setsOwners = (c.owner >= 0 && c.owner != me) || (c.group >= 0 && c.group != myGroup);
    if ((setsOwners || c.wantOwner >= 0) && !root && c.owner != me) {
      std::cout << "skipped (needs root to give files away): " << c.what << "\n";
      continue;
    }
    const fs::path folder = dir / std::to_string(++n);
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0777);  // an ordinary user may make files here too
    const fs::path dst = folder / c.name;
    auto putThere = [&] {
      Put(dst, "there first");
      ::chmod(dst.c_str(), c.mode);
      if (c.owner >= 0 || c.group >= 0) {
        if (::chown(dst.c_str(), static_cast<uid_t>(c.owner), static_cast<gid_t>(c.group)) != 0) return false;
        ::chmod(dst.c_str(), c.mode);
      }
      return true;
    };
    if (c.there == Before) {
      ASSERT_TRUE(putThere());
    }
    struct stat before {};
    ::stat(dst.c_str(), &before);
    int meanwhile[2];
    ASSERT_EQ(::pipe(meanwhile), 0);
    // The file that appears meanwhile is put there by the test (with its own
    // rights), while the child waits between start and commit.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::alarm(60);
      ::close(meanwhile[0]);
      ::umask(c.umask);
      if (c.asUser && !BecomeNobody()) ::_exit(50);
      gLinks = c.links;
      AtomicFileWriter w(dst.string(), c.replace);
      if (w.ok() && !w.write(reinterpret_cast<const uint8_t*>("new"), 3)) ::_exit(51);
      if (c.there == Meanwhile) {
        char b = 1;
        if (::write(meanwhile[1], &b, 1) != 1) ::_exit(52);
        ::raise(SIGSTOP);
      }
      const bool ok = w.commit();
      if (ok != (c.err == 0)) ::_exit(53);
      if (!ok && LastWriteError() != c.err) ::_exit(54);
      if (!ok && WriteErrorText(LastWriteError()) != std::strerror(c.err)) ::_exit(55);
      // A new file where links are refused: the refused call was made.
      if (ok && c.replace == Replace::No && c.links != Links::Kept && gRefused == 0) ::_exit(56);
      ::_exit(0);
    }
    ::close(meanwhile[1]);
    int st = 0;
    if (c.there == Meanwhile) {
      char b = 0;
      ASSERT_EQ(::read(meanwhile[0], &b, 1), 1);
      ASSERT_EQ(::waitpid(pid, &st, WUNTRACED), pid);
      ASSERT_TRUE(WIFSTOPPED(st));
      ASSERT_TRUE(putThere());
      ::stat(dst.c_str(), &before);
      ::kill(pid, SIGCONT);
    }
    ::close(meanwhile[0]);
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
    EXPECT_EQ(WEXITSTATUS(st), 0) << "50: could not become an ordinary user; 51: a write failed; 53: "
                                     "written or refused against the case; 54, 55: another reason; 56: "
                                     "the call to refuse was never made";
    struct stat after {};
    if (c.err == 0) {
      EXPECT_EQ(Slurp(dst), "new");
      ASSERT_EQ(::stat(dst.c_str(), &after), 0);
      EXPECT_EQ(after.st_mode & 07777, c.wantMode);
      if (c.wantOwner >= 0) {
        EXPECT_EQ(static_cast<int>(after.st_uid), c.wantOwner);
      }
      if (c.wantGroup >= 0) {
        EXPECT_EQ(static_cast<int>(after.st_gid), c.wantGroup);
      }
    } else if (c.there != Missing) {
      EXPECT_EQ(Slurp(dst), "there first");
      ASSERT_EQ(::stat(dst.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_uid, before.st_uid);
    }
    EXPECT_EQ(TempFilesIn(folder), std::vector<std::string>{});
  }
}

// A set-id bit whose owner the new file could not keep is not handed to
// the writer's own file.
TEST_F(WriteTargets, ASetIdBitGoesWithTheOwnerOnly) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's file";
  const fs::path folder = dir / "f";
  fs::create_directory(folder);
  ::chmod(folder.c_str(), 0777);
  const fs::path dst = folder / "tool";
  Put(dst, "old");
  ASSERT_EQ(::chown(dst.c_str(), kOtherUser, kOtherGroup), 0);
  ASSERT_EQ(::chmod(dst.c_str(), 06777), 0);
  const int status = InChild([&] {
    if (!BecomeNobody()) return 50;
    return WriteFileAtomic(dst.string(), Bytes("new"), Replace::Yes) ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  struct stat st {};
  ASSERT_EQ(::stat(dst.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0777u);
  // Root keeps the owner, so the bits stay.
  ASSERT_EQ(::chown(dst.c_str(), kOtherUser, kOtherGroup), 0);
  ASSERT_EQ(::chmod(dst.c_str(), 06755), 0);
  ASSERT_TRUE(WriteFileAtomic(dst.string(), Bytes("newer"), Replace::Yes));
  ASSERT_EQ(::stat(dst.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOtherUser);
  EXPECT_EQ(st.st_mode & 07777, 06755u);
}

// fs.protected_symlinks set to 1 while one lives, the old value back after.
class ProtectedSymlinks {
 public:
  ProtectedSymlinks() {
    old_ = Slurp(kPath);
    if (old_.empty()) return;
    on_ = old_[0] == '1' || Write("1");
  }
  ~ProtectedSymlinks() {
    if (!old_.empty() && old_[0] != '1') Write(old_);
  }
  bool on() const { return on_; }

 private:
  static bool Write(const std::string& v) {
    std::ofstream f(kPath);
    f << v;
    f.flush();
    return f.good() && Slurp(kPath).substr(0, 1) == v.substr(0, 1);
  }
  static constexpr const char* kPath = "/proc/sys/fs/protected_symlinks";
  std::string old_;
  bool on_ = false;
};

std::vector<std::string> TempFilesUnder(const fs::path& dir) {
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (qmtest::IsWriterTempName(e.path().filename().string())) left.push_back(e.path().string());
  return left;
}

// Where a write lands when links, users and folders stand in its way: the
// kernel decides which links are followed, a folder changed under the write
// keeps the file it was given, and of writers racing for a new name on a
// disk with neither hard links nor a rename that refuses to replace, one
// wins. Nothing is ever left but what was asked for.
TEST_F(WriteTargets, AWriteGoesOnlyWhereTheKernelLetsItAndLeavesNothingBehind) {
  const bool root = ::geteuid() == 0;
  const ProtectedSymlinks guard;
  enum Meddle { Nothing, SwapForLink, MountReadOnlyOver };
  struct Case {
    const char* what;
    std::string write;            // under the case's folder
    Meddle meddle = Nothing;      // done just before the commit
    Replace replace = Replace::Yes;
    Links links = Links::Kept;
    int racers = 1;
    bool othersLinks = false;     // the links in "sticky" are nobody's, and the kernel guards them
    int err = 0;                  // 0: written
    std::string written = {};     // under the case's folder: where "new" must be
  };
  const Case cases[] = {
      {.what = "another user's link to a private file", .write = "sticky/out.dxf", .othersLinks = true,
       .err = EACCES},
      {.what = "another user's link to a name not there", .write = "sticky/made.dxf", .othersLinks = true,
       .err = EACCES},
      {.what = "one's own link to a name not there", .write = "sticky/made.dxf", .err = kWriteDanglingLink},
      {.what = "one's own link to one's own file", .write = "sticky/out.dxf", .written = "private/secret"},
      {.what = "the folder swapped for a link mid-write", .write = "f/a.dxf", .meddle = SwapForLink,
       .written = "f.moved/a.dxf"},
      {.what = "a read-only mount put over the folder mid-write", .write = "f/a.dxf", .meddle = MountReadOnlyOver,
       .written = "f/a.dxf"},
      {.what = "8 writers of one new name, no hard links nor a rename that refuses", .write = "f/a.jww",
       .replace = Replace::No, .links = Links::NoneAtAll, .racers = 8, .written = "f/a.jww"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.othersLinks && !(root && guard.on())) {
      std::cout << "skipped (needs root and fs.protected_symlinks at 1): " << c.what << "\n";
      continue;
    }
    const fs::path folder = dir / ("links" + std::to_string(++n));
    fs::create_directories(folder / "sticky");
    fs::create_directories(folder / "private");
    fs::create_directories(folder / "f");
    fs::create_directories(folder / "elsewhere");
    ASSERT_EQ(::chmod((folder / "sticky").c_str(), 01777), 0);
    ASSERT_EQ(::chmod((folder / "private").c_str(), 0700), 0);
    Put(folder / "private/secret", "secret");
    ASSERT_EQ(::chmod((folder / "private/secret").c_str(), 0600), 0);
    Put(folder / "f/a.dxf", "old");
    ASSERT_EQ(::symlink((folder / "private/secret").c_str(), (folder / "sticky/out.dxf").c_str()), 0);
    ASSERT_EQ(::symlink((folder / "private/new.dxf").c_str(), (folder / "sticky/made.dxf").c_str()), 0);
    if (c.othersLinks) {
      for (const char* l : {"sticky/out.dxf", "sticky/made.dxf"})
        ASSERT_EQ(::lchown((folder / l).c_str(), kNobody, kNobody), 0);
    }
    const fs::path dst = folder / c.write;
    struct Meddling {
      Meddle how;
      fs::path folder;
      int go;  // read end: the racers start their commits together when it closes
      bool done = true;
    };
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::vector<pid_t> pids;
    for (int r = 0; r < c.racers; ++r) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ::alarm(60);
        ::close(go[1]);
        ::close(ready[0]);
        // A mount made in a namespace of its own goes when the child does.
        if (c.meddle == MountReadOnlyOver &&
            (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0))
          ::_exit(40);
        gLinks = c.links;
        Meddling m{c.meddle, folder, go[0]};
        const CommitWait wait(
            [](void* p) {
              Meddling& m = *static_cast<Meddling*>(p);
              char b = 0;
              if (::read(m.go, &b, 1) != 0) m.done = false;
              const fs::path f = m.folder / "f";
              if (m.how == SwapForLink) {
                m.done = ::rename(f.c_str(), (m.folder / "f.moved").c_str()) == 0 &&
                         ::symlink((m.folder / "elsewhere").c_str(), f.c_str()) == 0;
              } else if (m.how == MountReadOnlyOver) {
                const fs::path over = m.folder / "elsewhere";
                m.done = ::mount(over.c_str(), f.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                         ::mount(nullptr, f.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
              }
            },
            &m);
        AtomicFileWriter w(dst.string(), c.replace);
        const std::string data = "new" + std::to_string(r);
        if (w.ok() && !w.write(Bytes(data).data(), data.size())) ::_exit(41);
        char b = 1;
        if (::write(ready[1], &b, 1) != 1) ::_exit(42);
        const bool ok = w.commit();
        if (!m.done) ::_exit(43);
        if (c.racers > 1) {
          if (ok) ::_exit(0);
          ::_exit(LastWriteError() == EEXIST && WriteErrorText(LastWriteError()) == "File exists" ? 1 : 44);
        }
        if (ok != (c.err == 0)) ::_exit(45);
        ::_exit(ok || LastWriteError() == c.err ? 0 : 44);
      }
      pids.push_back(pid);
    }
    ::close(go[0]);
    ::close(ready[1]);
    // Every racer has made its temporary file before any commits.
    for (int r = 0; r < c.racers; ++r) {
      char b = 0;
      ASSERT_EQ(::read(ready[0], &b, 1), 1);
    }
    ::close(go[1]);
    ::close(ready[0]);
    int won = 0, mounts = 0;
    for (const pid_t pid : pids) {
      int st = 0;
      ASSERT_EQ(::waitpid(pid, &st, 0), pid);
      ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
      const int code = WEXITSTATUS(st);
      if (code == 40 || (c.meddle == MountReadOnlyOver && code == 43)) {
        ++mounts;
        continue;
      }
      EXPECT_TRUE(code == 0 || (c.racers > 1 && code == 1))
          << code << " (41, 42: the write failed; 43: the folder could not be changed; 44: another reason; 45: "
                     "written or refused against the case)";
      won += code == 0;
    }
    if (mounts > 0) {
      std::cout << "skipped (mounts are not permitted here): " << c.what << "\n";
    } else {
      EXPECT_EQ(won, 1);
      if (!c.written.empty()) {
        EXPECT_EQ(Slurp(folder / c.written).substr(0, 3), "new");
      }
    }
    EXPECT_EQ(TempFilesUnder(folder), std::vector<std::string>{});
    // Nothing the write was not asked for, and the links as they were.
    if (c.written != "private/secret") {
      EXPECT_EQ(Slurp(folder / "private/secret"), "secret");
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "private/new.dxf")));
    EXPECT_TRUE(fs::is_empty(folder / "elsewhere"));
    EXPECT_TRUE(fs::is_symlink(folder / "sticky/out.dxf"));
    EXPECT_TRUE(fs::is_symlink(folder / "sticky/made.dxf"));
    if (c.meddle == SwapForLink) {
      EXPECT_TRUE(fs::is_symlink(folder / "f"));
    }
    if (c.written.empty() && c.meddle == Nothing) {
      EXPECT_EQ(Slurp(folder / "f/a.dxf"), "old");
    }
  }
}

}  // namespace
