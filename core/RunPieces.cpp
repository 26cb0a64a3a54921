#include "core/RunPieces.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace qm {

void RunPieces(size_t count, const std::function<void(size_t)>& work, const std::function<void(size_t)>& done) {
  const unsigned hw = std::thread::hardware_concurrency();
  const size_t wanted = std::min<size_t>({count, hw == 0 ? size_t(1) : size_t(hw), size_t(8)});
  std::mutex mu;
  std::condition_variable cv;
  size_t next = 0, doneUpTo = 0;
  bool stop = false;
  std::vector<char> finished(count, 0);
  std::vector<std::exception_ptr> errors(count);
  const size_t ahead = 2 * wanted;
  auto run = [&] {
    std::unique_lock<std::mutex> lock(mu);
    for (;;) {
      cv.wait(lock, [&] { return stop || next >= count || next < doneUpTo + ahead; });
      if (stop || next >= count) return;
      const size_t k = next++;
      lock.unlock();
      try {
        work(k);
      } catch (...) {
        errors[k] = std::current_exception();
      }
      lock.lock();
      finished[k] = 1;
      if (errors[k]) stop = true;
      cv.notify_all();
    }
  };
  std::vector<std::thread> pool;
  if (wanted > 1) {
    try {
      for (size_t t = 0; t < wanted; ++t) pool.emplace_back(run);
    } catch (const std::system_error&) {
      // Fewer threads, or none: the pieces still get done.
    }
  }
  std::exception_ptr failure;
  {
    std::unique_lock<std::mutex> lock(mu);
    for (size_t k = 0; k < count && !failure; ++k) {
      if (pool.empty()) {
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
      cv.wait(lock, [&] { return finished[k] != 0; });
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
      cv.notify_all();
    }
    stop = true;
    cv.notify_all();
  }
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace qm
