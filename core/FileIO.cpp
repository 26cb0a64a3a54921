#include "core/FileIO.h"

#include "core/ByteIO.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <limits.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <semaphore>
#include <utility>

namespace qm {

std::string ToNative(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string FromNative(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  const size_t n = s.size();
  auto cont = [&](size_t k) { return k < n && (static_cast<uint8_t>(s[k]) & 0xC0) == 0x80; };
  while (i < n) {
    uint8_t b = static_cast<uint8_t>(s[i]);
    uint32_t c = 0xFFFD;
    size_t len = 1;
    if (b < 0x80) {
      c = b;
    } else if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
      c = ((b & 0x1F) << 6) | (s[i + 1] & 0x3F);
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
      c = ((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      len = 3;
      if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    } else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      c = ((b & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
      len = 4;
      if (c < 0x10000 || c > 0x10FFFF) c = 0xFFFD;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += len;
  }
  return out;
}

namespace {

// Opens a regular file of at most maxSize bytes and reads all of it into the
// storage that alloc(size) gives; false when any step fails or the file
// ends early.
template <class Alloc>
bool ReadWhole(const std::string& path, uint64_t maxSize, Alloc&& alloc) {
  // Without waiting: a FIFO's open would block until something writes to it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > maxSize) {
    ::close(fd);
    return false;
  }
  const size_t size = static_cast<size_t>(st.st_size);
  uint8_t* p = alloc(size);
  size_t got = 0;
  while (got < size) {
    ssize_t r = ::read(fd, p + got, size - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(fd);
  return got == size;
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, uint64_t maxSize) {
  out.clear();
  const bool ok = ReadWhole(path, maxSize, [&](size_t size) {
    ReserveLarge(out, size);
    out.resize(size);
    return out.data();
  });
  if (!ok) out.clear();
  return ok;
}

bool ReadFileBytes(const std::string& path, FileBytes& out, uint64_t maxSize) {
  out.data.reset();
  out.size = 0;
  const bool ok = ReadWhole(path, maxSize, [&](size_t size) {
    out.data = std::make_unique_for_overwrite<uint8_t[]>(size == 0 ? 1 : size);
    AdviseLargeBuffer(out.data.get(), size);
    out.size = size;
    return out.data.get();
  });
  if (!ok) {
    out.data.reset();
    out.size = 0;
  }
  return ok;
}

namespace {

struct SignalList {
  int sig[64];
  size_t n = 0;
};

SignalList MakeEndingSignals() {
  SignalList l;
  for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
                SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS})
    l.sig[l.n++] = s;
  // The C library keeps the lowest few for itself; SIGRTMIN says where ours begin.
  for (int s = SIGRTMIN; s <= SIGRTMAX && l.n < std::size(l.sig); ++s) l.sig[l.n++] = s;
  return l;
}

}  // namespace

std::span<const int> EndingSignals() {
  static const SignalList list = MakeEndingSignals();
  return {list.sig, list.n};
}

bool IsFaultSignal(int sig) {
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP || sig == SIGSYS;
}

HoldEndingSignals::HoldEndingSignals() {
  sigset_t set;
  ::sigemptyset(&set);
  for (int s : EndingSignals()) ::sigaddset(&set, s);
  ::pthread_sigmask(SIG_BLOCK, &set, &old_);
}

HoldEndingSignals::~HoldEndingSignals() {
  const int err = errno;
  ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  errno = err;
}

// The temporary files of the writes under way, one slot each: 0 free, 1 a
// file being made under it, 2 names a pending file, 3 the name is a signal
// handler's. A name is written only while its slot is 0 or 1, which the
// handler never reads, so it never sees one half written.
struct PendingName {
  std::atomic<int> state{0};
  char name[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);
static PendingName gPending[kMaxPendingWrites];
// Free slots: a write past the last one waits for one to come free.
static std::counting_semaphore<kMaxPendingWrites> gFreeSlots(kMaxPendingWrites);

namespace {

constexpr char kTempLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kTempRandom = 12;

// Into out: folder, then "." + 12 random letters and digits + ".tmp".
void TempName(char* out, const std::string& folder) {
  uint8_t rnd[kTempRandom];
  if (::getrandom(rnd, sizeof rnd, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof rnd)) {
    // No entropy yet (early boot): the clock and a counter still differ per try.
    static std::atomic<uint64_t> counter{0};
    timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t x = (static_cast<uint64_t>(ts.tv_nsec) ^ (static_cast<uint64_t>(::getpid()) << 32)) +
                 counter.fetch_add(0x9E3779B97F4A7C15ull);
    for (uint8_t& r : rnd) {
      x ^= x >> 29;
      x *= 0xBF58476D1CE4E5B9ull;
      r = static_cast<uint8_t>(x >> 56);
    }
  }
  std::memcpy(out, folder.data(), folder.size());
  char* p = out + folder.size();
  *p++ = '.';
  for (uint8_t r : rnd) *p++ = kTempLetters[r % (sizeof kTempLetters - 1)];
  std::memcpy(p, ".tmp", 5);
}

}  // namespace

// Holds a slot while one write runs. The file is made under the slot, so
// that a handler on another thread never misses a file that already exists.
class PendingSlot {
 public:
  // Makes a new file of a random name in folder (which ends in '/' or is
  // empty), mode 0600 (nothing for group and others until its content is
  // complete); name then holds the name made.
  // -1 and errno when it cannot be made.
  int Make(const std::string& folder, std::string& name) {
    if (folder.size() + kTempRandom + 6 > PATH_MAX) {
      errno = ENAMETOOLONG;
      return -1;
    }
    gFreeSlots.acquire();
    // Held back on this thread while the file is made: its handler would
    // wait for the file being made.
    const HoldEndingSignals hold;
    for (PendingName& p : gPending) {
      int free = 0;
      if (p.state.compare_exchange_strong(free, 1)) {
        slot_ = &p;
        break;
      }
    }
    if (slot_ == nullptr) {  // a handler has taken slots: the process is ending
      gFreeSlots.release();
      errno = EINTR;
      return -1;
    }
    int fd = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
      TempName(slot_->name, folder);
      fd = ::open(slot_->name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd >= 0 || errno != EEXIST) break;
    }
    if (fd < 0) {
      const int err = errno;
      slot_->state.store(0);
      slot_ = nullptr;
      gFreeSlots.release();
      errno = err;
      return -1;
    }
    name.assign(slot_->name);
    slot_->state.store(2);
    return fd;
  }
  ~PendingSlot() {
    // A name a handler took stays its own, and so does its slot.
    int named = 2;
    if (slot_ != nullptr && slot_->state.compare_exchange_strong(named, 0)) gFreeSlots.release();
  }

 private:
  PendingName* slot_ = nullptr;
};

int RemovePendingTempFiles() {
  int removed = 0;
  // A file being made is waited for, briefly: the handler may run on
  // another thread than the one that makes it.
  int waits = 1000;
  for (PendingName& p : gPending) {
    while (p.state.load() == 1 && waits-- > 0) ::poll(nullptr, 0, 1);
    int state = 2;
    if ((p.state.compare_exchange_strong(state, 3) || state == 3) && ::unlink(p.name) == 0) ++removed;
  }
  return removed;
}

MappedFile::~MappedFile() { close(); }

void MappedFile::close() {
  if (map_ != nullptr) ::munmap(map_, size_);
  map_ = nullptr;
  data_ = nullptr;
  size_ = 0;
  released_ = 0;
}

void MappedFile::release(size_t upTo) {
  if (map_ == nullptr) return;
  static const size_t kPage = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const size_t end = std::min(upTo, size_) / kPage * kPage;
  if (end <= released_) return;
  ::madvise(static_cast<uint8_t*>(map_) + released_, end - released_, MADV_DONTNEED);
  released_ = end;
}

void MappedFile::readAgain(size_t from) {
  static const size_t kPage = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  released_ = std::min(released_, from / kPage * kPage);
}

bool MappedFile::open(const std::string& path, uint64_t maxSize) {
  close();
  // Without waiting: a FIFO's open would block until something writes to it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > maxSize) {
    ::close(fd);
    return false;
  }
  const size_t size = static_cast<size_t>(st.st_size);
  if (size == 0) {
    ::close(fd);
    static const uint8_t kNone = 0;
    data_ = &kNone;
    return true;
  }
  // The pages are mapped in one go: a fault per page would cost more than
  // the reading.
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED) return false;
  ::madvise(p, size, MADV_SEQUENTIAL);
  map_ = p;
  data_ = static_cast<const uint8_t*>(p);
  size_ = size;
  return true;
}

namespace {

thread_local int tLastWriteError = 0;
thread_local std::string tLastWriteFolder;  // the folder that refused the last failed write
thread_local int tNewFileMode = -1;         // of NewFileMode; -1: 0666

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

// The file a write to path puts in place: path with every link at its end
// followed to where the chain ends (a name not there yet is made). Nothing
// is opened, so a FIFO or device is never blocked on. 0 or why not.
// found is what lies there (st_nlink 0 when nothing does).
int ResolveDestination(const std::string& path, Replace mode, std::string& target, struct stat& found) {
  constexpr int kMaxLinks = 40;  // as many as the kernel follows
  std::string p = path;
  found = {};
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      break;  // made by the write; a missing folder shows when it is made
    }
    // With Replace::No anything at the name is taken, a link too.
    if (mode == Replace::No) return EEXIST;
    if (!S_ISLNK(st.st_mode)) {
      if (const int err = CheckReplaceable(st)) return err;
      found = st;
      break;
    }
    if (links == kMaxLinks) return ELOOP;
    char to[PATH_MAX];
    const ssize_t n = ::readlink(p.c_str(), to, sizeof to);
    if (n < 0) return errno;
    if (static_cast<size_t>(n) >= sizeof to) return ENAMETOOLONG;
    // A relative link leads on from the folder that holds it.
    const size_t slash = p.rfind('/');
    p = to[0] == '/' ? std::string(to, static_cast<size_t>(n))
                     : p.substr(0, slash == std::string::npos ? 0 : slash + 1) + std::string(to, static_cast<size_t>(n));
  }
  target = std::move(p);
  return 0;
}

// 0 when the process may write the file at path, else why not: a rename
// would replace a read-only file, or another user's, without a word.
int CheckWritable(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

constexpr char kAclAttr[] = "system.posix_acl_access";

// The process's umask, read without changing it: setting it to read it
// would change it for every thread meanwhile.
mode_t CurrentUmask() {
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  char buf[4096];
  size_t got = 0;
  if (fd >= 0) {
    for (;;) {
      const ssize_t r = ::read(fd, buf + got, sizeof buf - 1 - got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    ::close(fd);
  }
  buf[got] = 0;
  if (const char* at = std::strstr(buf, "\nUmask:")) {
    char* end = nullptr;
    const long m = std::strtol(at + 8, &end, 8);
    if (end != at + 8 && m >= 0 && m <= 0777) return static_cast<mode_t>(m);
  }
  return 077;  // unknown: no one but the owner gains the file
}

// The access ACL of the file at path as it stands; empty when it has none
// (or its file system keeps none).
std::vector<uint8_t> ReadAcl(const std::string& path) {
  std::vector<uint8_t> acl;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t n = ::lgetxattr(path.c_str(), kAclAttr, nullptr, 0);
    if (n <= 0) return {};
    acl.resize(static_cast<size_t>(n));
    const ssize_t got = ::lgetxattr(path.c_str(), kAclAttr, acl.data(), acl.size());
    if (got >= 0) {
      acl.resize(static_cast<size_t>(got));
      return acl;
    }
    if (errno != ERANGE) return {};  // ERANGE: it grew meanwhile
  }
  return {};
}

// The permissions of the owning group's entry of an ACL (4-byte header,
// then 8-byte entries: tag, permissions, id, little-endian); 0 when it
// has none.
mode_t AclGroupObj(const std::vector<uint8_t>& acl) {
  constexpr uint16_t kGroupObj = 0x04;
  for (size_t at = 4; at + 8 <= acl.size(); at += 8) {
    const uint16_t tag = static_cast<uint16_t>(acl[at] | (acl[at + 1] << 8));
    if (tag == kGroupObj) return static_cast<mode_t>(acl[at + 2] & 7);
  }
  return 0;
}

// The new file takes the owner and group of the one it replaces; an owner
// or group the process may not give stays its own. Gives the mode the new
// file gets at its commit: a set-id bit whose owner or group could not be
// kept is dropped.
mode_t KeepOwner(int fd, const struct stat& of) {
  if (::fchown(fd, of.st_uid, of.st_gid) != 0) ::fchown(fd, static_cast<uid_t>(-1), of.st_gid);
  mode_t mode = of.st_mode & 07777;
  struct stat now {};
  if (::fstat(fd, &now) == 0) {
    if (now.st_uid != of.st_uid) mode &= ~static_cast<mode_t>(S_ISUID);
    if (now.st_gid != of.st_gid) mode &= ~static_cast<mode_t>(S_ISGID);
  }
  return mode;
}

// The final rights of a file that replaces another: its access ACL as it
// stood (none when it had none: one the folder's default ACL gave the new
// file would let others in), then its mode. The mode comes last, as a
// change of owner clears the set-id bits; with an ACL its group bits are
// the ACL's mask, as the ACL just set them. Where the ACL cannot be set,
// the group gets what its own entry gave it, never the mask, which would
// hand it what only named users and groups had.
void ApplyKeptRights(int fd, mode_t mode, const std::vector<uint8_t>& acl) {
  if (!acl.empty()) {
    if (::fsetxattr(fd, kAclAttr, acl.data(), acl.size(), 0) != 0) {
      const mode_t group = AclGroupObj(acl) & ((mode >> 3) & 7);
      mode = (mode & ~static_cast<mode_t>(S_IRWXG)) | (group << 3);
    }
  } else {
    ::fremovexattr(fd, kAclAttr);  // ENODATA, the usual answer, is no failure
  }
  ::fchmod(fd, mode);
}

// Puts tmp in place at target, which must not be there: 0 or why not
// (EEXIST when something is). Nothing at target is ever replaced, also
// where the file system has no hard links.
int CommitNew(const std::string& tmp, const std::string& target) {
  if (::link(tmp.c_str(), target.c_str()) == 0) {
    ::unlink(tmp.c_str());
    return 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  // No hard links here (FAT, exFAT, many network and FUSE mounts).
  if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // Nor a rename that refuses to replace: look, then rename. A file that
  // another program makes at target between the two is replaced.
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return ::rename(tmp.c_str(), target.c_str()) == 0 ? 0 : errno;
}

}  // namespace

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
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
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

// The folder of target as a message names it.
std::string FolderOf(const std::string& target) {
  const size_t slash = target.rfind('/');
  if (slash == 0) return "/";
  if (slash != std::string::npos) return target.substr(0, slash);
  char cwd[PATH_MAX];
  return ::getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string(".");
}

}  // namespace

bool AtomicFileWriter::failInFolder(int err) {
  fail(err);
  if (FolderRefusal(err)) tLastWriteFolder = FolderOf(target_);
  return false;
}

NewFileMode::NewFileMode(mode_t mode) : prev_(tNewFileMode) { tNewFileMode = static_cast<int>(mode & 0777); }

NewFileMode::~NewFileMode() { tNewFileMode = prev_; }

AtomicFileWriter::AtomicFileWriter(const std::string& path, Replace mode)
    : path_(path), mode_(mode), newMode_(tNewFileMode >= 0 ? static_cast<mode_t>(tNewFileMode) : 0666) {
  tLastWriteError = 0;
  tLastWriteFolder.clear();
  if (path.empty()) {
    fail(ENOENT);
    return;
  }
  struct stat found {};
  if (const int err = ResolveDestination(path, mode, target_, found)) {
    fail(err);
    return;
  }
  if (found.st_nlink != 0) {
    if (const int err = CheckWritable(target_)) {
      fail(err);
      return;
    }
  }
  const size_t slash = target_.rfind('/');
  pending_ = std::make_unique<PendingSlot>();
  fd_ = pending_->Make(slash == std::string::npos ? std::string() : target_.substr(0, slash + 1), tmp_);
  if (fd_ < 0) {
    failInFolder(errno);
    pending_.reset();
    return;
  }
  // The owner and group before anything is written; the rights only once
  // the content is complete.
  if (found.st_nlink != 0) keep(fd_, found);
}

void AtomicFileWriter::keep(int fd, const struct stat& of) {
  keptMode_ = KeepOwner(fd, of);
  keptAcl_ = ReadAcl(target_);
  keptFrom_ = {of.st_dev, of.st_ino};
}

AtomicFileWriter::~AtomicFileWriter() { abandon(); }

void AtomicFileWriter::abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(tmp_.c_str());
  pending_.reset();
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
    return false;
  }
  if (tCommitWait != nullptr) tCommitWait(tCommitContext);
  const int fd = fd_;
  fd_ = -1;
  int err = 0;
  // Room taken beyond what was written goes back.
  if (reserved_ && ::ftruncate(fd, static_cast<off_t>(written_)) != 0) err = errno;
  if (mode_ == Replace::Yes && err == 0) {
    // What lies there now is looked at again: it may have changed since the start.
    struct stat st {};
    if (::lstat(target_.c_str(), &st) == 0) {
      err = S_ISLNK(st.st_mode) ? kWriteNotRegularFile : CheckReplaceable(st);
      if (err == 0) err = CheckWritable(target_);
      if (err == 0 && std::make_pair(uint64_t(st.st_dev), uint64_t(st.st_ino)) != keptFrom_) {
        keep(fd, st);
      }
    } else if (errno != ENOENT) {
      err = errno;
    }
  }
  if (err == 0) {
    if (keptFrom_ != std::pair<uint64_t, uint64_t>{0, 0}) ApplyKeptRights(fd, keptMode_, keptAcl_);
    else ::fchmod(fd, newMode_ & ~CurrentUmask());
  }
  struct stat made {};
  if (err == 0 && ::fstat(fd, &made) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  bool named = false;  // the failure, if any, is the naming's
  if (err == 0 && mode_ == Replace::Yes) {
    named = true;
    if (::rename(tmp_.c_str(), target_.c_str()) != 0) err = errno;
  } else if (err == 0) {
    named = true;
    err = CommitNew(tmp_, target_);
  }
  if (err == 0) committed_ = {made.st_dev, made.st_ino};
  if (err != 0) {
    ::unlink(tmp_.c_str());
    // A folder that no longer lets names be put in it is the cause, not the file.
    if (named && (err == EACCES || err == EROFS)) failInFolder(err);
    else fail(err);
  }
  pending_.reset();
  return err == 0;
}

bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> data, Replace mode) {
  AtomicFileWriter f(path, mode);
  f.write(data.data(), data.size());
  return f.commit();
}

}  // namespace qm
