#include "core/FileIO.h"

#include "core/ByteIO.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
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
  if (p == MAP_FAILED && errno == ENOMEM) gMemoryRanOut.store(true);
  ::close(fd);
  if (p == MAP_FAILED) return false;
  ::madvise(p, size, MADV_SEQUENTIAL);
  map_ = p;
  data_ = static_cast<const uint8_t*>(p);
  size_ = size;
  return true;
}

}  // namespace qm
