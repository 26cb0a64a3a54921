#pragma once
// The one owner of the process's signals. Every ending signal not ignored
// at the start, and the fault of a mapped file cut short, go to one
// handler, which decides in one order:
// a fault inside a guarded mapping is mended in place; any other fault
// cleans up once and is handed back to what was there before, so it faults
// again (a sanitizer still reports it, a core is still dumped); an ending
// signal cleans up once and ends the process by that signal.
#include <cstddef>

namespace qm {

// Takes every signal of EndingSignals() for the process, once, and ignores
// SIGPIPE and SIGXFSZ (a write then fails with its reason). A signal the
// process was started with ignored (nohup, a script's background job) stays
// ignored and cleans nothing up; not a fault, nor the SIGABRT of the
// process's own abort(), which ends it whatever was ignored, and so still
// cleans up. The calling thread gets an alternate
// signal stack for good (see ThreadSignalStack). For a program: called in
// main before its first thread. Calling it again does nothing.
void TakeProcessSignals();

// An alternate signal stack for the calling thread while it lives, where
// the thread has none yet: a stack overflow then still reaches the handler
// and cleans up. For each thread that may run deep.
class ThreadSignalStack {
 public:
  ThreadSignalStack();
  ~ThreadSignalStack();
  ThreadSignalStack(const ThreadSignalStack&) = delete;
  ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

 private:
  void* map_ = nullptr;
  size_t size_ = 0;
};

// A step of the clean-up that runs once before the process ends by a
// signal or a fault. It must be async-signal-safe: no locks, no
// allocation. Steps run in the order they were added. False when there is
// no room for one more (a few are kept).
bool AddSignalCleanup(void (*step)());

// A mapping whose faults (SIGBUS, the file cut short) read as zeros from
// the faulting page to the mapping's end: the slot it is guarded in, -1
// when every slot is taken. The handler is put in place for SIGBUS the
// first time, also in a program that did not take its signals; there any
// other SIGBUS is handed to the handler that was there before, as the
// kernel would run it (a one-shot one once), and the guard stays for the
// mappings after it.
int GuardMapping(const void* begin, size_t size);
void UnguardMapping(int slot);
// Whether a fault of the slot's mapping was mended since it was guarded.
bool GuardedMappingLost(int slot);

// For tests only: called between the two halves of a slot's range as it
// is published (withdrawing false) or withdrawn (true).
void SetGuardStepHook(void (*hook)(bool withdrawing));

}  // namespace qm
