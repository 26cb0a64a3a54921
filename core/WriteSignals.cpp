// The signals that end a program, and the temporary files of the writes
// under way, which a handler of those signals removes.
#include "core/FileIO.h"
#include "core/WriteInternal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <limits.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <semaphore>

namespace qm {

namespace {

struct SignalList {
  int sig[64];
  size_t n = 0;
};

SignalList MakeEndingSignals() {
  SignalList l;
  for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
                SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS})
    l.sig[l.n++] = s;
  // The C library keeps the lowest few for itself; SIGRTMIN says where ours begin.
  for (int s = SIGRTMIN; s <= SIGRTMAX && l.n < std::size(l.sig); ++s) l.sig[l.n++] = s;
  return l;
}

}  // namespace

std::span<const int> EndingSignals() {
  static const SignalList list = MakeEndingSignals();
  return {list.sig, list.n};
}

bool IsFaultSignal(int sig) {
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP || sig == SIGSYS;
}

HoldEndingSignals::HoldEndingSignals() {
  sigset_t set;
  ::sigemptyset(&set);
  for (int s : EndingSignals()) ::sigaddset(&set, s);
  ::pthread_sigmask(SIG_BLOCK, &set, &old_);
}

HoldEndingSignals::~HoldEndingSignals() {
  const int err = errno;
  ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  errno = err;
}

// The temporary files of the writes under way, one slot each: 0 free, 1 a
// file being made under it, 2 names a pending file, 3 the name is a signal
// handler's. A name is written only while its slot is 0 or 1, which the
// handler never reads, so it never sees one half written.
struct PendingName {
  std::atomic<int> state{0};
  int dir = -1;  // the folder that holds it
  char name[32];
};
static_assert(std::atomic<int>::is_always_lock_free);
namespace {
PendingName gPending[kMaxPendingWrites];
// Free slots: a write past the last one waits for one to come free.
std::counting_semaphore<kMaxPendingWrites> gFreeSlots(kMaxPendingWrites);
}  // namespace

namespace {

constexpr char kTempLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kTempRandom = 12;

// Into out: "." + 12 random letters and digits + ".tmp".
void TempName(char* out) {
  uint8_t rnd[kTempRandom];
  if (::getrandom(rnd, sizeof rnd, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof rnd)) {
    // No entropy yet (early boot): the clock and a counter still differ per try.
    static std::atomic<uint64_t> counter{0};
    timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t x = (static_cast<uint64_t>(ts.tv_nsec) ^ (static_cast<uint64_t>(::getpid()) << 32)) +
                 counter.fetch_add(0x9E3779B97F4A7C15ull);
    for (uint8_t& r : rnd) {
      x ^= x >> 29;
      x *= 0xBF58476D1CE4E5B9ull;
      r = static_cast<uint8_t>(x >> 56);
    }
  }
  char* p = out;
  *p++ = '.';
  for (uint8_t r : rnd) *p++ = kTempLetters[r % (sizeof kTempLetters - 1)];
  std::memcpy(p, ".tmp", 5);
}

}  // namespace

static_assert(kTempRandom + 6 <= sizeof PendingName::name);

PendingName* PendingSlot::Take() {
  for (PendingName& p : gPending) {
    int free = 0;
    if (p.state.compare_exchange_strong(free, 1)) return slot_ = &p;
  }
  // A handler has taken slots: the process is ending.
  gFreeSlots.release();
  errno = EINTR;
  return nullptr;
}

void PendingSlot::Drop() {
  const int err = errno;
  slot_->state.store(0);
  slot_ = nullptr;
  gFreeSlots.release();
  errno = err;
}

int PendingSlot::Make(int dir, std::string& name) {
  gFreeSlots.acquire();
  // Held back on this thread while the file is made: its handler would
  // wait for the file being made.
  const HoldEndingSignals hold;
  if (Take() == nullptr) return -1;
  int fd = -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    TempName(slot_->name);
    fd = ::openat(dir, slot_->name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd < 0) {
    Drop();
    return -1;
  }
  name.assign(slot_->name);
  slot_->dir = dir;
  slot_->state.store(2);
  return fd;
}

int PendingSlot::Link(int dir, int fd, std::string& name, void (*tell)(const char*, void*), void* context) {
  gFreeSlots.acquire();
  const HoldEndingSignals hold;
  if (Take() == nullptr) return errno;
  int err = EEXIST;
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    TempName(slot_->name);
    if (tell != nullptr) tell(slot_->name, context);
    err = LinkUnnamed(fd, dir, slot_->name);
  }
  if (err != 0) {
    Drop();
    return err;
  }
  name.assign(slot_->name);
  slot_->dir = dir;
  slot_->state.store(2);
  return 0;
}

bool PendingSlot::Leave() {
  if (slot_ == nullptr) return true;
  // A name a handler took stays its own, and so does its slot.
  int named = 2;
  const bool mine = slot_->state.compare_exchange_strong(named, 0);
  if (mine) gFreeSlots.release();
  slot_ = nullptr;
  return mine;
}

int RemovePendingTempFiles() {
  int removed = 0;
  // A file being made is waited for, briefly: the handler may run on
  // another thread than the one that makes it.
  int waits = 1000;
  for (PendingName& p : gPending) {
    while (p.state.load() == 1 && waits-- > 0) ::poll(nullptr, 0, 1);
    int state = 2;
    if ((p.state.compare_exchange_strong(state, 3) || state == 3) && ::unlinkat(p.dir, p.name, 0) == 0) ++removed;
  }
  return removed;
}
}  // namespace qm
