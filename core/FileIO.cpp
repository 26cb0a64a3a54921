#include "core/FileIO.h"

#include "core/ByteIO.h"
#include "core/Signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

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

std::mutex gChangedMu;
std::vector<std::string> gChanged;  // files whose read failed as they changed

void NoteChanged(const std::string& path) {
  std::lock_guard<std::mutex> g(gChangedMu);
  if (std::find(gChanged.begin(), gChanged.end(), path) == gChanged.end()) gChanged.push_back(path);
}

// A descriptor closed on every way out, an exception too.
struct OwnedFd {
  int fd;
  ~OwnedFd() {
    if (fd >= 0) ::close(fd);
  }
};

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Whether path still leads to the file opened with the state opened, and
// that is as it was then: its size, its content's and its inode's times.
// Replacing it under its name, or removing it, changes its inode's time too.
bool StillAsOpened(const std::string& path, const struct stat& opened) {
  struct stat now {};
  return ::stat(path.c_str(), &now) == 0 && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino &&
         now.st_size == opened.st_size && SameTime(now.st_mtim, opened.st_mtim) &&
         SameTime(now.st_ctim, opened.st_ctim);
}

// Reads all of the file open at fd, from its start, measured as st, into
// the storage that alloc(size) gives (nullptr for a file not empty: none to
// be had); false when
// any step fails, or the file ends early, grows or changes otherwise while
// it is read. fd stays open.
template <class Alloc>
bool ReadAllOf(int fd, const struct stat& st, const std::string& path, Alloc&& alloc) {
  const size_t size = static_cast<size_t>(st.st_size);
  uint8_t* p = alloc(size);
  if (p == nullptr && size > 0) return false;
  size_t got = 0;
  bool failed = false;
  while (got < size) {
    ssize_t r = ::read(fd, p + got, size - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) failed = true;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  // Past the end: a file that grew meanwhile is not the one measured.
  uint8_t more;
  ssize_t r;
  do r = failed || got < size ? 0 : ::read(fd, &more, 1);
  while (r < 0 && errno == EINTR);
  const bool whole = !failed && got == size && r == 0;
  const bool changed = !failed && (!whole || !StillAsOpened(path, st));
  if (changed) NoteChanged(path);
  return whole && !changed;
}

// Opens a regular file of at most maxSize bytes and reads all of it, as
// ReadAllOf does.
template <class Alloc>
bool ReadWhole(const std::string& path, uint64_t maxSize, Alloc&& alloc) {
  // Without waiting: a FIFO's open would block until something writes to it.
  const OwnedFd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (f.fd < 0) return false;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > maxSize) return false;
  return ReadAllOf(f.fd, st, path, alloc);
}

}  // namespace

bool ReadHeadOf(int fd, size_t max, std::vector<uint8_t>& head, uint64_t& size) {
  head.clear();
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = static_cast<uint64_t>(st.st_size);
  head.resize(std::min<uint64_t>(max, size));
  size_t got = 0;
  while (got < head.size()) {
    const ssize_t r = ::pread(fd, head.data() + got, head.size() - got, static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  head.resize(got);
  return true;
}

bool ReadHeadOf(const std::string& path, size_t max, std::vector<uint8_t>& head, uint64_t& size) {
  head.clear();
  const OwnedFd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  return f.fd >= 0 && ReadHeadOf(f.fd, max, head, size);
}

bool ChangedWhileRead(const std::string& path) {
  std::lock_guard<std::mutex> g(gChangedMu);
  return std::find(gChanged.begin(), gChanged.end(), path) != gChanged.end();
}

bool FileStillAsOpened(const std::string& path, const struct stat& opened) {
  if (StillAsOpened(path, opened)) return true;
  NoteChanged(path);
  return false;
}

std::string FirstChangedWhileRead() {
  std::lock_guard<std::mutex> g(gChangedMu);
  return gChanged.empty() ? std::string() : gChanged.front();
}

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
std::atomic<bool> gMemoryRanOut{false};
}  // namespace

bool MemoryRanOut() { return gMemoryRanOut.load(); }

void NoteFailedAllocations() {
  std::set_new_handler([] {
    gMemoryRanOut.store(true);
    throw std::bad_alloc();
  });
}

MappedFile::~MappedFile() { close(); }

void MappedFile::close() {
  if (slot_ >= 0) UnguardMapping(slot_);
  slot_ = -1;
  if (map_ != nullptr) ::munmap(map_, size_);
  map_ = nullptr;
  copy_.reset();
  data_ = nullptr;
  size_ = 0;
  released_ = 0;
  path_.clear();
  changed_ = false;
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

bool MappedFile::unchanged() {
  if (path_.empty() || changed_) return !changed_;
  const bool lost = slot_ >= 0 && GuardedMappingLost(slot_);
  changed_ = lost || !StillAsOpened(path_, opened_);
  if (changed_) NoteChanged(path_);
  return !changed_;
}

bool MappedFile::open(const std::string& path, uint64_t maxSize) {
  close();
  // Without waiting: a FIFO's open would block until something writes to it.
  // Closed on every way out, an allocation that throws too.
  const OwnedFd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (f.fd < 0) return false;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > maxSize) return false;
  // Whether the file changed is asked of its name at the end.
  opened_ = st;
  path_ = path;
  const size_t size = static_cast<size_t>(st.st_size);
  if (size == 0) {
    static const uint8_t kNone = 0;
    data_ = &kNone;
    return true;
  }
  // The pages are mapped in one go: a fault per page would cost more than
  // the reading.
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, f.fd, 0);
  if (p == MAP_FAILED && errno == ENOMEM) gMemoryRanOut.store(true);
  if (p == MAP_FAILED) {
    close();
    return false;
  }
  slot_ = GuardMapping(p, size);
  if (slot_ < 0) {
    // More files mapped at once than the handler can tell apart: this one
    // is read into memory instead.
    ::munmap(p, size);
    bool ok = false;
    try {
      ok = ReadAllOf(f.fd, st, path, [&](size_t n) {
        copy_.reset(new (std::nothrow) uint8_t[n]);
        if (copy_ == nullptr) gMemoryRanOut.store(true);
        return copy_.get();
      });
    } catch (...) {
      close();
      throw;
    }
    if (!ok) {
      close();
      return false;
    }
    data_ = copy_.get();
    size_ = size;
    return true;
  }
  ::madvise(p, size, MADV_SEQUENTIAL);
  map_ = p;
  data_ = static_cast<const uint8_t*>(p);
  size_ = size;
  return true;
}

}  // namespace qm
