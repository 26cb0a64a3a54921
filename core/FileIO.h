#pragma once
// Whole-file reading and crash-safe writing. Paths in the models are UTF-16;
// on disk they are UTF-8.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qm {

std::string ToNative(const std::u16string& path);   // UTF-16 -> UTF-8 (lone surrogates become U+FFFD)
std::u16string FromNative(const std::string& path); // UTF-8 -> UTF-16 (bad bytes become U+FFFD)

// Reads the whole file; false when it cannot be opened, read, or is larger than maxSize.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out,
                   uint64_t maxSize = uint64_t(1) << 32);

// A whole file in memory, in storage that is not cleared before the read.
struct FileBytes {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
  std::span<const uint8_t> span() const { return {data.get(), size}; }
};
// The same as the vector form, read straight into fresh storage.
bool ReadFileBytes(const std::string& path, FileBytes& out, uint64_t maxSize = uint64_t(1) << 32);

// A whole file seen in place through a read-only mapping of its pages, not
// copied into fresh memory. The file must not shrink while it is mapped.
class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  // False when the path is not a regular file of at most maxSize bytes that can be read.
  bool open(const std::string& path, uint64_t maxSize = uint64_t(1) << 32);
  std::span<const uint8_t> span() const { return {data_, size_}; }
  // Lets go of the pages wholly before offset upTo: they leave the process's
  // memory and are read from the file again should they be touched.
  void release(size_t upTo);
  // The pages from offset `from` on are to be read again: release() lets
  // them go again as that reading passes them.
  void readAgain(size_t from);

 private:
  void close();
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  void* map_ = nullptr;
  size_t released_ = 0;
};

enum class Replace { Yes, No };

// Why the last AtomicFileWriter or WriteFileAtomic of this thread failed: an
// errno value (EEXIST for a destination Replace::No refused, EISDIR for a
// folder, ELOOP for links that never end), one of the refusals below, or 0
// when nothing failed.
int LastWriteError();
inline constexpr int kWriteNotRegularFile = 0x10001;  // a FIFO, device, socket or link put there meanwhile
inline constexpr int kWriteProtectedFile = 0x10002;   // a file named to ProtectFromWrites
// The reason in words: the system's text for an errno value, the writer's
// own for its refusals.
std::string WriteErrorText(int err);
// From now on no atomic write of this process replaces the file at path (as
// device and inode, so also when reached through a link or another name),
// checked when a write starts and again at its commit. For a program's
// sources, called before its work starts. False when path cannot be looked at.
bool ProtectFromWrites(const std::string& path);
// Whether two paths name one file (links followed): false when either
// cannot be looked at.
bool SameFile(const std::string& a, const std::string& b);

// A file written piece by piece into a temporary file beside path, which
// commit() puts in place only when every write and the close succeeded; the
// rules of WriteFileAtomic. Without a commit the temporary file is removed.
class AtomicFileWriter {
 public:
  AtomicFileWriter(const std::string& path, Replace mode);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  bool ok() const { return fd_ >= 0 && ok_; }
  bool write(const uint8_t* p, size_t n);  // false once any write failed
  // About how many bytes will be written: room for them is taken at once
  // (writing into room taken beforehand is faster), and what is left of it
  // goes back at the commit. A hint only: nothing fails for it.
  void expect(uint64_t bytes);
  bool commit();

 private:
  void abandon();
  bool fail(int err);
  std::string path_, tmp_;
  std::string target_;  // path with its links followed: what the commit replaces
  std::unique_ptr<class PendingSlot> pending_;  // names tmp_ for a signal handler
  Replace mode_;
  int fd_ = -1;
  bool ok_ = true;
  bool reserved_ = false;
  uint64_t written_ = 0;
};

// Writes data to a temporary file beside path and renames it into place only
// when every write and the close succeeded. With Replace::No nothing at path
// is ever overwritten, a link neither (the call fails instead). With
// Replace::Yes a link at path stays and the file it leads to is replaced (or
// made, when there is none); a destination that is no regular file (a
// folder, FIFO, device or socket) is refused without being opened. On
// failure nothing but the call's own temporary file is touched, and that is
// removed; LastWriteError() says why.
bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> data, Replace mode);
// The temporary file an AtomicFileWriter is filling right now, else nullptr, so
// that a signal handler can unlink it (async-signal-safe to call). One being
// made on another thread is waited for, for up to about a second. For a
// handler that then ends the process: the name it gives stays as it is from
// then on, and later writes are no longer named.
const char* PendingTempFile();

// While one lives, every AtomicFileWriter commit on its thread first calls
// wait(context): for a program whose files may appear only once something
// else is ready. The previous wait of the thread is back when it ends.
class CommitWait {
 public:
  CommitWait(void (*wait)(void*), void* context);
  ~CommitWait();
  CommitWait(const CommitWait&) = delete;
  CommitWait& operator=(const CommitWait&) = delete;

 private:
  void (*prevWait_)(void*);
  void* prevContext_;
};

}  // namespace qm
