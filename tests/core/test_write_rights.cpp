// Who may read what the atomic writer writes: the temporary file while it
// is filled, the final mode of a new or replaced file, and a replaced
// file's access ACL, also where the ACL cannot be set on the new file.
#include <dlfcn.h>
#include <sched.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <functional>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "tests/WriteTestUtil.h"

namespace fs = std::filesystem;
using namespace qm;
using qmtest::Bytes;
using qmtest::InChild;
using qmtest::Put;
using qmtest::Slurp;

namespace {

bool gAclRefused = false;     // the file system under the test keeps no ACLs on new files
bool gAclUnreadable = false;  // reading an ACL fails

}  // namespace

extern "C" ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) noexcept {
  using Fn = ssize_t (*)(int, const char*, void*, size_t);
  static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "fgetxattr"));
  if (gAclUnreadable) {
    errno = EIO;
    return -1;
  }
  return real(fd, name, value, size);
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept {
  using Fn = int (*)(int, const char*, const void*, size_t, int);
  static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "fsetxattr"));
  if (gAclRefused) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return real(fd, name, value, size, flags);
}

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kStaff = 4242;
constexpr uid_t kStaffMember = 4243;

class WriteRights : public qmtest::FolderTest {
 protected:
  WriteRights() : FolderTest("qm-rights-") {}
};

// The writer's temporary files in dir, and the unnamed ones process pid
// fills there (as /proc/<pid>/fd/<n>).
std::vector<fs::path> TempFiles(const fs::path& dir, pid_t pid = 0) {
  std::vector<fs::path> r;
  if (pid > 0)
    for (const std::string& f : qmtest::UnnamedFilesOpenUnder(dir, pid, true)) r.push_back(f);
  for (const auto& e : fs::directory_iterator(dir))
    if (qmtest::IsWriterTempName(e.path().filename().string())) r.push_back(e.path());
  return r;
}

mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

bool Tell(int fd) {
  const char b = 1;
  return ::write(fd, &b, 1) == 1;
}
bool Hear(int fd) {
  char b = 0;
  return ::read(fd, &b, 1) == 1;
}

TEST_F(WriteRights, TheTemporaryFileIsPrivateUntilItsContentIsComplete) {
  struct Case {
    const char* what;
    std::optional<mode_t> there;  // the mode of a file at the destination
    mode_t umask = 022;
    std::optional<mode_t> newMode;  // of a NewFileMode around the write
    Replace replace = Replace::Yes;
    mode_t want;
  };
  const Case cases[] = {
      {"a new file", {}, 022, {}, Replace::Yes, 0644},
      {"a new file, umask 077", {}, 077, {}, Replace::Yes, 0600},
      {"a new file, never replacing", {}, 002, {}, Replace::No, 0664},
      {"a new file named 0600", {}, 022, 0600, Replace::No, 0600},
      {"a new file named 0640", {}, 022, 0640, Replace::No, 0640},
      {"a new file named 0666, umask 027", {}, 027, 0666, Replace::Yes, 0640},
      {"a 0640 file replaced, umask 077", 0640, 077, {}, Replace::Yes, 0640},
      {"a 0666 file replaced", 0666, 022, {}, Replace::Yes, 0666},
      {"a 0604 file replaced", 0604, 022, {}, Replace::Yes, 0604},
      {"a 0644 file replaced, a mode named for new files", 0644, 022, 0600, Replace::Yes, 0644},
  };
  int n = 0;
  for (const bool unnamed : {true, false})
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    const fs::path folder = dir / std::to_string(++n);
    fs::create_directory(folder);
    const fs::path dst = folder / "out.dxf";
    if (c.there) {
      Put(dst, "old");
      ASSERT_EQ(::chmod(dst.c_str(), *c.there), 0);
    }
    // The writer in a child, stopping at each step until the test has looked.
    int toTest[2], toChild[2];
    ASSERT_EQ(::pipe(toTest), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::alarm(60);
      ::umask(c.umask);
      UseUnnamedFiles(unnamed);
      std::optional<NewFileMode> named;
      if (c.newMode) named.emplace(*c.newMode);
      struct Steps {
        int tell, hear;
      } steps{toTest[1], toChild[0]};
      auto step = [](void* s) {
        auto* st = static_cast<Steps*>(s);
        if (!Tell(st->tell) || !Hear(st->hear)) ::_exit(60);
      };
      AtomicFileWriter w(dst.string(), c.replace);
      if (!w.ok()) ::_exit(61);
      step(&steps);  // made
      const std::string chunk(100000, 'x');
      for (int i = 0; i < 3; ++i) {
        if (!w.write(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size())) ::_exit(62);
        step(&steps);  // being filled
      }
      CommitWait wait(step, &steps);  // complete, just before the commit
      ::_exit(w.commit() ? 0 : 63);
    }
    ::close(toTest[1]);
    ::close(toChild[0]);
    int looks = 0;
    while (Hear(toTest[0])) {
      const std::vector<fs::path> tmp = TempFiles(folder, pid);
      ASSERT_EQ(tmp.size(), 1u);
      const mode_t m = ModeOf(tmp[0]);
      EXPECT_EQ(m & 077, 0u) << "look " << looks << ": mode " << std::oct << m;
      ++looks;
      ASSERT_TRUE(Tell(toChild[1]));
    }
    ::close(toTest[0]);
    ::close(toChild[1]);
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_EQ(looks, 5);
    EXPECT_EQ(ModeOf(dst), c.want) << std::oct << ModeOf(dst);
    EXPECT_EQ(fs::file_size(dst), 300000u);
    EXPECT_TRUE(TempFiles(folder).empty());
  }
}

// An access ACL in its stored form: a 4-byte header (version 2), then
// {tag, permissions, id} entries in the order the kernel keeps them.
struct AclEntry {
  uint16_t tag;
  uint16_t perm;
  uint32_t id = 0xFFFFFFFFu;
};
constexpr uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;

std::vector<uint8_t> AclBytes(const std::vector<AclEntry>& entries) {
  std::vector<uint8_t> b = {2, 0, 0, 0};
  for (const AclEntry& e : entries) {
    const uint8_t raw[8] = {uint8_t(e.tag), uint8_t(e.tag >> 8), uint8_t(e.perm), uint8_t(e.perm >> 8),
                            uint8_t(e.id), uint8_t(e.id >> 8), uint8_t(e.id >> 16), uint8_t(e.id >> 24)};
    b.insert(b.end(), raw, raw + 8);
  }
  return b;
}

// The ACL of path as stored; empty when it has none.
std::vector<uint8_t> AclOf(const fs::path& p, const char* name = "system.posix_acl_access") {
  uint8_t buf[1024];
  const ssize_t n = ::getxattr(p.c_str(), name, buf, sizeof buf);
  return n > 0 ? std::vector<uint8_t>(buf, buf + n) : std::vector<uint8_t>();
}

// Whether a process of that user and group may open p for reading.
bool CanRead(const fs::path& p, uid_t uid, gid_t gid) {
  return InChild([&] {
           if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) return 50;
           const int fd = ::open(p.c_str(), O_RDONLY);
           if (fd < 0) return errno == EACCES ? 1 : 51;
           ::close(fd);
           return 0;
         }) == 0;
}

TEST_F(WriteRights, AReplacedFileKeepsItsAclAndNoOneGainsWhereItCannotBeSet) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another group and to try other users";
  const std::vector<uint8_t> nobodyMayRead = AclBytes({{kUserObj, 6}, {kUser, 4, kNobody}, {kGroupObj, 0},
                                                       {kMask, 4}, {kOther, 0}});
  const std::vector<uint8_t> groupReadsNobodyWrites = AclBytes({{kUserObj, 6}, {kUser, 6, kNobody},
                                                                {kGroupObj, 4}, {kMask, 6}, {kOther, 0}});
  {
    const fs::path probe = dir / "probe";
    Put(probe, "x");
    if (::setxattr(probe.c_str(), "system.posix_acl_access", nobodyMayRead.data(), nobodyMayRead.size(), 0) != 0)
      GTEST_SKIP() << "the test folder's file system keeps no ACLs: " << std::strerror(errno);
  }
  struct Case {
    const char* what;
    std::vector<uint8_t> acl;  // of the file replaced; empty: none
    mode_t mode;               // its mode, as the ACL shows it
    bool refused;              // setting an ACL on the new file fails
    bool folderDefault;        // the folder gives new files an ACL letting nobody in
    mode_t want;
    bool wantAcl, nobodyReads, staffReads;
    std::string lost = {};  // the entries said to be lost
  };
  const Case cases[] = {
      {"0600 and u:nobody:r", nobodyMayRead, 0640, false, false, 0640, true, true, false},
      {"0600 and u:nobody:r, no ACL on the new file", nobodyMayRead, 0640, true, false, 0600, false, false, false,
       "user:nobody:r--"},
      {"g::r and u:nobody:rw", groupReadsNobodyWrites, 0660, false, false, 0660, true, true, true},
      {"g::r and u:nobody:rw, no ACL on the new file", groupReadsNobodyWrites, 0660, true, false, 0640, false,
       false, true, "user:nobody:rw-"},
      {"no ACL, in a folder whose default ACL lets nobody in", {}, 0600, false, true, 0600, false, false, false},
  };
  int n = 0;
  for (const bool unnamed : {true, false})
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    const fs::path folder = dir / std::to_string(++n);
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0755);
    if (c.folderDefault) {
      const std::vector<uint8_t> def = AclBytes({{kUserObj, 7}, {kUser, 6, kNobody}, {kGroupObj, 5}, {kMask, 7},
                                                 {kOther, 5}});
      ASSERT_EQ(::setxattr(folder.c_str(), "system.posix_acl_default", def.data(), def.size(), 0), 0);
    }
    const fs::path dst = folder / "plan.dxf";
    {
      const int fd = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, "old", 3), 3);
      ::close(fd);
    }
    ASSERT_EQ(::removexattr(dst.c_str(), "system.posix_acl_access") == 0 || errno == ENODATA, true);
    ASSERT_EQ(::chown(dst.c_str(), 0, kStaff), 0);
    ASSERT_EQ(::chmod(dst.c_str(), 0600), 0);
    if (!c.acl.empty()) {
      ASSERT_EQ(::setxattr(dst.c_str(), "system.posix_acl_access", c.acl.data(), c.acl.size(), 0), 0);
    }
    ASSERT_EQ(ModeOf(dst), c.mode);

    gAclRefused = c.refused;
    ::testing::internal::CaptureStderr();
    const bool ok = WriteFileAtomic(dst.string(), Bytes("new"), Replace::Yes);
    const std::string said = ::testing::internal::GetCapturedStderr();
    gAclRefused = false;
    EXPECT_EQ(said, c.lost.empty() ? std::string()
                                   : std::string(program_invocation_short_name) + ": " + dst.string() +
                                         ": these entries of its access list were not kept (" +
                                         std::strerror(EOPNOTSUPP) + "): " + c.lost + "\n");
    ASSERT_TRUE(ok) << WriteErrorText(LastWriteError());
    EXPECT_EQ(Slurp(dst), "new");
    EXPECT_EQ(ModeOf(dst), c.want) << std::oct << ModeOf(dst);
    struct stat st {};
    ASSERT_EQ(::stat(dst.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kStaff);
    EXPECT_EQ(AclOf(dst), c.wantAcl ? c.acl : std::vector<uint8_t>());
    EXPECT_EQ(CanRead(dst, kNobody, kNobody), c.nobodyReads);
    EXPECT_EQ(CanRead(dst, kStaffMember, kStaff), c.staffReads);
    EXPECT_TRUE(TempFiles(folder).empty());
  }
}

// A folder that refuses the file is named as the cause; a file that
// refuses is not.
TEST_F(WriteRights, AFolderThatRefusesIsNamed) {
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  const fs::path open = dir / "open";
  fs::create_directory(open);
  ::chmod(open.c_str(), 0777);
  Put(open / "ro.dxf", "old");
  ::chmod((open / "ro.dxf").c_str(), 0444);
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  const int status = InChild([&] {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      return 50;
    if (WriteFileAtomic((locked / "out.dxf").string(), Bytes("x"), Replace::Yes)) return 1;
    if (LastWriteError() != EACCES || LastWriteFolder() != locked.string()) return 2;
    if (WriteFailureText(EACCES) != "the folder " + locked.string() + ": " + std::strerror(EACCES)) return 3;
    if (WriteFileAtomic((dir / "missing" / "out.dxf").string(), Bytes("x"), Replace::No)) return 4;
    if (LastWriteError() != ENOENT || LastWriteFolder() != (dir / "missing").string()) return 5;
    // The file itself refuses: no folder is named.
    if (WriteFileAtomic((open / "ro.dxf").string(), Bytes("x"), Replace::Yes)) return 6;
    if (LastWriteError() != EACCES || !LastWriteFolder().empty()) return 7;
    if (WriteFailureText(EACCES) != std::strerror(EACCES)) return 8;
    // Another errno than the last failure's is only put in words.
    if (WriteFailureText(ENOSPC) != std::strerror(ENOSPC)) return 9;
    return 0;
  });
  ::chmod(locked.c_str(), 0755);
  EXPECT_EQ(status, 0);
}

// Whether the test folder keeps ACLs: false, and why, when it does not.
bool KeepsAcls(const fs::path& dir, std::string& why) {
  const fs::path probe = dir / "acl-probe";
  Put(probe, "x");
  const std::vector<uint8_t> acl = AclBytes({{kUserObj, 6}, {kUser, 4, kNobody}, {kGroupObj, 0}, {kMask, 4},
                                             {kOther, 0}});
  const bool ok = ::setxattr(probe.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
  if (!ok) why = std::string("the test folder's file system keeps no ACLs: ") + std::strerror(errno);
  fs::remove(probe);
  return ok;
}

// A new file gets what the kernel gives a file made by open(O_CREAT) with
// the same mode in that folder: the default ACL masked by the mode (the
// umask then plays no part), or the umask where the folder has none.
TEST_F(WriteRights, ANewFileGetsWhatTheFolderGivesAFileMadeThere) {
  std::string why;
  if (!KeepsAcls(dir, why)) GTEST_SKIP() << why;
  struct Case {
    const char* what;
    std::vector<uint8_t> folderDefault;  // empty: none
    std::optional<mode_t> newMode;       // of a NewFileMode; none: 0666
  };
  const std::vector<uint8_t> othersNone = AclBytes({{kUserObj, 7}, {kGroupObj, 5}, {kOther, 0}});
  const std::vector<uint8_t> nobodyWrites = AclBytes({{kUserObj, 7}, {kUser, 6, kNobody}, {kGroupObj, 4},
                                                      {kMask, 7}, {kOther, 0}});
  const std::vector<uint8_t> openToAll = AclBytes({{kUserObj, 7}, {kUser, 7, kNobody}, {kGroupObj, 7},
                                                   {kMask, 5}, {kOther, 7}});
  const Case cases[] = {
      {"no default ACL", {}, {}},
      {"no default ACL, 0640", {}, 0640},
      {"others given nothing", othersNone, {}},
      {"others given nothing, 0755", othersNone, 0755},
      {"nobody may write, others nothing", nobodyWrites, {}},
      {"nobody may write, 0640", nobodyWrites, 0640},
      {"all given all, the mask r-x", openToAll, {}},
      {"all given all, 0600", openToAll, 0600},
  };
  int n = 0;
  for (const bool unnamed : {true, false})
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    const fs::path folder = dir / std::to_string(++n);
    fs::create_directory(folder);
    if (!c.folderDefault.empty()) {
      ASSERT_EQ(::setxattr(folder.c_str(), "system.posix_acl_default", c.folderDefault.data(),
                           c.folderDefault.size(), 0),
                0);
    }
    const fs::path made = folder / "made", written = folder / "written.dxf";
    const int status = InChild([&] {
      ::umask(022);
      const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL, c.newMode.value_or(0666));
      if (fd < 0) return 50;
      ::close(fd);
      std::optional<NewFileMode> named;
      if (c.newMode) named.emplace(*c.newMode);
      return WriteFileAtomic(written.string(), Bytes("new"), n % 2 ? Replace::Yes : Replace::No) ? 0 : 51;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Slurp(written), "new");
    EXPECT_EQ(ModeOf(written), ModeOf(made)) << std::oct << ModeOf(written) << " for " << ModeOf(made);
    EXPECT_EQ(AclOf(written), AclOf(made));
    if (c.folderDefault == othersNone) {
      EXPECT_EQ(ModeOf(written) & 07, 0u);
    }
    EXPECT_TRUE(TempFiles(folder).empty());
  }
}

// A replaced file whose ACL cannot be read is not replaced: its entries
// would be lost without a word.
TEST_F(WriteRights, AFileWhoseAclCannotBeReadIsNotReplaced) {
  const fs::path dst = dir / "plan.dxf";
  Put(dst, "old");
  gAclUnreadable = true;
  const bool ok = WriteFileAtomic(dst.string(), Bytes("new"), Replace::Yes);
  const int err = LastWriteError();
  gAclUnreadable = false;
  EXPECT_FALSE(ok);
  EXPECT_EQ(err, EIO);
  EXPECT_EQ(Slurp(dst), "old");
  EXPECT_TRUE(TempFiles(dir).empty());
  // A new file loses nothing; not knowing what the folder gives, it stays private.
  gAclUnreadable = true;
  ::testing::internal::CaptureStderr();
  const bool madeNew = WriteFileAtomic((dir / "new.dxf").string(), Bytes("new"), Replace::No);
  const std::string said = ::testing::internal::GetCapturedStderr();
  gAclUnreadable = false;
  EXPECT_TRUE(madeNew);
  EXPECT_EQ(ModeOf(dir / "new.dxf") & 077, 0u);
  EXPECT_NE(said.find("the folder's default access list could not be read (" + std::string(std::strerror(EIO)) +
                      "): the file is left private"),
            std::string::npos)
      << said;
}

// Where the folder's default ACL cannot be read (it may be written and
// searched, not read), a new file stays private, and that is said.
TEST_F(WriteRights, ANewFileStaysPrivateWhereTheFolderCannotBeRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder another user may write but not read";
  const fs::path box = dir / "box";
  fs::create_directory(box);
  ASSERT_EQ(::chown(box.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(box.c_str(), 0333), 0);
  ::chmod(dir.c_str(), 0755);
  const fs::path said = dir / "said";
  const int status = InChild([&] {
    const int err = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (err < 0 || ::dup2(err, 2) < 0) return 50;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return 51;
    ::umask(022);
    return WriteFileAtomic((box / "out.dxf").string(), Bytes("new"), Replace::No) ? 0 : 52;
  });
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ModeOf(box / "out.dxf") & 077, 0u);
  EXPECT_NE(Slurp(said).find("the file is left private"), std::string::npos) << Slurp(said);
}

// The status of a child that writes where there is no /proc: 77 when it
// may not make a mount namespace of its own or take /proc out of it.
int WithoutProc(const std::function<int()>& body) {
  return InChild([&] {
    if (::unshare(CLONE_NEWNS) != 0) return 77;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    if (::umount2("/proc", MNT_DETACH) != 0 && ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0) return 77;
    if (::access("/proc/self/status", F_OK) == 0) return 78;
    return body();
  });
}

// With /proc gone (a chroot, a small container) a replaced file keeps its
// ACL, through links too, and its group gains nothing.
TEST_F(WriteRights, AReplacedFileKeepsItsAclWithoutProc) {
  std::string why;
  if (!KeepsAcls(dir, why)) GTEST_SKIP() << why;
  const std::vector<uint8_t> acl = AclBytes({{kUserObj, 6}, {kUser, 4, kNobody}, {kGroupObj, 0}, {kMask, 4},
                                             {kOther, 0}});
  struct Case {
    const char* what;
    const char* write;  // the name written, in dir
  };
  fs::create_directories(dir / "sub");
  fs::create_symlink("plan.dxf", dir / "link.dxf");
  fs::create_symlink(dir / "plan.dxf", dir / "absolute.dxf");
  fs::create_symlink("../link.dxf", dir / "sub" / "chain.dxf");
  fs::create_symlink("sub/chain.dxf", dir / "chain.dxf");
  const Case cases[] = {
      {"the file itself", "plan.dxf"},
      {"a link beside it", "link.dxf"},
      {"a link by its absolute name", "absolute.dxf"},
      {"links to links in other folders", "chain.dxf"},
  };
  const fs::path plan = dir / "plan.dxf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(plan);
    Put(plan, "old");
    ASSERT_EQ(::chmod(plan.c_str(), 0600), 0);
    ASSERT_EQ(::setxattr(plan.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
    const mode_t mode = ModeOf(plan);
    const fs::path write = dir / c.write;
    int status = WithoutProc([&] {
      if (!WriteFileAtomic(write.string(), Bytes("new"), Replace::Yes)) {
        std::fprintf(stderr, "%s\n", WriteErrorText(LastWriteError()).c_str());
        return 1;
      }
      return 0;
    });
    if (status == 77) GTEST_SKIP() << "may not make a mount namespace without /proc";
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Slurp(plan), "new");
    EXPECT_EQ(AclOf(plan), acl);
    EXPECT_EQ(ModeOf(plan), mode) << std::oct << ModeOf(plan);
    EXPECT_TRUE(fs::is_symlink(dir / "link.dxf"));
    EXPECT_TRUE(TempFiles(dir).empty());
  }
  // A link to no file is still refused, with its reason.
  fs::create_symlink("gone.dxf", dir / "dangling.dxf");
  const int status = WithoutProc([&] {
    if (WriteFileAtomic((dir / "dangling.dxf").string(), Bytes("new"), Replace::Yes)) return 1;
    return LastWriteError() == kWriteDanglingLink ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(dir / "gone.dxf"));
}

// In a folder deeper than PATH_MAX a file is written through a link, and
// the link stays.
TEST_F(WriteRights, AFileIsWrittenThroughALinkInAFolderDeeperThanPathMax) {
  const fs::path top = dir / "deep";
  fs::create_directory(top);
  const int status = InChild([&] {
    const std::string part(250, 'd');
    int depth = 0;
    if (::chdir(top.c_str()) != 0) return 50;
    for (; depth * (part.size() + 1) < PATH_MAX + 200; ++depth)
      if (::mkdir(part.c_str(), 0700) != 0 || ::chdir(part.c_str()) != 0) return 51;
    Put("plan.dxf", "old");
    if (::mkdir("sub", 0700) != 0 || ::symlink("../plan.dxf", "sub/link.dxf") != 0 ||
        ::symlink("sub/link.dxf", "link.dxf") != 0)
      return 52;
    int r = 0;
    if (!WriteFileAtomic("link.dxf", Bytes("new"), Replace::Yes)) r = 10 + (LastWriteError() & 0xff) % 100;
    else if (Slurp("plan.dxf") != "new") r = 2;
    struct stat st {};
    if (r == 0 && (::lstat("link.dxf", &st) != 0 || !S_ISLNK(st.st_mode))) r = 3;
    ::unlink("sub/link.dxf");
    ::unlink("link.dxf");
    ::rmdir("sub");
    ::unlink("plan.dxf");
    for (; depth > 0; --depth)
      if (::chdir("..") != 0 || ::rmdir(part.c_str()) != 0) return 53;
    return r;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
