// Pieces on the shared threads: each done once, handed on in order on the
// calling thread, failures passed on, and callers that overlap or nest.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/RunPieces.h"

namespace {

TEST(RunPieces, EachPieceOnceAndHandedOnInOrder) {
  for (const size_t count : {0u, 1u, 2u, 7u, 200u}) {
    SCOPED_TRACE(count);
    std::vector<std::atomic<int>> worked(count);
    std::vector<size_t> order;
    const std::thread::id caller = std::this_thread::get_id();
    qm::RunPieces(
        count, [&](size_t k) { ++worked[k]; },
        [&](size_t k) {
          EXPECT_EQ(std::this_thread::get_id(), caller);
          EXPECT_EQ(worked[k].load(), 1);
          order.push_back(k);
        });
    ASSERT_EQ(order.size(), count);
    for (size_t k = 0; k < count; ++k) EXPECT_EQ(order[k], k);
  }
}

TEST(RunPieces, AFailureStopsTheHandingOnAndIsPassedOn) {
  for (const size_t bad : {0u, 5u, 63u}) {
    std::vector<size_t> done;
    try {
      qm::RunPieces(
          64,
          [&](size_t k) {
            if (k == bad) throw std::runtime_error("piece " + std::to_string(k));
          },
          [&](size_t k) { done.push_back(k); });
      ADD_FAILURE() << "no failure passed on";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "piece " + std::to_string(bad));
    }
    EXPECT_EQ(done.size(), bad);  // every piece before it, none after
  }
}

// A slow hand-on holds the threads back to a window past it, and each piece
// it hands on lets one more start: none is lost, and a failure meanwhile
// still ends the call.
TEST(RunPieces, ASlowHandOnHoldsThePiecesBackAndLetsThemOn) {
  for (const size_t bad : {size_t(200), size_t(37)}) {
    SCOPED_TRACE(bad);
    std::atomic<size_t> started{0}, handed{0}, furthest{0};
    size_t failedAt = 0;
    try {
      qm::RunPieces(
          120,
          [&](size_t k) {
            const size_t ahead = ++started - handed.load();
            for (size_t f = furthest.load(); ahead > f && !furthest.compare_exchange_weak(f, ahead);) {
            }
            if (k == bad) throw std::runtime_error("bad");
          },
          [&](size_t) {
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            ++handed;
          });
    } catch (const std::runtime_error&) {
      failedAt = handed.load();
    }
    EXPECT_LE(furthest.load(), 2 * 8 + 1);  // two pieces a thread, at most eight threads
    if (bad < 120) EXPECT_EQ(failedAt, bad);
    else EXPECT_EQ(handed.load(), 120u);
  }
}

TEST(RunPieces, CallersMayOverlapAndNest) {
  std::atomic<long> sum{0};
  auto job = [&] {
    qm::RunPieces(
        16,
        [&](size_t k) {
          // A piece's own pieces.
          qm::RunPieces(
              4, [&](size_t j) { sum += static_cast<long>(k * 4 + j); }, [](size_t) {});
        },
        [](size_t) {});
  };
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t) callers.emplace_back(job);
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(sum.load(), 4L * (63 * 64 / 2));
}

}  // namespace
