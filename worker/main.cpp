// QuillmereSub: converts one drawing per run, started by Quillmere with the
// launch token, the launch time, the source and the destination.
//
// No Qt in the program itself: the conversion starts on a thread of its own
// at once, while the main thread loads the window module (and with it Qt,
// whose loading alone takes longer than converting a small drawing). The
// copy is put in place as soon as it is done, window or not. Where no window
// can be shown at all the module is left out and the run goes on without
// it; where one was expected and is not up soon after the run, the worker
// ends without it.
#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <new>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/FileIO.h"
#include "core/Func_2.h"
#include "core/RunPieces.h"
#include "core/Signals.h"
#include "worker/DisplayReach.h"
#include "worker/QtRuntimeDir.h"
#include "worker/RunFolder.h"
#include "worker/Unit1.h"
#include "worker/WindowModule.h"

namespace {

// The form's view while it runs: the log kept for the window, each line also
// on standard output at once. The worker draws nothing, so Image1 keeps no
// bitmap.
class TRunLog : public TFormView {
 public:
  void MemoClear() override {
    std::lock_guard<std::mutex> g(m_);
    lines_.clear();
  }
  void MemoAdd(const std::u16string& line) override {
    {
      std::lock_guard<std::mutex> g(m_);
      lines_.push_back(line);
    }
    const std::string s = qm::U8(line);
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  void ImageClear(uint32_t) override {}

  // Read once the run has ended: nothing adds lines then.
  size_t Count() {
    std::lock_guard<std::mutex> g(m_);
    return lines_.size();
  }
  const std::u16string& Line(size_t i) {
    std::lock_guard<std::mutex> g(m_);
    return lines_[i];
  }

 private:
  std::mutex m_;
  std::vector<std::u16string> lines_;
};

// How long a window that was expected may take to come up once the run has
// ended. Qt waits on a display that stops answering for good; the copy is
// written by then, so only the window is given up.
constexpr auto kWindowWait = std::chrono::seconds(5);
constexpr const char* kWindowLate = "it did not come up within 5 s of the end of the run";

// The run's thread and the main thread meet here. The run's thread, once
// the run has ended, waits for the window or for the main thread to take
// over the end; when neither comes in time it ends the worker itself.
struct Run {
  TRunLog log;
  std::mutex m;
  std::condition_variable cv;
  bool windowUp = false;  // shown, or none to wait for
  bool ended = false;
  bool takenOver = false;  // the main thread ends the worker
  bool gaveUp = false;     // the run's thread ends it
  bool released = false;   // the main thread takes signals again: the run's thread may go
  std::thread thread;
  bool joined = false;
  TForm1* form = nullptr;

  void WindowUp() {
    {
      std::lock_guard<std::mutex> g(m);
      windowUp = true;
    }
    cv.notify_all();
  }
  void Ended() {
    {
      std::lock_guard<std::mutex> g(m);
      ended = true;
    }
    cv.notify_all();
  }
  // On the run's thread after the run: true when the window did not come up
  // in time and the main thread has not taken over, so this thread ends the
  // worker. Else it stays, taking the signals, until released.
  bool WaitForWindow() {
    std::unique_lock<std::mutex> l(m);
    if (!cv.wait_for(l, kWindowWait, [this] { return windowUp || takenOver; })) {
      gaveUp = true;
      return true;
    }
    cv.wait(l, [this] { return released; });
    return false;
  }
  // On the main thread: waits for the run's end and takes the end over,
  // unless the run's thread already did (it then ends the process).
  void Join() {
    if (joined) return;
    {
      std::unique_lock<std::mutex> l(m);
      cv.wait(l, [this] { return ended; });
      if (gaveUp) {
        l.unlock();
        for (;;) ::pause();
      }
      takenOver = true;
    }
    cv.notify_all();
    HoldOutsideSignals(false);
    {
      std::lock_guard<std::mutex> g(m);
      released = true;
    }
    cv.notify_all();
    if (thread.joinable()) thread.join();
    joined = true;
  }
};

// The module lies beside the real program file (links resolved), never
// where the current folder or the environment would point.
std::string WindowModulePath() {
  std::string exe(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  if (n <= 0) return {};
  exe.resize(static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1) + kQmWorkerWindowFile;
}

// The one line on standard error, then the form's close and the status.
// One line when nothing was written, saying why; a window that did not come
// up is said in it, or alone after a copy.
int EndRun(TForm1& form, bool shown, const std::string& why) {
  std::string said = form.DestinationWritten() ? std::string() : form.Complaint();
  if (!form.DestinationWritten() && said.empty()) said = "QuillmereSub: nothing written";
  if (!shown) {
    const std::string window = "the window could not be shown (" + (why.empty() ? std::string("refused") : why) + ")";
    said = said.empty() ? "QuillmereSub: " + window : said + "; " + window;
  }
  if (!said.empty()) {
    std::fprintf(stderr, "%s\n", said.c_str());
    std::fflush(stderr);
  }
  form.FormClose();  // files, folders and output are all done after it
  return form.DestinationWritten() ? 0 : 1;
}

// Ends the worker without its window once the run is over, with the run's
// status and the worker's own line, whatever thread Qt failed on.
[[noreturn]] void EndWithoutWindow(Run& run, const char* why) {
  static std::atomic<bool> ending{false};
  if (ending.exchange(true)) {
    for (;;) ::pause();  // the first one ends the process
  }
  run.WindowUp();
  run.Join();
  const int status = EndRun(*run.form, false, why);
  std::fflush(nullptr);
  ::_exit(status);
}

constexpr const char* kQtFailed = "Qt could not start on this display";

// A failure no step of the run caught, in words.
std::string FailureText(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return "not enough memory";
  if (const auto* s = dynamic_cast<const std::system_error*>(&e)) return s->code().message();
  return e.what();
}

std::atomic<Run*> gRun{nullptr};  // for an exit that Qt calls while the run is under way

}  // namespace

int main(int argc, char** argv) {
  // One run, then the process ends: memory is never handed back meanwhile.
  // Each large block mapped and unmapped on its own would take the address
  // space's lock and interrupt every processor the threads run on.
  ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
  std::vector<std::u16string> args;
  args.push_back(ProgramPath(argc > 0 ? argv[0] : nullptr));
  for (int i = 1; i < argc; ++i) args.push_back(qm::FromNative(argv[i]));

  RemoveRunFolderOnSignals();
  // Should it be killed outright, the launcher removes what it made.
  TellMadeFiles();
  // Memory that runs out is said as such, not as a damaged drawing; where
  // nothing catches it, the abort that follows still cleans up.
  qm::NoteFailedAllocations();
  std::set_terminate([] {
    if (const std::exception_ptr e = std::current_exception()) {
      try {
        std::rethrow_exception(e);
      } catch (const std::bad_alloc&) {
        static const char kSaid[] = "QuillmereSub: not enough memory\n";
        (void)!::write(STDERR_FILENO, kSaid, sizeof kSaid - 1);
      } catch (const std::exception& x) {
        const std::string said = "QuillmereSub: " + std::string(x.what()) + "\n";
        (void)!::write(STDERR_FILENO, said.data(), said.size());
      } catch (...) {
      }
    }
    std::abort();
  });
  // Whatever else goes wrong, the copy never takes the source's place.
  if (argc == 5) qm::ProtectFromWrites(argv[3]);
  Run run;
  TForm1 form(run.log, std::move(args));
  run.form = &form;
  // Qt ends a process whose display connection broke by exit(): the run
  // still finishes and gives the status.
  gRun = &run;
  std::atexit([] {
    if (Run* r = gRun.load()) EndWithoutWindow(*r, "Qt ended the program: its display connection broke");
  });
  // The process ends right after the form's close: freeing a large drawing
  // piece by piece, and what the libraries would do at exit (Qt's most of
  // all), only give back memory that the end of the process gives back at
  // once. Checked builds free everything and end as usual, so leaks show.
#if !defined(__SANITIZE_ADDRESS__)
  form.LeaveModelsToProcessEnd();
#endif
  // What the run needs of the dynamic loader is taken before the window
  // module loads, as the loader makes everyone else wait meanwhile: the code
  // page converter and, since a large drawing is read and written on several
  // threads, those threads. Before them, while no other thread reads the
  // environment, the folder the window's Qt keeps its runtime files in.
  if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
      std::getenv("QT_QPA_PLATFORM") != nullptr)
    NameQtRuntimeDir();
  qm::LoadAnsiConverter();
  struct stat src {};
  if (argc == 5 && ::stat(argv[3], &src) == 0 && src.st_size >= (off_t(4) << 20)) qm::PrepareThreads();
  auto convert = [&form, &run] {
    // A drawing nested deep enough to overflow this stack still cleans up.
    const qm::ThreadSignalStack altStack;
    // What the run could not survive (memory that ran out where nothing
    // else caught it) ends it with its reason, its files cleaned up.
    try {
      form.FormCreate();
      form.FormShow();
    } catch (const std::exception& e) {
      form.RunFailed(FailureText(e));
    }
    run.Ended();
    // Stays, taking the signals, until the main thread takes them again: a
    // window still starting must not leave the worker deaf to them. A window
    // that never comes up (Qt waiting on a display that stopped answering)
    // must not keep the worker from ending either: the main thread is then
    // stuck in Qt, so this one ends the process.
    if (run.WaitForWindow()) {
      const int status = EndRun(form, false, kWindowLate);
      std::fflush(nullptr);
      ::_exit(status);
    }
  };
  try {
    run.thread = std::thread(convert);
  } catch (const std::system_error& e) {
    // No memory or no room for one more thread: nothing was converted.
    gRun = nullptr;
    form.RunFailed("the conversion could not start: its thread could not be made (" + FailureText(e) + ")");
    std::fprintf(stderr, "%s\n", form.Complaint().c_str());
    form.FormClose();
    return 1;
  }
  // Named, so the run's thread can be told apart (a fault's signal goes to it).
  ::pthread_setname_np(run.thread.native_handle(), "convert");
  // Until the run has ended only its thread takes a signal from outside (Qt's
  // threads, made from this one, never do).
  HoldOutsideSignals(true);

  bool shown = false;
  // Where no window can be shown, Qt would end the process or wait for
  // good: the module is then not loaded at all.
  std::string why = WhyNoWindow();
  const std::string module = why.empty() ? WindowModulePath() : std::string();
  void* lib = module.empty() ? nullptr : ::dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
  auto* entry = lib ? reinterpret_cast<QmWorkerWindowEntryFn>(::dlsym(lib, kQmWorkerWindowEntry)) : nullptr;
  if (entry != nullptr) {
    QmWorkerWindowHost host{};
    host.version = kQmWorkerWindowVersion;
    host.programName = argc > 0 ? argv[0] : nullptr;
    host.context = &run;
    host.windowShown = [](void* c) {
      EndDisplayCheck();  // Qt holds its own connection now
      static_cast<Run*>(c)->WindowUp();
    };
    host.waitForRun = [](void* c) { static_cast<Run*>(c)->Join(); };
    host.lineCount = [](void* c) { return static_cast<Run*>(c)->log.Count(); };
    host.line = [](void* c, size_t i, size_t* len) {
      const std::u16string& l = static_cast<Run*>(c)->log.Line(i);
      *len = l.size();
      return l.data();
    };
    host.platformFailed = [](void* c) { EndWithoutWindow(*static_cast<Run*>(c), kQtFailed); };
    shown = entry(&host) == 0;
  } else if (why.empty()) {
    why = lib ? "no entry" : (module.empty() ? "no program path" : ::dlerror());
  }
  // Without a window the conversion still ends and counts.
  run.WindowUp();
  run.Join();
  gRun = nullptr;
  const int status = EndRun(form, shown, why);
#if !defined(__SANITIZE_ADDRESS__)
  std::fflush(nullptr);
  ::_exit(status);
#endif
  return status;
}
