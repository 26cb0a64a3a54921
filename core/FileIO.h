#pragma once
// Whole-file reading, and writing that never leaves a file half-written
// under its name. Paths in the models are UTF-16; on disk they are UTF-8.
#include <signal.h>
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qm {

std::string ToNative(const std::u16string& path);   // UTF-16 -> UTF-8 (lone surrogates become U+FFFD)
std::u16string FromNative(const std::string& path); // UTF-8 -> UTF-16 (bad bytes become U+FFFD)

// Reads the whole file; false when it cannot be opened, read, or is larger
// than maxSize, or changed while it was read (see ChangedWhileRead).
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out,
                   uint64_t maxSize = uint64_t(1) << 32);

// The first bytes of the file open at fd (up to max, from its start) and
// its size, for the formats' checks of what a file is: false when it is no
// regular file or cannot be read.
bool ReadHeadOf(int fd, size_t max, std::vector<uint8_t>& head, uint64_t& size);
// The same for the file at path, opened once and without waiting (a FIFO
// put there never blocks the check), the type judged of what was opened.
bool ReadHeadOf(const std::string& path, size_t max, std::vector<uint8_t>& head, uint64_t& size);
// As many first bytes as every format's check needs.
inline constexpr size_t kDrawingHeadBytes = 512;

// A whole file in memory, in storage that is not cleared before the read.
struct FileBytes {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
  std::span<const uint8_t> span() const { return {data.get(), size}; }
};
// The same as the vector form, read straight into fresh storage.
bool ReadFileBytes(const std::string& path, FileBytes& out, uint64_t maxSize = uint64_t(1) << 32);

// A whole file seen in place through a read-only mapping of its pages, not
// copied into fresh memory. Should the file shrink while it is mapped, the
// pages it no longer has read as zeros instead of ending the process with
// SIGBUS, and unchanged() tells: what was read then is not the file.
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
  // Whether the file is still as it was opened: not cut short, grown,
  // written or replaced under its name meanwhile. Once it is not, that is
  // noted for ChangedWhileRead, and it stays false.
  bool unchanged();

 private:
  void close();
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  void* map_ = nullptr;
  size_t released_ = 0;
  int slot_ = -1;  // in the table the fault handler looks in
  struct stat opened_ {};
  std::string path_;
  std::unique_ptr<uint8_t[]> copy_;  // the file read into memory when no slot was free
  bool changed_ = false;
};

// Whether a read in this process failed because the file at path (as the
// reader was given it) changed while it was read: it was cut short, grew,
// was written or replaced under its name meanwhile.
bool ChangedWhileRead(const std::string& path);
// The first file whose read failed so; "" when none.
std::string FirstChangedWhileRead();
// Whether path still leads to the file opened with the state opened (as
// fstat gave it), and that is as it was then: not cut short, grown, written
// or replaced meanwhile. When not, that is noted for ChangedWhileRead(path).
bool FileStillAsOpened(const std::string& path, const struct stat& opened);
// How a program says it of its drawing.
inline constexpr const char* kDrawingChangedText = "the drawing changed while it was read";

// Whether memory (or address space) ran out in this process: a file could
// not be mapped for want of it, or, once NoteFailedAllocations was called,
// an allocation failed. For a program that tells a damaged file from one
// too large for the memory it may use.
bool MemoryRanOut();
// From now on a failed allocation is noted for MemoryRanOut, then fails as
// before (std::bad_alloc).
void NoteFailedAllocations();

enum class Replace { Yes, No };

// Why the last AtomicFileWriter or WriteFileAtomic of this thread failed: an
// errno value (EEXIST for a destination Replace::No refused, EISDIR for a
// folder, ELOOP for links that never end, EACCES for a file the process may
// not write), one of the refusals below, or 0 when nothing failed.
int LastWriteError();
inline constexpr int kWriteNotRegularFile = 0x10001;  // a FIFO, device, socket or link put there meanwhile
inline constexpr int kWriteProtectedFile = 0x10002;   // a file named to ProtectFromWrites
inline constexpr int kWriteDanglingLink = 0x10003;    // a link to a name where no file is
// The reason in words: the system's text for an errno value, the writer's
// own for its refusals.
std::string WriteErrorText(int err);
// The folder that refused the last failed write of this thread (the file
// could not be made or named in it: no write permission, a read-only file
// system, no such folder), "" when something else failed.
std::string LastWriteFolder();
// WriteErrorText, naming the folder when err is the last failure of this
// thread and the folder was its cause: "the folder /x/y: Permission denied".
std::string WriteFailureText(int err);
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
  // Device and inode of the file the commit put in place (0, 0 before one
  // succeeded): for a caller that keeps a record of the files it made.
  std::pair<uint64_t, uint64_t> committedFile() const { return committed_; }

 private:
  void abandon();
  void letGo();
  std::string pathOf(const std::string& name) const;  // as messages and MadeFileHook name it
  bool fail(int err);
  bool failInFolder(int err);
  int keep(int fd, const struct stat& of);
  void applyRights(int fd);
  int nameByCopy(int& fd, struct stat& made);
  // The folder the file goes into, held open from the start to the commit:
  // wherever it is moved meanwhile, the file is made, named and removed in
  // it. name_ is the name the commit puts the file under, tmp_ that of the
  // temporary file, both in it.
  int dir_ = -1;
  std::string folder_;  // as messages name it
  std::string name_, tmp_;
  std::unique_ptr<class PendingSlot> pending_;  // names tmp_ for a signal handler
  Replace mode_;
  mode_t newMode_;  // of a new file, before the umask
  int fd_ = -1;
  bool unnamed_ = false;  // fd_ is an O_TMPFILE file, tmp_ empty until the commit links it
  bool ok_ = true;
  bool reserved_ = false;
  uint64_t written_ = 0;
  // Device and inode of the file being replaced whose owner, group, mode and
  // access ACL the new file takes; (0, 0) when none.
  std::pair<uint64_t, uint64_t> keptFrom_{0, 0};
  struct stat keptOf_ {};
  mode_t keptMode_ = 0;
  std::vector<uint8_t> keptAcl_;  // as it stood; empty when none
  std::pair<uint64_t, uint64_t> committed_{0, 0};
};

// Writes data to a temporary file in path's folder and renames it into place
// only when every write and the close succeeded. With Replace::No nothing at
// path is ever overwritten, a link neither (the call fails instead), also on
// a file system without hard links. Where it has neither hard links nor a
// rename that refuses to replace, the name is first claimed by making it
// empty and exclusively, so of writers racing for one name only the one
// that made it succeeds; the others fail with EEXIST.
// With Replace::Yes a link at path stays and the file it leads to is
// replaced; where that file lies is found by reading the links one step at
// a time (no /proc is needed, and any folder depth is fine), checked
// against the file the kernel opened. The links are followed by the kernel, so what it refuses to
// follow (another user's link in a sticky folder under
// fs.protected_symlinks, a folder the process may not search) is refused
// with its reason; a link that leads to no file is refused
// (kWriteDanglingLink), not written through. A destination that is no
// regular file (a folder, FIFO, device or socket) is refused without being
// opened, and so is a file the process may not write (EACCES, as cp
// refuses it).
//
// The folder the file goes into is held open from the start: the
// temporary file is made, named and removed in that folder, also when it
// is moved, replaced by a link or mounted over meanwhile.
//
// Rights: the temporary file is made 0600 and given at once the owner and
// group of the file it replaces, where the process may set them; while it
// is filled no one but its owner may open it. Only once its content is
// complete, just before the rename, does it get its final rights: those of
// the file it replaces (its access ACL as it stood, none when it had none,
// and its mode, a set-id bit only with its owner or group), or for a new
// file what open(O_CREAT) with mode 0666 (or that of a NewFileMode) gives
// in that folder: the folder's default ACL masked by the mode, or where it
// has none the mode under the umask, read without changing it (077 taken
// where it cannot be read). Where the folder's default ACL cannot be read
// (a folder that may be written but not read), the new file stays private
// and that is said on standard error. ACLs are read and set through
// descriptors, never through /proc; a replaced file whose ACL cannot be
// read is not replaced (the write fails with the reason). Where the
// replaced file's ACL cannot be set (a file system without ACLs), the
// group bits come from the ACL's owning-group entry, not its mask, so no
// one may read the new file who could not read the old one. Should another
// file stand at path by the commit, its owner and rights are taken instead.
//
// Where the file system makes one (O_TMPFILE) and /proc/self/fd can name
// it, the content goes into an unnamed file in the folder, linked in only
// once complete (with Replace::Yes under a temporary name, then renamed).
// Elsewhere the temporary file is named "." plus 12 random letters and
// digits plus ".tmp" (17 bytes), so any name the folder allows can be
// written. On failure nothing but the call's own temporary file is
// touched, and that is removed; LastWriteError() says why,
// LastWriteFolder() whether the folder was the cause.
//
// What is promised: after a failed write, or one that a signal of
// EndingSignals() ended in a program that took its signals
// (TakeProcessSignals), the destination is either complete or as it was
// before, and no temporary file is left. An unnamed file is left by no end
// at all; a named one only by SIGKILL, or a stack overflow on a thread
// without an alternate signal stack (qm::ThreadSignalStack), which
// MadeFileHook lets another process mend. Nothing is synced to the disk, so a power cut or a
// system crash may lose what was written in its last seconds, as it may
// after cp.
bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> data, Replace mode);

// Called with each file a write makes under a name (a hidden temporary
// file where no unnamed one can be made, an empty claim of the
// destination's name), as soon as it exists and before anything is written
// to it: the path (as the writer was given the folder), device and inode.
// For a program that tells another which files to remove should it be
// killed outright. Called on the writing thread; nullptr: none.
using MadeFileHook = void (*)(bool claim, const std::string& path, uint64_t dev, uint64_t ino);
void SetMadeFileHook(MadeFileHook hook);
// For tests: whether the writer fills an unnamed file (O_TMPFILE) where
// the file system makes one (the default), or always a named one.
void UseUnnamedFiles(bool use);

// How many writes may be under way at once in a process; one more waits
// until one of them ends.
inline constexpr int kMaxPendingWrites = 64;
// Removes the temporary file of every AtomicFileWriter under way on any
// thread and gives how many it removed; async-signal-safe, for a signal
// handler that then ends the process. One being made on another thread is
// waited for, for up to about a second in all. The writes it finds are left
// to the ending process: their temporary files are not named again.
int RemovePendingTempFiles();

// Every signal whose default action ends the process, which a program that
// writes through the writer takes to remove what is pending before it ends
// as the signal would: SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT,
// SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
// SIGXCPU, SIGVTALRM, SIGPROF, SIGIO (SIGPOLL), SIGPWR, SIGSYS and the
// real-time signals. Not in it: SIGKILL and SIGSTOP, which no process can
// take, and SIGPIPE and SIGXFSZ, which such a program ignores so that the
// write fails with its reason (EPIPE, EFBIG) and is cleaned up as any
// failed write.
std::span<const int> EndingSignals();
// Of those, the ones a thread may bring on itself by a fault (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS): held back while one is caused,
// the kernel ends the process with them at once, unhandled.
bool IsFaultSignal(int sig);

// The signals of EndingSignals() held back on this thread while one lives,
// so a step and the naming of what it made are never split by them. The
// errno of the work inside is kept.
class HoldEndingSignals {
 public:
  HoldEndingSignals();
  ~HoldEndingSignals();
  HoldEndingSignals(const HoldEndingSignals&) = delete;
  HoldEndingSignals& operator=(const HoldEndingSignals&) = delete;

 private:
  sigset_t old_;
};

// While one lives, a new file that an AtomicFileWriter made on its thread
// puts in place gets mode (its permission bits) under the umask instead of
// 0666 under the umask: for a copy that takes its source's bits, as cp
// does. A file replaced keeps its own. The previous one is back when it ends.
class NewFileMode {
 public:
  explicit NewFileMode(mode_t mode);
  ~NewFileMode();
  NewFileMode(const NewFileMode&) = delete;
  NewFileMode& operator=(const NewFileMode&) = delete;

 private:
  int prev_;
};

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
