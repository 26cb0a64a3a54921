#pragma once
// What the command-line tools share: how they read their arguments, how they
// say what went wrong, and their exit statuses (0 done, 1 the work failed,
// 2 a bad command line).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "core/FileIO.h"
#include "core/Signals.h"

namespace qmtool {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

// Whether name ends in "." and ext (lower case), in any letter case.
inline bool EndsInExtension(const std::string& name, const std::string& ext) {
  if (name.size() < ext.size() + 1 || name[name.size() - ext.size() - 1] != '.') return false;
  for (size_t i = 0; i < ext.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[name.size() - ext.size() + i])) != ext[i]) return false;
  return true;
}

// Why a drawing could not be read, to follow "cannot read the ...": it
// changed while it was read, memory ran out (once EndUncaughtFailures was
// called), or it is damaged.
inline std::string ReadFailure(const std::string& path) {
  if (qm::ChangedWhileRead(path)) return std::string(": ") + qm::kDrawingChangedText;
  if (qm::MemoryRanOut()) return ": not enough memory";
  return " (damaged or unsupported)";
}

namespace detail {
inline const char* gToolName = "";
inline void (*gCleanUp)() = nullptr;
inline std::atomic<bool> gFailed{false};  // a failure was said
}  // namespace detail

// From now on memory that runs out is told from damage (qm::MemoryRanOut),
// and a failure that nothing caught (memory or threads that ran out inside
// a library) ends the tool with its reason in one line and status 1, not
// by SIGABRT: cleanUp (async-signal-safe, may be nullptr) first removes
// what the run left.
inline void EndUncaughtFailures(const char* name, void (*cleanUp)()) {
  detail::gToolName = name;
  detail::gCleanUp = cleanUp;
  qm::NoteFailedAllocations();
  std::set_terminate([] {
    std::string why = "an unexpected failure";
    if (const std::exception_ptr e = std::current_exception()) {
      try {
        std::rethrow_exception(e);
      } catch (const std::bad_alloc&) {
        why = "not enough memory";
      } catch (const std::system_error& x) {
        why = x.code().message();
      } catch (const std::exception& x) {
        why = x.what();
      } catch (...) {
      }
    }
    std::fprintf(stderr, "%s: %s\n", detail::gToolName, why.c_str());
    std::fflush(stderr);
    if (detail::gCleanUp != nullptr) detail::gCleanUp();
    std::_Exit(kFailed);
  });
}

// Why a drawing cannot be read: "" when it opens as a regular file. Opened
// without waiting, and a FIFO or device refused, so that no read hangs.
inline std::string OpenProblem(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  const int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  const bool regular = err == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return err != 0 ? std::strerror(err) : regular ? "" : "not a regular file";
}

// A file's name as a message shows it: an empty one as ''.
inline std::string Shown(const std::string& path) { return path.empty() ? "''" : path; }

// Standard output's reader has gone (the pipe's other end closed, as by
// `| head`): nothing more can be said to anyone, so the tool ends at once,
// quietly, what its run left removed first, with the status its run has
// so far: 0, or 1 once a failure was said. The process's signals stay with
// their one owner: SIGPIPE is not put back to end it by that signal.
[[noreturn]] inline void ReaderGone() {
  if (detail::gCleanUp != nullptr) detail::gCleanUp();
  std::_Exit(detail::gFailed.load() ? kFailed : kDone);
}

class Cli {
 public:
  // usage: the "usage: ..." line with its newline; help: what follows it for --help.
  // Takes the process's signals (qm::TakeProcessSignals): a tool's Cli is
  // made before its main, and so before any thread, and with it SIGPIPE is
  // ignored, so that a reader gone ends the tool as ReaderGone says.
  Cli(const char* name, const char* usage, const char* help = "") : name_(name), usage_(usage), help_(help) {
    qm::TakeProcessSignals();
  }

  // The work failed: "NAME: what" on standard error.
  int Fail(const std::string& what) const {
    detail::gFailed.store(true);
    std::fprintf(stderr, "%s: %s\n", name_, what.c_str());
    return kFailed;
  }

  // printf to standard output. A failed write's reason is kept for
  // EndOutput the moment it happens, as later calls may leave none behind;
  // a reader that has gone ends the tool at once (see ReaderGone).
  __attribute__((format(printf, 2, 3))) void Print(const char* format, ...) const {
    va_list ap;
    va_start(ap, format);
    errno = 0;
    const int n = std::vprintf(format, ap);
    va_end(ap);
    if (n < 0 || std::ferror(stdout)) Failed(errno);
  }
  void Put(const char* text) const {
    errno = 0;
    if (std::fputs(text, stdout) < 0 || std::ferror(stdout)) Failed(errno);
  }

  // Sends what was printed on its way.
  void Flush() const {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) Failed(errno);
  }

  // Standard output written out: status, or the failure with its reason
  // when not all that was printed there reached it.
  int EndOutput(int status) const {
    Flush();
    if (!std::ferror(stdout)) return status;
    return Fail(std::string("cannot write to standard output: ") +
                (outErr_ != 0 ? std::strerror(outErr_) : "a write failed"));
  }

  int BadUsage(const std::string& what) const {
    std::fprintf(stderr, "%s: %s\n%sTry '%s --help'.\n", name_, what.c_str(), usage_, name_);
    return kBadUsage;
  }

  // An option: the whole argument, and the one after it (nullptr when none),
  // which it takes by setting tookNext. Gives what is wrong, or "".
  using Option = std::function<std::string(const std::string& arg, const char* next, bool& tookNext)>;

  // Sorts argv into operands and options. Every argument that starts with
  // '-' is an option up to "--", unless an option took it as its value; a
  // lone '-' is refused, as no tool reads standard input. Gives -1 to go on, else the status to end with (after
  // --help, or a bad option).
  int Read(int argc, char** argv, std::vector<std::string>& operands, const Option& option = {}) const {
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      if (a == "-") return BadUsage("'-' is no file: standard input is not read (name a file called - as ./-)");
      if (optionsEnd || a[0] != '-') {
        operands.push_back(a);
        continue;
      }
      if (a == "--") {
        optionsEnd = true;
        continue;
      }
      if (a == "--help" || a == "-h") {
        Put(usage_);
        Put(help_);
        return EndOutput(kDone);
      }
      bool tookNext = false;
      const std::string err = option ? option(a, i + 1 < argc ? argv[i + 1] : nullptr, tookNext)
                                     : "unknown option " + a;
      if (!err.empty()) return BadUsage(err);
      if (tookNext) ++i;
    }
    return -1;
  }

  // A bad count of operands: what is missing (the names of the ones not
  // given) or the first one too many; "" when the count is right.
  static std::string CountError(const std::vector<std::string>& operands, const std::vector<const char*>& names,
                                size_t least, size_t most) {
    if (operands.size() > most) return "extra argument '" + operands[most] + "'";
    if (operands.size() >= least) return "";
    std::string missing;
    for (size_t k = operands.size(); k < least; ++k)
      missing += (missing.empty() ? "" : k + 1 == least ? " and " : ", ") + std::string(names[k]);
    return "missing " + missing;
  }

 private:
  const char* name_;
  const char* usage_;
  const char* help_;
  void Failed(int err) const {
    if (err == EPIPE) ReaderGone();
    if (outErr_ == 0) outErr_ = err;
  }

  mutable int outErr_ = 0;
};

}  // namespace qmtool
