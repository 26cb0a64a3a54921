// The atomic writer: where a write goes, and how its file is put in place.
#include "core/FileIO.h"
#include "core/WriteInternal.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

namespace qm {

namespace {

thread_local int tLastWriteError = 0;
thread_local std::string tLastWriteFolder;  // the folder that refused the last failed write
thread_local int tNewFileMode = -1;         // of NewFileMode; -1: 0666

std::atomic<MadeFileHook> gMadeHook{nullptr};
std::atomic<bool> gUseUnnamed{true};

void NoteMade(bool claim, const std::string& path, const struct stat& st) {
  if (MadeFileHook hook = gMadeHook.load()) hook(claim, path, st.st_dev, st.st_ino);
}

std::string ProcFdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::mutex gProtectedMutex;
std::vector<std::pair<dev_t, ino_t>> gProtected;

bool IsProtected(const struct stat& st) {
  const std::lock_guard<std::mutex> lock(gProtectedMutex);
  return std::find(gProtected.begin(), gProtected.end(), std::make_pair(st.st_dev, st.st_ino)) != gProtected.end();
}

// 0 when what lies at path may be replaced by a new regular file, else why not.
int CheckReplaceable(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return kWriteNotRegularFile;
  if (IsProtected(st)) return kWriteProtectedFile;
  return 0;
}

bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// path split at its last '/': folder ("" for none, "/" for the root) and name.
void SplitName(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : path.substr(0, slash);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

int OpenFolder(const std::string& folder) {
  return ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Where a write goes: the folder that holds (or is to hold) the file, held
// open, and the file's name in it.
struct Destination {
  int dir = -1;
  std::string folder, name;  // folder as a message names it ("" the current one)
  struct stat found {};      // what lies there (st_nlink 0 when nothing does)
  bool folderCause = false;  // the folder could not be opened
};

// folder joined with a folder named relative to it, as messages name it.
std::string JoinFolder(const std::string& folder, const std::string& sub) {
  if (sub[0] == '/' || folder.empty()) return sub;
  return folder == "/" ? "/" + sub : folder + "/" + sub;
}

// The folder and name of the file st that path leads to, reached as the
// kernel reached it: the folder part opened by the kernel, then a link at
// the end read and followed one step at a time, with no path longer than
// the link itself and no /proc; ESTALE when a name on the way no longer
// leads to that file. The kernel has already followed these links, so its
// rules on links were applied.
int FolderOfOpenFile(const std::string& path, const struct stat& st, Destination& d) {
  SplitName(path, d.folder, d.name);
  int dir = OpenFolder(d.folder);
  if (dir < 0) return errno;
  for (int links = 0;; ++links) {
    struct stat at {};
    int err = 0;
    if (::fstatat(dir, d.name.c_str(), &at, AT_SYMLINK_NOFOLLOW) != 0) {
      err = errno == ENOENT ? ESTALE : errno;
    } else if (!S_ISLNK(at.st_mode)) {
      if (SameInode(at, st)) {
        d.dir = dir;
        return 0;
      }
      err = ESTALE;
    } else if (links == 40) {
      err = ELOOP;  // as many as the kernel follows
    }
    char to[PATH_MAX];
    ssize_t n = 0;
    if (err == 0) {
      n = ::readlinkat(dir, d.name.c_str(), to, sizeof to);
      if (n < 0) err = errno == ENOENT || errno == EINVAL ? ESTALE : errno;
      else if (static_cast<size_t>(n) >= sizeof to) err = ENAMETOOLONG;
    }
    std::string folder, name;
    if (err == 0) {
      SplitName(std::string(to, static_cast<size_t>(n)), folder, name);
      if (name.empty()) err = ESTALE;  // "x/" leads to no regular file
    }
    if (err == 0 && !folder.empty()) {
      const int next = folder[0] == '/' ? OpenFolder(folder)
                                         : ::openat(dir, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (next < 0) err = errno == ENOENT ? ESTALE : errno;
      else {
        ::close(dir);
        dir = next;
        d.folder = JoinFolder(d.folder, folder);
      }
    }
    if (err != 0) {
      ::close(dir);
      return err;
    }
    d.name = std::move(name);
  }
}

// Finds where a write to path goes. The kernel follows the links, as for
// any open, so its rules on links (fs.protected_symlinks) and the folders'
// rights decide; a link that leads nowhere is not written through. Nothing
// is opened for reading or writing, so a FIFO or device is never blocked on.
int Resolve(const std::string& path, Replace mode, Destination& d) {
  struct stat st {};
  if (mode == Replace::Yes) {
    // A file moved or removed between the two looks is looked for again.
    for (int attempt = 0; attempt < 3; ++attempt) {
      const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
      if (fd < 0) break;
      int err = ::fstat(fd, &st) == 0 ? CheckReplaceable(st) : errno;
      if (err == 0) err = FolderOfOpenFile(path, st, d);
      ::close(fd);
      if (err == 0) d.found = st;
      if (err != ESTALE) return err;
      if (d.dir >= 0) ::close(d.dir);
      d.dir = -1;
      errno = ESTALE;
    }
    if (errno != ENOENT) return errno;  // EACCES for a link the kernel will not follow, ELOOP, ...
    if (::lstat(path.c_str(), &st) == 0) return S_ISLNK(st.st_mode) ? kWriteDanglingLink : ENOENT;
  } else if (::lstat(path.c_str(), &st) == 0) {
    return EEXIST;  // anything at the name is taken, a link too
  }
  if (errno != ENOENT) return errno;
  // A new name, made in the folder that path names.
  SplitName(path, d.folder, d.name);
  if (d.name.empty() || d.name == "." || d.name == "..") return EISDIR;
  d.dir = OpenFolder(d.folder);
  if (d.dir < 0) {
    d.folderCause = true;
    return errno;
  }
  return 0;
}

// 0 when the process may write the file name in dir, else why not: a
// rename would replace a read-only file, or another user's, without a word.
int CheckWritable(int dir, const std::string& name) {
  return ::faccessat(dir, name.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// An unnamed file in the folder dir, mode 0600, that LinkUnnamed can name
// once complete: whatever ends the process, it leaves nothing. -1 where
// the file system makes none (FAT, many network mounts) or /proc cannot
// name it.
int MakeUnnamed(int dir) {
  if (!gUseUnnamed.load()) return -1;
  const int fd = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat made {}, named {};
  if (::fstat(fd, &made) != 0 || ::stat(ProcFdPath(fd).c_str(), &named) != 0 || !SameInode(made, named)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Puts tmp in place as name in dir, where nothing may be: 0 or why not
// (EEXIST when something is). Nothing there is ever replaced, also where
// the file system has no hard links.
int CommitNew(int dir, const std::string& tmp, const std::string& name, const std::string& shown) {
  if (::linkat(dir, tmp.c_str(), dir, name.c_str(), 0) == 0) {
    ::unlinkat(dir, tmp.c_str(), 0);
    return 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  // No hard links here (FAT, exFAT, many network and FUSE mounts).
  if (::renameat2(dir, tmp.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // Nor a rename that refuses to replace: the name is claimed by making it,
  // which only one can, and the file then takes the claim's place. Held
  // back meanwhile, no ending signal leaves the empty claim there.
  const HoldEndingSignals hold;
  const int claim = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (claim < 0) return errno;
  struct stat claimed {};
  const int statErr = ::fstat(claim, &claimed) == 0 ? 0 : errno;
  if (statErr == 0) NoteMade(true, shown, claimed);
  ::close(claim);
  if (statErr == 0 && ::renameat(dir, tmp.c_str(), dir, name.c_str()) == 0) return 0;
  const int err = statErr != 0 ? statErr : errno;
  struct stat now {};
  if (::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && (statErr != 0 || SameInode(now, claimed)))
    ::unlinkat(dir, name.c_str(), 0);
  return err;
}

}  // namespace

int LinkUnnamed(int fd, int dir, const char* name) {
  if (::linkat(AT_FDCWD, ProcFdPath(fd).c_str(), dir, name, AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return errno;
  // /proc gone meanwhile: where the process may, the descriptor itself.
  return ::linkat(fd, "", dir, name, AT_EMPTY_PATH) == 0 ? 0 : errno;
}

void SetMadeFileHook(MadeFileHook hook) { gMadeHook.store(hook); }

void UseUnnamedFiles(bool use) { gUseUnnamed.store(use); }

int LastWriteError() { return tLastWriteError; }

std::string LastWriteFolder() { return tLastWriteFolder; }

std::string WriteFailureText(int err) {
  if (err != 0 && err == tLastWriteError && !tLastWriteFolder.empty())
    return "the folder " + tLastWriteFolder + ": " + WriteErrorText(err);
  return WriteErrorText(err);
}

std::string WriteErrorText(int err) {
  switch (err) {
    case 0: return "no error";
    case kWriteNotRegularFile: return "not a regular file";
    case kWriteProtectedFile: return "it is the file being read";
    case kWriteDanglingLink: return "not writing through a link that leads to no file";
    default: break;
  }
  char buf[256];
  // The GNU form: the text is either in buf or a fixed string.
  return ::strerror_r(err, buf, sizeof buf);
}

bool ProtectFromWrites(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const std::lock_guard<std::mutex> lock(gProtectedMutex);
  gProtected.emplace_back(st.st_dev, st.st_ino);
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && SameInode(sa, sb);
}

bool AtomicFileWriter::fail(int err) {
  tLastWriteError = err;
  tLastWriteFolder.clear();
  ok_ = false;
  return false;
}

namespace {

// Answers by which the folder, not the file, refuses a file to be made or named in it.
bool FolderRefusal(int err) { return err == EACCES || err == EPERM || err == EROFS || err == ENOENT || err == ENOTDIR; }

// The folder as a message names it.
std::string FolderShown(const std::string& folder) {
  if (!folder.empty()) return folder;
  char cwd[PATH_MAX];
  return ::getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string(".");
}

}  // namespace

bool AtomicFileWriter::failInFolder(int err) {
  fail(err);
  if (FolderRefusal(err)) tLastWriteFolder = FolderShown(folder_);
  return false;
}

NewFileMode::NewFileMode(mode_t mode) : prev_(tNewFileMode) { tNewFileMode = static_cast<int>(mode & 0777); }

NewFileMode::~NewFileMode() { tNewFileMode = prev_; }

AtomicFileWriter::AtomicFileWriter(const std::string& path, Replace mode)
    : mode_(mode), newMode_(tNewFileMode >= 0 ? static_cast<mode_t>(tNewFileMode) : 0666) {
  tLastWriteError = 0;
  tLastWriteFolder.clear();
  if (path.empty()) {
    fail(ENOENT);
    return;
  }
  Destination d;
  const int err = Resolve(path, mode, d);
  dir_ = d.dir;
  folder_ = std::move(d.folder);
  name_ = std::move(d.name);
  if (err != 0) {
    if (d.folderCause) failInFolder(err);
    else fail(err);
    return;
  }
  if (d.found.st_nlink != 0) {
    if (const int werr = CheckWritable(dir_, name_)) {
      fail(werr);
      return;
    }
  }
  fd_ = MakeUnnamed(dir_);
  unnamed_ = fd_ >= 0;
  if (!unnamed_) {
    pending_ = std::make_unique<PendingSlot>();
    fd_ = pending_->Make(dir_, tmp_);
    if (fd_ < 0) {
      failInFolder(errno);
      pending_.reset();
      return;
    }
    struct stat made {};
    if (::fstat(fd_, &made) == 0) NoteMade(false, pathOf(tmp_), made);
  }
  // The owner and group before anything is written; the rights only once
  // the content is complete.
  // A file replaced meanwhile is kept at the commit.
  if (d.found.st_nlink != 0) {
    if (const int kerr = keep(fd_, d.found); kerr != 0 && kerr != ESTALE) fail(kerr);
  }
}

int AtomicFileWriter::keep(int fd, const struct stat& of) {
  // Without its ACL the file is not replaced: its named entries would be
  // lost without a word.
  std::vector<uint8_t> acl;
  if (const int err = ReadAcl(dir_, name_, of, acl)) return err;
  keptMode_ = KeepOwner(fd, of);
  keptOf_ = of;
  keptAcl_ = std::move(acl);
  keptFrom_ = {of.st_dev, of.st_ino};
  return 0;
}

AtomicFileWriter::~AtomicFileWriter() {
  abandon();
  letGo();
}

void AtomicFileWriter::abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  if (!unnamed_) ::unlinkat(dir_, tmp_.c_str(), 0);
  letGo();
}

std::string AtomicFileWriter::pathOf(const std::string& name) const {
  return folder_.empty() ? name : folder_ == "/" ? "/" + name : folder_ + "/" + name;
}

void AtomicFileWriter::letGo() {
  // A folder whose temporary file a signal handler has taken stays open for it.
  const bool handlers = pending_ != nullptr && !pending_->Leave();
  pending_.reset();
  if (dir_ >= 0 && !handlers) ::close(dir_);
  dir_ = -1;
}

bool AtomicFileWriter::write(const uint8_t* p, size_t n) {
  size_t done = 0;
  while (ok() && done < n) {
    ssize_t w = ::write(fd_, p + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) fail(errno);
    else if (w == 0) fail(ENOSPC);
    else done += static_cast<size_t>(w);
  }
  written_ += done;
  return ok();
}

void AtomicFileWriter::expect(uint64_t bytes) {
  if (!ok() || reserved_ || bytes == 0 || bytes > static_cast<uint64_t>(INT64_MAX)) return;
  // Beyond the end, without moving it: a short copy stays as long as written.
  reserved_ = ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) == 0;
}

namespace {
thread_local void (*tCommitWait)(void*) = nullptr;
thread_local void* tCommitContext = nullptr;
}  // namespace

CommitWait::CommitWait(void (*wait)(void*), void* context) : prevWait_(tCommitWait), prevContext_(tCommitContext) {
  tCommitWait = wait;
  tCommitContext = context;
}

CommitWait::~CommitWait() {
  tCommitWait = prevWait_;
  tCommitContext = prevContext_;
}

bool AtomicFileWriter::commit() {
  if (!ok()) {
    abandon();
    letGo();
    return false;
  }
  if (tCommitWait != nullptr) tCommitWait(tCommitContext);
  int fd = fd_;
  fd_ = -1;
  int err = 0;
  // Room taken beyond what was written goes back.
  if (reserved_ && ::ftruncate(fd, static_cast<off_t>(written_)) != 0) err = errno;
  if (mode_ == Replace::Yes && err == 0) {
    // What lies there now is looked at again: it may have changed since the start.
    // A file swapped in between the look and the ACL's read is looked at again.
    for (int attempt = 0; attempt < 3; ++attempt) {
      struct stat st {};
      if (::fstatat(dir_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        err = S_ISLNK(st.st_mode) ? kWriteNotRegularFile : CheckReplaceable(st);
        if (err == 0) err = CheckWritable(dir_, name_);
        if (err == 0 && std::make_pair(uint64_t(st.st_dev), uint64_t(st.st_ino)) != keptFrom_) err = keep(fd, st);
      } else if (errno != ENOENT) {
        err = errno;
      }
      if (err != ESTALE) break;
    }
  }
  if (err == 0) applyRights(fd);
  struct stat made {};
  if (err == 0 && ::fstat(fd, &made) != 0) err = errno;
  bool named = false;  // the failure, if any, is the naming's
  bool linked = false;  // an unnamed file has a name now: tmp_ or name_
  if (err == 0 && unnamed_) {
    // Named only now, complete and with its final rights. With
    // Replace::No the link itself refuses a name that is taken.
    named = true;
    if (mode_ == Replace::No) {
      err = LinkUnnamed(fd, dir_, name_.c_str());
    } else {
      pending_ = std::make_unique<PendingSlot>();
      // Its inode is known already: told before it has the name, so that
      // no end of the process leaves a name nobody heard of.
      struct Told {
        const AtomicFileWriter* writer;
        const struct stat* made;
      } told{this, &made};
      err = pending_->Link(
          dir_, fd, tmp_,
          [](const char* name, void* c) {
            const Told& t = *static_cast<const Told*>(c);
            NoteMade(false, t.writer->pathOf(name), *t.made);
          },
          &told);
    }
    linked = err == 0;
    if (err == EPERM || err == EOPNOTSUPP || err == ENOSYS) {
      // Unnamed files but no links to them: the content goes into a named one.
      pending_.reset();
      err = nameByCopy(fd, made);
      unnamed_ = err != 0;
    }
  }
  if (fd >= 0 && ::close(fd) != 0 && err == 0) err = errno;
  if (err != 0 && linked && mode_ == Replace::No) {
    // Closed with an error after all: what was put in place is not the file.
    struct stat now {};
    if (::fstatat(dir_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameInode(now, made))
      ::unlinkat(dir_, name_.c_str(), 0);
  }
  if (err == 0 && mode_ == Replace::Yes) {
    named = true;
    if (::renameat(dir_, tmp_.c_str(), dir_, name_.c_str()) != 0) err = errno;
  } else if (err == 0 && !unnamed_) {
    named = true;
    err = CommitNew(dir_, tmp_, name_, pathOf(name_));
  }
  if (err == 0) committed_ = {made.st_dev, made.st_ino};
  if (err != 0) {
    if (!tmp_.empty()) ::unlinkat(dir_, tmp_.c_str(), 0);
    // A folder that no longer lets names be put in it is the cause, not the file.
    if (named && (err == EACCES || err == EROFS)) failInFolder(err);
    else fail(err);
  }
  letGo();
  return err == 0;
}

void AtomicFileWriter::applyRights(int fd) {
  const std::string shown = pathOf(name_);
  if (keptFrom_ != std::pair<uint64_t, uint64_t>{0, 0}) ApplyKeptRights(fd, keptMode_, keptAcl_, shown);
  else ApplyNewRights(fd, RightsOfNewFile(dir_, newMode_), shown);
}

// The complete unnamed file fd copied into a named temporary file (tmp_),
// given the same owner and rights; fd is then that one, made what it is.
int AtomicFileWriter::nameByCopy(int& fd, struct stat& made) {
  pending_ = std::make_unique<PendingSlot>();
  const int to = pending_->Make(dir_, tmp_);
  if (to < 0) {
    const int err = errno;
    pending_.reset();
    return err;
  }
  if (::fstat(to, &made) == 0) NoteMade(false, pathOf(tmp_), made);
  int err = 0;
  off_t at = 0;
  for (;;) {
    const ssize_t n = ::copy_file_range(fd, &at, to, nullptr, 1 << 30, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
  }
  if (err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP) {
    // No copy in the kernel here: through a buffer.
    err = ::ftruncate(to, 0) == 0 && ::lseek(to, 0, SEEK_SET) == 0 ? 0 : errno;
    char buf[65536];
    for (off_t from = 0; err == 0;) {
      const ssize_t n = ::pread(fd, buf, sizeof buf, from);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) err = errno;
      if (n <= 0) break;
      for (ssize_t done = 0; err == 0 && done < n;) {
        const ssize_t w = ::write(to, buf + done, static_cast<size_t>(n - done));
        if (w < 0 && errno != EINTR) err = errno;
        if (w > 0) done += w;
      }
      from += n;
    }
  }
  ::close(fd);
  fd = to;
  if (err == 0) {
    if (keptFrom_ != std::pair<uint64_t, uint64_t>{0, 0}) KeepOwner(fd, keptOf_);
    applyRights(fd);
    if (::fstat(fd, &made) != 0) err = errno;
  }
  return err;
}

bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> data, Replace mode) {
  AtomicFileWriter f(path, mode);
  f.write(data.data(), data.size());
  return f.commit();
}

}  // namespace qm
