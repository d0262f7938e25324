#include "app/ordered_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

// The render displays segments in the order it cut them, whichever thread
// ends first: a task that ends early must not be taken before an older one.
TEST(OrderedWorkersTest, ResultsAreTakenInTheOrderGivenWhicheverEndsFirst) {
  OrderedWorkers workers(2);
  std::atomic<bool> release{false};
  std::vector<int> done(3, 0);
  workers.Submit([&] {
    while (!release) std::this_thread::yield();
    done[0] = 1;
  });
  workers.Submit([&] { done[1] = 1; });
  workers.Submit([&] {
    done[2] = 1;
    release = true;
  });
  workers.WaitOldest();
  EXPECT_EQ(done[0], 1) << "waited for the oldest, not the first to end";
  workers.WaitOldest();
  workers.WaitOldest();
  EXPECT_EQ(done, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(workers.Outstanding(), 0u);
}

TEST(OrderedWorkersTest, ATasksFailureIsThrownWhereItsResultIsTaken) {
  OrderedWorkers workers(2);
  workers.Submit([] {});
  workers.Submit([] { throw std::runtime_error("not in full extended precision"); });
  EXPECT_NO_THROW(workers.WaitOldest());
  EXPECT_THROW(workers.WaitOldest(), std::runtime_error);
}

// A render stopped by a signal leaves tasks behind: those not started are
// dropped, the running one is waited for, and nothing hangs.
TEST(OrderedWorkersTest, StoppingDropsTasksNotStartedAndWaitsForTheRunningOnes) {
  std::atomic<int> ran{0};
  std::atomic<bool> started{false};
  {
    OrderedWorkers workers(1);
    workers.Submit([&] {
      started = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ++ran;
    });
    for (int i = 0; i < 10; ++i) workers.Submit([&] { ++ran; });
    while (!started) std::this_thread::yield();
  }
  EXPECT_EQ(ran, 1);
}

}  // namespace
