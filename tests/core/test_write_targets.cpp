// The atomic writer against the destinations users meet: files with their
// own mode, owner and group, files the user may not write, long names, and
// file systems without hard links (FAT, exFAT, many network mounts), whose
// answers this program gives in place of the system's.
#include <dlfcn.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdio.h>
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
  None,        // link() refused with EPERM, as on FAT
  NoneAtAll,   // and renameat2(RENAME_NOREPLACE) refused with EINVAL too
};
Links gLinks = Links::Kept;
int gRefused = 0;  // how often the calls above were refused

}  // namespace

extern "C" int link(const char* from, const char* to) noexcept {
  using Fn = int (*)(const char*, const char*);
  static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "link"));
  if (gLinks != Links::Kept) {
    ++gRefused;
    errno = EPERM;
    return -1;
  }
  return real(from, to);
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

}  // namespace
