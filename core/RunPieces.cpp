#include "core/RunPieces.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace qm {

namespace {

thread_local bool tInPool = false;

// Threads made once and kept for the process: making a thread costs each
// time.
class Pool {
 public:
  static Pool& Get() {
    static Pool* pool = new Pool();  // never destroyed: its threads live to the end
    return *pool;
  }
  size_t size() const { return threads_; }
  void Submit(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      tasks_.push_back(std::move(task));
    }
    cv_.notify_one();
  }

 private:
  Pool() {
    const unsigned hw = std::thread::hardware_concurrency();
    const size_t want = std::min<size_t>(hw == 0 ? 1 : hw, 8);
    for (size_t t = 0; t < want && want > 1; ++t) {
      try {
        std::thread([this] { Serve(); }).detach();
        ++threads_;
      } catch (const std::system_error&) {
        break;  // fewer threads, or none: the pieces still get done
      }
    }
  }
  void Serve() {
    tInPool = true;
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
      cv_.wait(lock, [&] { return !tasks_.empty(); });
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  size_t threads_ = 0;
};

}  // namespace

void PrepareThreads() { (void)Pool::Get(); }

void RunPieces(size_t count, const std::function<void(size_t)>& work, const std::function<void(size_t)>& done) {
  // A piece's own work runs its pieces itself: the pool's threads never wait
  // for the pool.
  Pool* pool = tInPool || count < 2 ? nullptr : &Pool::Get();
  const size_t helpers = pool ? std::min(count, pool->size()) : 0;
  // Each side is woken only when it can go on: waking every thread at every
  // piece costs more than small pieces take.
  std::mutex mu;
  std::condition_variable toCaller, toHelpers;
  size_t next = 0, doneUpTo = 0, running = helpers, held = 0;
  size_t awaited = count;  // the piece the caller waits for, if any
  bool stop = false;
  std::vector<char> finished(count, 0);
  std::vector<std::exception_ptr> errors(count);
  const size_t ahead = 2 * std::max<size_t>(helpers, 1);
  auto run = [&] {
    std::unique_lock<std::mutex> lock(mu);
    for (;;) {
      while (!stop && next < count && next >= doneUpTo + ahead) {
        ++held;
        toHelpers.wait(lock);
        --held;
      }
      if (stop || next >= count) break;
      const size_t k = next++;
      lock.unlock();
      try {
        work(k);
      } catch (...) {
        errors[k] = std::current_exception();
      }
      lock.lock();
      finished[k] = 1;
      if (errors[k]) {
        stop = true;
        toHelpers.notify_all();
      }
      if (k == awaited) toCaller.notify_one();
    }
    if (--running == 0) toCaller.notify_one();
  };
  for (size_t t = 0; t < helpers; ++t) pool->Submit(run);
  std::exception_ptr failure;
  {
    std::unique_lock<std::mutex> lock(mu);
    for (size_t k = 0; k < count && !failure; ++k) {
      if (helpers == 0) {
        // Nothing runs beside us: piece by piece, here.
        lock.unlock();
        try {
          work(k);
          done(k);
        } catch (...) {
          failure = std::current_exception();
        }
        lock.lock();
        continue;
      }
      awaited = k;
      toCaller.wait(lock, [&] { return finished[k] != 0; });
      awaited = count;
      if (errors[k]) {
        failure = errors[k];
        break;
      }
      lock.unlock();
      try {
        done(k);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      doneUpTo = k + 1;
      if (held > 0) toHelpers.notify_one();  // one more piece may start
    }
    stop = true;
    toHelpers.notify_all();
    // Every helper has left this call before its state goes.
    toCaller.wait(lock, [&] { return running == 0; });
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace qm
