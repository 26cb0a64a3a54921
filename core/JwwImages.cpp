// Layer states for display, and the bound-image files of a drawing.
//
// Bound-image names are read from drawings, so they are never trusted as
// paths: only a plain file-name component reaches the disk, files are put
// in place inside the folder by the atomic writer without replacing what is
// there (a link neither), and this process only ever removes files it
// created itself (checked by device and inode) to write them again.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "core/FileIO.h"
#include "core/Func_2.h"
#include "core/JwwUnit.h"
#include "core/UnitGraAtt.h"
#include "core/UnitVal.h"
#include "core/JwwListView.h"

namespace {

// ---- registry of files this process created -----------------------------

// Device and inode alone are not enough: a freed inode is soon reused by a
// new file. Size and both time stamps, taken when the file was finished, pin
// the identity down.
struct FileId {
  dev_t dev;
  ino_t ino;
  off_t size;
  struct timespec mtim, ctim;
};

FileId IdOf(const struct stat& st) { return FileId{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }

bool SameTime(const struct timespec& a, const struct timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool SameFile(const FileId& a, const FileId& b) {
  return a.dev == b.dev && a.ino == b.ino && a.size == b.size && SameTime(a.mtim, b.mtim) && SameTime(a.ctim, b.ctim);
}

std::map<std::string, FileId>& Created() {
  static std::map<std::string, FileId> m;
  return m;
}

std::string FolderNative(const std::u16string& folder) {
  std::string f = qm::ToNative(folder);
  if (f.empty()) f.push_back('.');  // not f = ".": GCC 12 sees a false overlap there (-Wrestrict)
  return f;
}

// Files are known by their folder's identity and their name, so two
// spellings of one folder name the same files.
std::string Key(int dirfd, const std::string& name) {
  struct stat st {};
  if (::fstat(dirfd, &st) != 0) return std::string();
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "/" + name;
}

// Descriptor of the folder; -1 when it cannot be opened.
class Dir {
 public:
  explicit Dir(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~Dir() {
    if (fd_ >= 0) ::close(fd_);
  }
  Dir(const Dir&) = delete;
  Dir& operator=(const Dir&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool reset() {
    int r = 0;
    if (fd_ >= 0) r = ::close(fd_);
    fd_ = -1;
    return r == 0;
  }

 private:
  int fd_;
};

// True when name in dir is a regular file (not a link) that this process made.
bool OwnedByUs(int dirfd, const std::string& key, const std::string& name) {
  auto it = Created().find(key);
  if (it == Created().end()) return false;
  struct stat st {};
  if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return S_ISREG(st.st_mode) && SameFile(IdOf(st), it->second);
}

// A new file in the folder, written through the atomic writer (so a file
// cut short never shows under its name); replaces only a file of ours.
// Finish with Commit (puts it in place and records it as ours) or Abort
// (leaves nothing).
class NewFile {
 public:
  NewFile(const std::u16string& folder, const std::u16string& name)
      : folder_(FolderNative(folder)), name_(qm::ToNative(name)), dir_(folder_) {
    if (!JwwBindImageNameSafe(name) || dir_.fd() < 0) return;
    key_ = Key(dir_.fd(), name_);
    if (key_.empty()) return;
    struct stat st {};
    if (::fstatat(dir_.fd(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!OwnedByUs(dir_.fd(), key_, name_) || ::unlinkat(dir_.fd(), name_.c_str(), 0) != 0) return;
      Created().erase(key_);
    }
    // Replace::No: a link or a file another program put there meanwhile is
    // never written over.
    const std::string path = folder_.back() == '/' ? folder_ + name_ : folder_ + "/" + name_;
    out_ = std::make_unique<qm::AtomicFileWriter>(path, qm::Replace::No);
    if (!out_->ok()) out_.reset();
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  bool ok() const { return out_ != nullptr && out_->ok(); }
  bool Write(const uint8_t* p, size_t n) { return ok() && out_->write(p, n); }
  bool Commit() {
    if (!ok()) return false;
    bool done;
    {
      // A program's own wait before its files appear is for what it
      // hands over, not for these working files.
      const qm::CommitWait none(nullptr, nullptr);
      done = out_->commit();
    }
    const auto [dev, ino] = out_->committedFile();
    out_.reset();
    struct stat st {};
    if (!done || ::fstatat(dir_.fd(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // Recorded only when the name still holds the file put there.
    if (!S_ISREG(st.st_mode) || st.st_dev != dev || st.st_ino != ino) return false;
    Created()[key_] = IdOf(st);
    return true;
  }
  void Abort() { out_.reset(); }

 private:
  std::string folder_, name_, key_;
  Dir dir_;
  std::unique_ptr<qm::AtomicFileWriter> out_;
};

// Opens folder + name for reading: a safe name, no link, a regular file.
int OpenForRead(const std::u16string& folder, const std::u16string& name) {
  if (!JwwBindImageNameSafe(name)) return -1;
  Dir dir(FolderNative(folder));
  if (dir.fd() < 0) return -1;
  int fd = ::openat(dir.fd(), qm::ToNative(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

ssize_t ReadSome(int fd, uint8_t* p, size_t n) {
  for (;;) {
    ssize_t r = ::read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    return r;
  }
}

bool IsGzName(const std::u16string& name) { return qm::ExtractExtLower(name) == u".gz"; }

// Name of the unpacked file of a packed entry: without its last extension.
std::u16string StripGz(const std::u16string& name) { return name.substr(0, name.size() - 3); }

constexpr size_t kChunk = 1 << 16;

// Inflates the gzip file src into a new file dst; false (and no dst) on any
// failure, a bad stream, or output beyond the unpack limit.
bool Gunzip(const std::u16string& folder, const std::u16string& src, const std::u16string& dst) {
  Fd in(OpenForRead(folder, src));
  if (in.get() < 0) return false;
  NewFile out(folder, dst);
  if (!out.ok()) return false;
  z_stream zs{};
  if (inflateInit2(&zs, 31) != Z_OK) return false;
  std::vector<uint8_t> ibuf(kChunk), obuf(kChunk);
  uint64_t total = 0;
  bool good = true, ended = false, any = false;
  for (;;) {
    if (zs.avail_in == 0) {
      ssize_t r = ReadSome(in.get(), ibuf.data(), ibuf.size());
      if (r < 0) { good = false; break; }
      if (r == 0) break;
      zs.next_in = ibuf.data();
      zs.avail_in = static_cast<uInt>(r);
    }
    if (ended) {
      // Another gzip member follows the one just finished.
      if (inflateReset(&zs) != Z_OK) { good = false; break; }
      ended = false;
    }
    zs.next_out = obuf.data();
    zs.avail_out = static_cast<uInt>(obuf.size());
    int rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) { good = false; break; }
    size_t got = obuf.size() - zs.avail_out;
    total += got;
    if (total > kJwwBindImageUnpackMax) { good = false; break; }
    if (got > 0 && !out.Write(obuf.data(), got)) { good = false; break; }
    if (rc == Z_STREAM_END) { ended = true; any = true; }
    if (rc == Z_BUF_ERROR && zs.avail_in != 0 && got == 0) { good = false; break; }
  }
  inflateEnd(&zs);
  if (!good || !ended || !any) {
    out.Abort();
    return false;
  }
  return out.Commit();
}

// Deflates src into a new gzip file dst at level 9.
bool Gzip(const std::u16string& folder, const std::u16string& src, const std::u16string& dst) {
  Fd in(OpenForRead(folder, src));
  if (in.get() < 0) return false;
  NewFile out(folder, dst);
  if (!out.ok()) return false;
  z_stream zs{};
  if (deflateInit2(&zs, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  std::vector<uint8_t> ibuf(kChunk), obuf(kChunk);
  bool good = true;
  int flush = Z_NO_FLUSH;
  do {
    ssize_t r = ReadSome(in.get(), ibuf.data(), ibuf.size());
    if (r < 0) { good = false; break; }
    zs.next_in = ibuf.data();
    zs.avail_in = static_cast<uInt>(r);
    flush = r == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      zs.next_out = obuf.data();
      zs.avail_out = static_cast<uInt>(obuf.size());
      int rc = deflate(&zs, flush);
      if (rc == Z_STREAM_ERROR) { good = false; break; }
      size_t got = obuf.size() - zs.avail_out;
      if (got > 0 && !out.Write(obuf.data(), got)) { good = false; break; }
    } while (zs.avail_out == 0);
  } while (good && flush != Z_FINISH);
  deflateEnd(&zs);
  if (!good) {
    out.Abort();
    return false;
  }
  return out.Commit();
}

}  // namespace

// ---- safe file primitives -------------------------------------------------

bool JwwBindImageNameSafe(const std::u16string& name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name) {
    if (c == u'/' || c == u'\\' || c == 0) return false;
  }
  return true;
}

bool JwwBindImageCreate(const std::u16string& folder, const std::u16string& name,
                        std::span<const uint8_t> bytes) {
  NewFile f(folder, name);
  if (!f.ok()) return false;
  if (!f.Write(bytes.data(), bytes.size())) {
    f.Abort();
    return false;
  }
  return f.Commit();
}

bool JwwBindImageRead(const std::u16string& folder, const std::u16string& name, std::vector<uint8_t>& out,
                      uint64_t maxSize) {
  out.clear();
  Fd fd(OpenForRead(folder, name));
  if (fd.get() < 0) return false;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || static_cast<uint64_t>(st.st_size) > maxSize) return false;
  std::vector<uint8_t> buf;
  buf.reserve(static_cast<size_t>(st.st_size));
  uint8_t chunk[kChunk];
  for (;;) {
    ssize_t r = ReadSome(fd.get(), chunk, sizeof chunk);
    if (r < 0) return false;
    if (r == 0) break;
    if (buf.size() + static_cast<size_t>(r) > maxSize) return false;
    buf.insert(buf.end(), chunk, chunk + r);
  }
  // Cut short or grown meanwhile: not the image that was stored.
  if (buf.size() != static_cast<size_t>(st.st_size)) return false;
  out.swap(buf);
  return true;
}

bool JwwBindImageExists(const std::u16string& folder, const std::u16string& name) {
  if (!JwwBindImageNameSafe(name)) return false;
  Dir dir(FolderNative(folder));
  if (dir.fd() < 0) return false;
  struct stat st {};
  if (::fstatat(dir.fd(), qm::ToNative(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return S_ISREG(st.st_mode);
}

bool JwwBindImageOwned(const std::u16string& folder, const std::u16string& name) {
  if (!JwwBindImageNameSafe(name)) return false;
  const std::string n = qm::ToNative(name);
  Dir dir(FolderNative(folder));
  return dir.fd() >= 0 && OwnedByUs(dir.fd(), Key(dir.fd(), n), n);
}

bool JwwBindImageRemove(const std::u16string& folder, const std::u16string& name) {
  if (!JwwBindImageNameSafe(name)) return false;
  const std::string n = qm::ToNative(name);
  Dir dir(FolderNative(folder));
  if (dir.fd() < 0) return false;
  const std::string key = Key(dir.fd(), n);
  if (!OwnedByUs(dir.fd(), key, n)) return false;
  if (::unlinkat(dir.fd(), n.c_str(), 0) != 0) return false;
  Created().erase(key);
  return true;
}

// ---- layer states -------------------------------------------------------

void TJwwData::SetGAttLayer() {
  qm::TgraAttribute* a = qm::gJwAttr;
  if (a == nullptr) return;
  a->SetDefaultLayer();
  // A model without its tables (never read, no defaults) keeps the defaults.
  if (EntLgrp.size() < static_cast<size_t>(kJwwLgrpN) || EntLay.size() < static_cast<size_t>(kJwwLayN)) return;
  for (int32_t n = 0; n < kJwwLayN; ++n) {
    const TEntJwwLayerGroup& g = EntLgrp[static_cast<size_t>(n / 16)];
    const TEntJwwLayer& l = EntLay[static_cast<size_t>(n)];
    // A group scale of 0 has no reciprocal; such a group shows at scale 1.
    double sc = 1.0 / g.adScale;
    if (!std::isfinite(sc)) sc = 1.0;
    const int32_t G = g.anGLay, L = l.aanLay;
    int32_t st;
    if (G == 0) st = 3;
    else if (G == 1) st = L == 0 ? 3 : 2;
    else st = L == 0 ? 3 : (L == 1 ? 2 : 1);
    a->SetAttrLayer(n, st, sc, g.aStrGLayName, l.aStrLayName);
  }
}

// ---- bound images ---------------------------------------------------------

void TJwwData::BindImageExplode() {
  const size_t n = UsedCount(BindImage.size(), BindImageN);
  for (size_t i = 0; i < n; ++i) {
    const std::u16string& name = BindImage[i].Fname;
    if (!JwwBindImageNameSafe(name) || !IsGzName(name)) continue;
    if (!JwwBindImageExists(BindImageFolder, name)) continue;
    const std::u16string q = StripGz(name);
    if (!JwwBindImageNameSafe(q)) continue;
    Gunzip(BindImageFolder, name, q);
  }
}

void TJwwData::BindImagePack() {
  const size_t n = UsedCount(BindImage.size(), BindImageN);
  for (size_t i = 0; i < n; ++i) {
    TBindImageType& e = BindImage[i];
    if (!JwwBindImageNameSafe(e.Fname) || IsGzName(e.Fname)) continue;
    if (!JwwBindImageExists(BindImageFolder, e.Fname)) continue;
    const std::u16string q = e.Fname + u".gz";
    if (Gzip(BindImageFolder, e.Fname, q)) e.Fname = q;
  }
}

void TJwwEntStore::BindImageCopy(const std::u16string& dst) {
  std::u16string d = dst;
  if (d.empty() || d.back() != u'/') d += u'/';
  const size_t n = UsedCount(BindImage.size(), BindImageN);
  for (size_t i = 0; i < n; ++i) {
    std::u16string name = BindImage[i].Fname;
    if (IsGzName(name)) name = StripGz(name);
    if (!JwwBindImageNameSafe(name)) continue;
    std::vector<uint8_t> bytes;
    if (!JwwBindImageRead(BindImageFolder, name, bytes)) continue;
    qm::WriteFileAtomic(qm::ToNative(d + name), bytes, qm::Replace::Yes);
  }
}

void TJwwEntStore::BindImageDeleteFile() {
  const size_t n = UsedCount(BindImage.size(), BindImageN);
  for (size_t i = 0; i < n; ++i) JwwBindImageRemove(BindImageFolder, BindImage[i].Fname);
}

void TJwwEntStore::BindImageDeleteGzFile() {
  const size_t n = UsedCount(BindImage.size(), BindImageN);
  for (size_t i = 0; i < n; ++i) {
    const std::u16string& name = BindImage[i].Fname;
    if (JwwBindImageNameSafe(name) && IsGzName(name)) JwwBindImageRemove(BindImageFolder, name);
  }
}

void TJwwEntStore::BindImageDeleteNonGzFile() {
  const size_t n = UsedCount(BindImage.size(), BindImageN);
  for (size_t i = 0; i < n; ++i) {
    std::u16string name = BindImage[i].Fname;
    if (!JwwBindImageNameSafe(name)) continue;
    if (IsGzName(name)) name = StripGz(name);
    JwwBindImageRemove(BindImageFolder, name);
  }
}
