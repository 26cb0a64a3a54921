#include "worker/RunFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <span>
#include <string_view>
#include <system_error>

#include "core/FileIO.h"
#include "core/Signals.h"
#include "core/Func_2.h"

namespace fs = std::filesystem;

namespace {


std::string SystemTempDir() {
  const char* t = std::getenv("TMPDIR");
  if (t != nullptr && t[0] == '/') return t;
  return "/tmp";
}

std::u16string UpperKey(const std::u16string& s) { return qm::UpperCaseLoc(s); }

std::vector<std::u16string> SplitParts(const std::u16string& p) {
  std::vector<std::u16string> parts;
  std::u16string cur;
  for (char16_t c : p) {
    if (c == u'/' || c == u'\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// The one entry of dir whose name matches part without regard to case.
bool MatchEntry(const std::string& dir, const std::u16string& part, std::string& found) {
  if (part == u"." || part == u"..") {
    found = qm::ToNative(part);
    return true;
  }
  std::error_code ec;
  fs::directory_iterator it(dir.empty() ? "." : dir, ec);
  if (ec) return false;
  const std::u16string key = UpperKey(part);
  int hits = 0;
  for (const auto& e : it) {
    std::string name = e.path().filename().string();
    if (UpperKey(qm::FromNative(name)) == key) {
      if (++hits > 1) return false;
      found = name;
    }
  }
  return hits == 1;
}

// The folders a signal handler removes: copied in before it is armed, so the
// handler reads only finished, fixed buffers. 0 disarmed, 1 armed, 2 taken
// by a handler: the buffers are written only while disarmed, and never again
// once a handler has them.
char gRunPath[PATH_MAX];
char gTempPath[PATH_MAX];
std::atomic<int> gArmState{0};
static_assert(std::atomic<int>::is_always_lock_free);

void Disarm() {
  int armed = 1;
  gArmState.compare_exchange_strong(armed, 0);
}

bool CopyPath(char (&to)[PATH_MAX], const std::string& from) {
  if (from.size() >= sizeof to) return false;
  std::memcpy(to, from.c_str(), from.size() + 1);
  return true;
}

// False when the paths do not fit or a handler is ending the process.
bool Arm(const std::string& run, const std::string& temp) {
  Disarm();
  if (gArmState.load() != 0) return false;
  if (!CopyPath(gRunPath, run) || !CopyPath(gTempPath, temp)) return false;
  gArmState.store(1);
  return true;
}

using qm::HoldEndingSignals;

// What names this process among all that may share a folder: this boot of
// this machine, the process-id namespace, the process id and its start time
// ("<boot>-<namespace>-<pid>-<start>"); "" when /proc cannot say it. A run
// folder's name carries it, so the next run can tell a folder whose process
// is gone from a live run's.
struct ProcessMark {
  std::string boot, space;  // boot and namespace: which processes the pid is of
  long long pid = 0;
  unsigned long long start = 0;
};

bool ReadSmallFile(const std::string& path, std::string& out) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > 16384) break;
  }
  ::close(fd);
  return !out.empty();
}

// The start time of a process from its /proc/<pid>/stat (field 22, after
// the name, which may hold blanks and parentheses): -1 when there is no
// such process, -2 when it cannot be told.
long long StartTimeOf(const std::string& statPath, long long* pid = nullptr) {
  std::string stat;
  if (!ReadSmallFile(statPath, stat)) return errno == ENOENT || errno == ESRCH ? -1 : -2;
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -2;
  if (pid != nullptr) *pid = std::atoll(stat.c_str());
  const char* p = stat.c_str() + close + 1;
  for (int field = 3; field < 22; ++field) {
    while (*p == ' ') ++p;
    while (*p != ' ' && *p != 0) ++p;
  }
  char* end = nullptr;
  const unsigned long long start = std::strtoull(p, &end, 10);
  return end == p ? -2 : static_cast<long long>(start);
}

// Read each time: a child forked meanwhile is another process.
ProcessMark ThisProcess() {
  ProcessMark m;
  std::string boot;
  long long pid = 0;
  const long long start = StartTimeOf("/proc/self/stat", &pid);
  char link[64];
  const ssize_t n = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
  // A /proc of another process-id namespace would name other processes.
  if (start < 0 || pid != ::getpid() || n <= 0 || !ReadSmallFile("/proc/sys/kernel/random/boot_id", boot))
    return m;
  for (char c : boot)
    if (std::isxdigit(static_cast<unsigned char>(c)) && m.boot.size() < 16) m.boot += c;
  for (ssize_t i = 0; i < n; ++i)
    if (std::isdigit(static_cast<unsigned char>(link[i]))) m.space += link[i];
  if (m.boot.size() != 16 || m.space.empty()) return ProcessMark{};
  m.pid = pid;
  m.start = static_cast<unsigned long long>(start);
  return m;
}

// "<boot>-<namespace>-": the part of the names that this process can judge.
std::string MarkScope(const ProcessMark& m) { return m.boot + "-" + m.space + "-"; }

// Removes the folders under parent named prefix + a mark of this boot and
// namespace whose process is gone. A folder whose process cannot be
// proved gone, another user's, a link or anything else is left as it is.
void RemoveDeadRunFolders(const std::string& parent, const char* prefix) {
  const ProcessMark self = ThisProcess();
  if (self.boot.empty()) return;
  const std::string lead = std::string(prefix) + MarkScope(self);
  DIR* d = ::opendir(parent.c_str());
  if (d == nullptr) return;
  std::vector<std::string> dead;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.compare(0, lead.size(), lead) != 0) continue;
    // "<pid>-<start>-<random>"
    const char* p = name.c_str() + lead.size();
    char* end = nullptr;
    const long long pid = std::strtoll(p, &end, 10);
    if (end == p || *end != '-' || pid <= 0) continue;
    p = end + 1;
    const unsigned long long start = std::strtoull(p, &end, 10);
    if (end == p || *end != '-') continue;
    if (pid == self.pid) continue;
    const long long now = StartTimeOf("/proc/" + std::to_string(pid) + "/stat");
    if (now == -2 || (now >= 0 && static_cast<unsigned long long>(now) == start)) continue;
    struct stat st {};
    const std::string path = parent + "/" + name;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    dead.push_back(path);
  }
  ::closedir(d);
  for (const std::string& path : dead) {
    std::error_code ec;
    fs::remove_all(path, ec);  // links in it are removed, not followed
  }
}

// A new folder of its own under parent, made only by this process (0700).
// The handler is armed for it (and for temp) only once it is made, with the
// ending signals held over both: a name another run took is never armed,
// and a signal between making and arming cannot leave the folder behind.
std::string MakeArmedDir(const std::string& parent, const char* prefix, const std::string& temp, bool makeTemp) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = parent + "/" + prefix;
    if (const ProcessMark self = ThisProcess(); !self.boot.empty())
      name += MarkScope(self) + std::to_string(self.pid) + "-" + std::to_string(self.start) + "-";
    for (int i = 0; i < 6; ++i) name += kChars[rd() % (sizeof kChars - 1)];
    const HoldEndingSignals hold;
    if (makeTemp && ::mkdir(temp.c_str(), 0777) != 0 && errno != EEXIST) break;
    if (::mkdir(name.c_str(), 0700) == 0) {
      if (Arm(name, temp)) return name;
      ::rmdir(name.c_str());
      break;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

// Deeper than the programs ever write into a run folder (bound images and
// the writer's temporary files lie in it directly), so a bound stack of
// buffers does: no allocation in the handler.
constexpr int kMaxRemoveDepth = 8;

// Async-signal-safe: raw directory reads, openat and unlinkat only. Empties
// the folder open at fd, folders in it down to kMaxRemoveDepth levels.
void EmptyFolder(int fd, int depth) {
  alignas(8) static char bufs[kMaxRemoveDepth][8192];
  char* buf = bufs[depth];
  // Reading on from where a removal left off may pass over an entry: read
  // again until a pass removes nothing.
  for (int pass = 0; pass < 64; ++pass) {
    bool removed = false;
    ::lseek(fd, 0, SEEK_SET);
    for (;;) {
      const long n = ::syscall(SYS_getdents64, fd, buf, sizeof bufs[0]);
      if (n <= 0) break;
      for (long at = 0; at < n;) {
        // linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
        unsigned short len;
        std::memcpy(&len, buf + at + 16, sizeof len);
        const char* name = buf + at + 19;
        at += len;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        if (::unlinkat(fd, name, 0) == 0) {
          removed = true;
          continue;
        }
        if (depth + 1 < kMaxRemoveDepth) {
          const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
          if (sub >= 0) {
            EmptyFolder(sub, depth + 1);
            ::close(sub);
          }
        }
        if (::unlinkat(fd, name, AT_REMOVEDIR) == 0) removed = true;
      }
    }
    if (!removed) break;
  }
}

void RemoveArmedFolders() {
  int armed = 1;
  if (!gArmState.compare_exchange_strong(armed, 2)) return;
  const int fd = ::open(gRunPath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    EmptyFolder(fd, 0);
    ::close(fd);
  }
  ::rmdir(gRunPath);
  if (gTempPath[0] != 0) ::rmdir(gTempPath);  // only when empty
}

}  // namespace

void RemoveRunFolderOnSignals() {
  qm::TakeProcessSignals();
  qm::AddSignalCleanup(RemoveArmedFolders);
}

namespace {

int gMadeFd = -1;

void TellMade(bool claim, const std::string& path, uint64_t dev, uint64_t ino) {
  std::string r = std::string(claim ? "C " : "T ") + std::to_string(dev) + " " + std::to_string(ino) + " ";
  if (path.empty() || path[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return;
    r += std::string(cwd) + "/";
  }
  r += path;
  r += '\0';
  // One write, no longer than the pipe keeps whole: records never mix.
  if (r.size() > PIPE_BUF) return;
  while (::write(gMadeFd, r.data(), r.size()) < 0 && errno == EINTR) {
  }
}

}  // namespace

void TellMadeFiles() {
  const char* v = std::getenv(kMadeFilesFdVariable);
  if (v == nullptr) return;
  char* end = nullptr;
  const long fd = std::strtol(v, &end, 10);
  ::unsetenv(kMadeFilesFdVariable);
  struct stat st {};
  if (end == v || *end != 0 || fd < 0 || fd > INT_MAX || ::fstat(static_cast<int>(fd), &st) != 0 ||
      !S_ISFIFO(st.st_mode))
    return;
  gMadeFd = static_cast<int>(fd);
  ::fcntl(gMadeFd, F_SETFD, FD_CLOEXEC);
  qm::SetMadeFileHook(TellMade);
}

void RemoveRunFolderAtOnce() {
  RemoveArmedFolders();
  qm::RemovePendingTempFiles();
}

void HoldOutsideSignals(bool hold) {
  sigset_t set;
  ::sigemptyset(&set);
  // Not the faults: one the thread causes while it holds them would end
  // the process at once, before any clean-up or a sanitizer's report.
  for (int s : qm::EndingSignals())
    if (!qm::IsFaultSignal(s)) ::sigaddset(&set, s);
  ::pthread_sigmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

RunFolder MakeRunFolder(const std::u16string& appTemp) {
  RunFolder f;
  std::string temp = qm::ToNative(appTemp);
  struct stat st {};
  const bool haveTemp = ::stat(temp.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (haveTemp) RemoveDeadRunFolders(temp, "run-");
  std::string dir = MakeArmedDir(temp, "run-", temp, !haveTemp);
  if (!dir.empty()) {
    f.tempDir = appTemp;
  } else {
    if (!haveTemp) ::rmdir(temp.c_str());  // only when it was made here, and is empty
    RemoveDeadRunFolders(SystemTempDir(), "QuillmereSub-");
    dir = MakeArmedDir(SystemTempDir(), "QuillmereSub-", std::string(), false);
  }
  if (!dir.empty()) f.path = qm::FromNative(dir) + u"/";
  return f;
}

RunFolder MakeTempRunFolder(const char* prefix) {
  RunFolder f;
  RemoveDeadRunFolders(SystemTempDir(), prefix);
  const std::string dir = MakeArmedDir(SystemTempDir(), prefix, std::string(), false);
  if (!dir.empty()) f.path = qm::FromNative(dir) + u"/";
  return f;
}

void RemoveRunFolder(RunFolder& f) {
  // Disarmed only once removed: a signal meanwhile still finishes the job.
  const bool armedForThis =
      !f.path.empty() && gArmState.load() == 1 && qm::ToNative(f.path) == std::string(gRunPath) + "/";
  if (!f.path.empty()) {
    std::error_code ec;
    // The folder is this run's alone; remove_all does not follow links.
    fs::remove_all(qm::ToNative(f.path), ec);
  }
  if (!f.tempDir.empty()) ::rmdir(qm::ToNative(f.tempDir).c_str());  // only when empty
  if (armedForThis) Disarm();
  f.path.clear();
  f.tempDir.clear();
}

bool ReadAnsiLines(const std::u16string& path, std::vector<std::u16string>& lines) {
  lines.clear();
  std::vector<uint8_t> bytes;
  if (path.empty() || !qm::ReadFileBytes(qm::ToNative(path), bytes, uint64_t(64) << 20)) return false;
  size_t start = 0;
  auto emit = [&](size_t end) {
    lines.push_back(qm::AnsiBytesToStr(std::span<const uint8_t>(bytes.data() + start, end - start)));
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      emit(i);
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < bytes.size()) emit(bytes.size());
  return true;
}

std::u16string FindFileNoCase(const std::u16string& path) {
  if (path.empty() || path.find(u'\0') != std::u16string::npos) return {};
  if (qm::IsFile(path)) return path;
  const bool absolute = path[0] == u'/' || path[0] == u'\\';
  std::vector<std::u16string> parts = SplitParts(path);
  if (parts.empty()) return {};
  std::string cur = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string exact = cur + qm::ToNative(parts[i]);
    std::string name;
    struct stat st {};
    if (::stat(exact.c_str(), &st) == 0) {
      name = qm::ToNative(parts[i]);
    } else if (!MatchEntry(cur, parts[i], name)) {
      return {};
    }
    cur += name;
    if (i + 1 < parts.size()) cur += "/";
  }
  std::u16string r = qm::FromNative(cur);
  return qm::IsFile(r) ? r : std::u16string();
}

std::u16string ProgramPath(const char* argv0) {
  std::string a = argv0 != nullptr ? argv0 : "";
  std::error_code ec;
  if (a.find('/') == std::string::npos) {
    // Started through PATH: find it there as the shell did.
    const char* pathEnv = std::getenv("PATH");
    const std::string_view p = pathEnv != nullptr ? pathEnv : "";
    size_t s = 0;
    while (!a.empty() && s <= p.size()) {
      size_t e = p.find(':', s);
      if (e == std::string_view::npos) e = p.size();
      fs::path cand = e > s ? fs::path(p.substr(s, e - s)) : fs::path(".");
      cand /= a;
      if (::access(cand.c_str(), X_OK) == 0) {
        a = cand.string();
        break;
      }
      s = e + 1;
    }
  }
  if (a.find('/') == std::string::npos) {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return qm::FromNative(std::string(buf, static_cast<size_t>(n)));
  }
  fs::path abs = fs::absolute(fs::path(a), ec);
  if (ec) return qm::FromNative(a);
  return qm::FromNative(abs.lexically_normal().string());
}
