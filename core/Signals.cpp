#include "core/Signals.h"

#include "core/FileIO.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <ucontext.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <new>

namespace qm {

namespace {

// A guarded mapping's range is published and withdrawn under a sequence
// count: odd while its two halves change. The handler passes over a slot
// that is changing or changed while it was read, so it never sees one
// mapping's begin with another's end. A slot that is changing holds no
// mapping a reader touches: it is published before its reader gets it and
// withdrawn after.
struct GuardSlot {
  std::atomic<bool> used{false};
  std::atomic<uint64_t> seq{0};
  std::atomic<uintptr_t> begin{0}, end{0};
  std::atomic<bool> lost{false};
};
static_assert(std::atomic<uintptr_t>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free);
constexpr int kGuardSlots = 64;
GuardSlot gSlots[kGuardSlots];
std::atomic<uintptr_t> gPage{4096};
std::atomic<void (*)(bool)> gStepHook{nullptr};

std::mutex gTakeMu;
// What each signal did before the handler came, written once, before the
// handler for it is in place, and never again.
struct sigaction gBefore[_NSIG];
std::atomic<bool> gTaken[_NSIG];
// A one-shot earlier handler (SA_RESETHAND) that has run: the kernel would
// have put back the default, so that is what stands before ours now.
std::atomic<bool> gSpent[_NSIG];
// Whether the program took its signals: only then does a signal clean up
// and end the process.
std::atomic<bool> gOwned{false};

constexpr int kMaxSteps = 8;
std::atomic<void (*)()> gSteps[kMaxSteps];
std::atomic<int> gStepCount{0};
std::atomic<int> gCleanup{0};  // 0 not begun, 1 under way, 2 done
static_assert(std::atomic<void (*)()>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

// Zeros in place of the pages of the guarded mapping that holds a, from
// its page to the mapping's end; false when no guarded mapping holds it.
bool MendGuardedFault(uintptr_t a) {
  for (GuardSlot& s : gSlots) {
    const uint64_t seq = s.seq.load();
    if ((seq & 1) != 0) continue;
    const uintptr_t b = s.begin.load(), e = s.end.load();
    if (s.seq.load() != seq || a < b || a >= e) continue;
    const uintptr_t page = gPage.load();
    const uintptr_t from = a / page * page;
    void* z = ::mmap(reinterpret_cast<void*>(from), e - from, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (z == MAP_FAILED) return false;
    s.lost.store(true);
    return true;
  }
  return false;
}

// The clean-up, run once: a thread that comes to it while another runs it
// waits until it is done.
void CleanUpOnce() {
  int idle = 0;
  if (gCleanup.compare_exchange_strong(idle, 1)) {
    const int n = gStepCount.load();
    for (int i = 0; i < n; ++i)
      if (void (*step)() = gSteps[i].load()) step();
    gCleanup.store(2);
    return;
  }
  while (gCleanup.load() != 2) ::poll(nullptr, 0, 1);
}

bool WasIgnored(int sig) {
  return (gBefore[sig].sa_flags & SA_SIGINFO) == 0 && gBefore[sig].sa_handler == SIG_IGN;
}

// Whether sig, ignored at the start, is still to be ignored now. Not a
// SIGABRT the process sent itself: abort() ends the process whatever the
// disposition, and then without the clean-up unless it is taken here.
bool StillIgnored(int sig, const siginfo_t* info) {
  if (!WasIgnored(sig)) return false;
  if (sig != SIGABRT || info == nullptr) return true;
  return !((info->si_code == SI_TKILL || info->si_code == SI_USER) && info->si_pid == ::getpid());
}

// What the program found for sig before it took it, put back.
void PutBack(int sig) {
  struct sigaction before = gBefore[sig];
  if (gSpent[sig].load() || ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_IGN)) {
    before.sa_flags = 0;
    before.sa_handler = SIG_DFL;
  }
  ::sigaction(sig, &before, nullptr);
}

// Runs the handler that was there before for sig, as the kernel would have
// run it, leaving ours in place: under the interrupted code's mask, the
// handler's own and sig (unless SA_NODEFER), so that one that leaves by
// longjmp leaves nothing of ours blocked; a one-shot handler only once.
// False when there was none to run (the default, a one-shot handler that
// has run, or an ignored fault, which the kernel would not have ignored).
bool HandOn(int sig, bool fault, siginfo_t* info, void* context) {
  const struct sigaction& before = gBefore[sig];
  const bool info3 = (before.sa_flags & SA_SIGINFO) != 0;
  if (gSpent[sig].load()) return false;
  if (!info3 && before.sa_handler == SIG_DFL) return false;
  if (!info3 && before.sa_handler == SIG_IGN) return !fault;
  if ((before.sa_flags & SA_RESETHAND) != 0 && gSpent[sig].exchange(true)) return false;
  sigset_t was;
  ::pthread_sigmask(SIG_SETMASK, nullptr, &was);
  sigset_t mask = context != nullptr ? static_cast<const ucontext_t*>(context)->uc_sigmask : was;
  ::sigorset(&mask, &mask, &before.sa_mask);
  if ((before.sa_flags & SA_NODEFER) == 0) ::sigaddset(&mask, sig);
  ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  if (info3) before.sa_sigaction(sig, info, context);
  else before.sa_handler(sig);
  ::pthread_sigmask(SIG_SETMASK, &was, nullptr);
  return true;
}

void OnSignal(int sig, siginfo_t* info, void* context) {
  const int err = errno;
  // A trap or a refused system call does not happen again on return.
  const bool fault = IsFaultSignal(sig) && sig != SIGTRAP && sig != SIGSYS && info != nullptr && info->si_code > 0;
  if (fault && sig == SIGBUS && MendGuardedFault(reinterpret_cast<uintptr_t>(info->si_addr))) {
    errno = err;
    return;  // the access runs again, on zeros
  }
  // Sent, not caused, and ignored by whoever started us: still ignored.
  if (!fault && StillIgnored(sig, info)) {
    errno = err;
    return;
  }
  const bool owned = gOwned.load();
  if (!owned && HandOn(sig, fault, info, context)) {
    // Only the mappings' guard is ours, and it stays for the mappings to come.
    errno = err;
    return;
  }
  if (owned) CleanUpOnce();
  if (fault) {
    PutBack(sig);
    errno = err;
    return;  // faults again, under what was there before
  }
  if (!owned) {
    PutBack(sig);
    ::raise(sig);
    errno = err;
    return;
  }
  // End as the signal would have ended us, core dump and all.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
  sigset_t self;
  ::sigemptyset(&self);
  ::sigaddset(&self, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &self, nullptr);
  ::_exit(128 + sig);  // not reached
}

// Puts the handler in place for sig, once; under gTakeMu. An ending signal
// that is ignored stays so, unless only the mappings' guard asks.
void Take(int sig, bool evenIgnored) {
  if (gTaken[sig].load()) return;
  struct sigaction sa {};
  sa.sa_sigaction = OnSignal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
  // While it runs, no ending signal enters it again on this thread.
  ::sigemptyset(&sa.sa_mask);
  for (int s : EndingSignals()) ::sigaddset(&sa.sa_mask, s);
  if (::sigaction(sig, nullptr, &gBefore[sig]) != 0) return;
  // A fault the thread causes ends it even where ignored, as abort() does:
  // those are taken.
  if (!evenIgnored && !IsFaultSignal(sig) && sig != SIGABRT && WasIgnored(sig)) return;
  if (::sigaction(sig, &sa, nullptr) == 0) gTaken[sig].store(true);
}

size_t SignalStackSize() {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  // The clean-up and a sanitizer's report on top of what the system asks.
  size_t size = std::max<size_t>(size_t(128) << 10, size_t(4) * static_cast<size_t>(SIGSTKSZ));
  return (size + page - 1) / page * page;
}

void RemovePendingStep() { RemovePendingTempFiles(); }

// Under gTakeMu.
bool AddStep(void (*step)()) {
  const int i = gStepCount.load();
  if (i >= kMaxSteps) return false;
  for (int k = 0; k < i; ++k)
    if (gSteps[k].load() == step) return true;
  gSteps[i].store(step);
  gStepCount.store(i + 1);
  return true;
}

}  // namespace

void TakeProcessSignals() {
  const std::lock_guard<std::mutex> lock(gTakeMu);
  if (gOwned.load()) return;
  gPage.store(static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE)));
  AddStep(RemovePendingStep);
  // The main thread's, in static storage and never given back: a signal
  // during the process's exit still has it.
  alignas(ThreadSignalStack) static unsigned char mainStack[sizeof(ThreadSignalStack)];
  new (mainStack) ThreadSignalStack;
  for (int s : EndingSignals()) Take(s, false);
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  gOwned.store(true);
}

ThreadSignalStack::ThreadSignalStack() {
  stack_t now {};
  if (::sigaltstack(nullptr, &now) != 0 || (now.ss_flags & SS_DISABLE) == 0) return;  // one is there (a sanitizer's)
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const size_t size = SignalStackSize();
  void* map = ::mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (map == MAP_FAILED) return;
  // A page below it that faults, so that a handler too deep ends there.
  ::mprotect(map, page, PROT_NONE);
  stack_t ss {};
  ss.ss_sp = static_cast<char*>(map) + page;
  ss.ss_size = size;
  if (::sigaltstack(&ss, nullptr) != 0) {
    ::munmap(map, size + page);
    return;
  }
  map_ = map;
  size_ = size + page;
}

ThreadSignalStack::~ThreadSignalStack() {
  if (map_ == nullptr) return;
  stack_t now {};
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  if (::sigaltstack(nullptr, &now) != 0 || now.ss_sp != static_cast<char*>(map_) + page ||
      (now.ss_flags & SS_ONSTACK) != 0)
    return;
  stack_t off {};
  off.ss_flags = SS_DISABLE;
  if (::sigaltstack(&off, nullptr) == 0) ::munmap(map_, size_);
}

bool AddSignalCleanup(void (*step)()) {
  const std::lock_guard<std::mutex> lock(gTakeMu);
  return AddStep(step);
}

int GuardMapping(const void* p, size_t size) {
  {
    const std::lock_guard<std::mutex> lock(gTakeMu);
    if (!gTaken[SIGBUS].load()) {
      gPage.store(static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE)));
      Take(SIGBUS, true);
    }
  }
  for (int i = 0; i < kGuardSlots; ++i) {
    GuardSlot& s = gSlots[i];
    bool free = false;
    if (!s.used.compare_exchange_strong(free, true)) continue;
    s.lost.store(false);
    s.seq.fetch_add(1);
    s.begin.store(reinterpret_cast<uintptr_t>(p));
    if (void (*hook)(bool) = gStepHook.load()) hook(false);
    s.end.store(reinterpret_cast<uintptr_t>(p) + size);
    s.seq.fetch_add(1);
    return i;
  }
  return -1;
}

void UnguardMapping(int i) {
  GuardSlot& s = gSlots[i];
  s.seq.fetch_add(1);
  s.begin.store(0);
  if (void (*hook)(bool) = gStepHook.load()) hook(true);
  s.end.store(0);
  s.seq.fetch_add(1);
  s.used.store(false);
}

bool GuardedMappingLost(int i) { return gSlots[i].lost.load(); }

void SetGuardStepHook(void (*hook)(bool)) { gStepHook.store(hook); }

}  // namespace qm
