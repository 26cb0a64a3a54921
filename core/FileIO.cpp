#include "core/FileIO.h"

#include "core/ByteIO.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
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

// One slot: 0 free, 1 a file being made under it, 2 names a pending file, 3
// the name is a signal handler's. The name is written only while the slot is
// 0 or 1, which the handler never reads, so it never sees one half written.
static char gPendingTemp[PATH_MAX];
static std::atomic<int> gPendingState{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Holds the slot while one write runs (the first of concurrent writes only).
// The file is made under the slot, so that a handler on another thread never
// misses a file that already exists.
class PendingSlot {
 public:
  // mkostemp on the template `name`, which then holds the name made.
  int Make(std::string& name) {
    int free = 0;
    if (name.size() >= sizeof gPendingTemp || !gPendingState.compare_exchange_strong(free, 1))
      return ::mkostemp(name.data(), O_CLOEXEC);
    std::memcpy(gPendingTemp, name.c_str(), name.size() + 1);
    const int fd = ::mkostemp(gPendingTemp, O_CLOEXEC);
    if (fd < 0) {
      gPendingState.store(0);
      return fd;
    }
    name.assign(gPendingTemp);
    gPendingState.store(2);
    owner_ = true;
    return fd;
  }
  ~PendingSlot() {
    // A name a handler took stays its own.
    int named = 2;
    if (owner_) gPendingState.compare_exchange_strong(named, 0);
  }

 private:
  bool owner_ = false;
};

const char* PendingTempFile() {
  // A file being made is waited for, briefly: the handler may run on
  // another thread than the one that makes it.
  for (int i = 0; i < 1000 && gPendingState.load() == 1; ++i) ::poll(nullptr, 0, 1);
  int state = 2;
  if (gPendingState.compare_exchange_strong(state, 3) || state == 3) return gPendingTemp;
  return nullptr;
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

// Every signal whose handler removes the pending file held back on this
// thread while it lives; the errno of the work inside is kept.
class HoldEndingSignals {
 public:
  HoldEndingSignals() {
    sigset_t set;
    ::sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGBUS, SIGABRT}) ::sigaddset(&set, s);
    ::pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~HoldEndingSignals() {
    const int err = errno;
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    errno = err;
  }
  HoldEndingSignals(const HoldEndingSignals&) = delete;
  HoldEndingSignals& operator=(const HoldEndingSignals&) = delete;

 private:
  sigset_t old_;
};

thread_local int tLastWriteError = 0;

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
int ResolveDestination(const std::string& path, Replace mode, std::string& target) {
  constexpr int kMaxLinks = 40;  // as many as the kernel follows
  std::string p = path;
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

}  // namespace

int LastWriteError() { return tLastWriteError; }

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
  ok_ = false;
  return false;
}

AtomicFileWriter::AtomicFileWriter(const std::string& path, Replace mode) : path_(path), mode_(mode) {
  tLastWriteError = 0;
  if (path.empty()) {
    fail(ENOENT);
    return;
  }
  if (const int err = ResolveDestination(path, mode, target_)) {
    fail(err);
    return;
  }
  tmp_ = target_ + ".tmp-XXXXXX";
  {
    // Held back on this thread while the file is made: its handler would
    // wait for the file being made.
    const HoldEndingSignals hold;
    pending_ = std::make_unique<PendingSlot>();
    fd_ = pending_->Make(tmp_);
    if (fd_ < 0) {
      fail(errno);
      pending_.reset();
      return;
    }
  }
  // mkostemp makes the file 0600; give it the usual mode under the umask.
  mode_t um = ::umask(0);
  ::umask(um);
  ::fchmod(fd_, 0666 & ~um);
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
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && mode_ == Replace::Yes) {
    // What lies there now is looked at again: it may have changed since the start.
    struct stat st {};
    if (::lstat(target_.c_str(), &st) == 0) err = S_ISLNK(st.st_mode) ? kWriteNotRegularFile : CheckReplaceable(st);
    else if (errno != ENOENT) err = errno;
    if (err == 0 && ::rename(tmp_.c_str(), target_.c_str()) != 0) err = errno;
  } else if (err == 0) {
    // link() refuses an existing destination, so a file that appeared
    // meanwhile is never replaced.
    if (::link(tmp_.c_str(), target_.c_str()) != 0) err = errno;
    else ::unlink(tmp_.c_str());
  }
  if (err != 0) {
    ::unlink(tmp_.c_str());
    fail(err);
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
