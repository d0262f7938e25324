#include "app/ordered_workers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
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

// The caller is a worker too: with no threads of its own, every task runs
// on the caller as it waits, in order.
TEST(OrderedWorkersTest, WithNoThreadsTheCallerRunsTheTasksAsItWaits) {
  OrderedWorkers workers(0);
  std::vector<int> order;
  for (int i = 0; i < 3; ++i) workers.Submit([&order, i] { order.push_back(i); });
  EXPECT_TRUE(order.empty()) << "nothing runs before it is waited for";
  workers.WaitOldest();
  EXPECT_EQ(order, (std::vector<int>{0}));
  workers.WaitOldest();
  workers.WaitOldest();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(OrderedWorkersTest, ATasksFailureIsThrownWhereItsResultIsTaken) {
  OrderedWorkers workers(2);
  workers.Submit([] {});
  workers.Submit([] { throw std::runtime_error("not in full extended precision"); });
  EXPECT_NO_THROW(workers.WaitOldest());
  EXPECT_THROW(workers.WaitOldest(), std::runtime_error);
}

// True while the thread sleeps in the kernel: here, in the destructor's wait
// for the running task, whatever the machine's speed.
bool Sleeping(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t name_end = text.rfind(')');
  return name_end != std::string::npos && name_end + 2 < text.size() && text[name_end + 2] == 'S';
}

// A render stopped by a signal leaves tasks behind: those not started are
// dropped, the running one is waited for, and nothing hangs.
TEST(OrderedWorkersTest, StoppingDropsTasksNotStartedAndWaitsForTheRunningOnes) {
  std::atomic<int> ran{0};
  std::atomic<bool> started{false};
  std::atomic<bool> release{false};
  auto workers = std::make_unique<OrderedWorkers>(1);
  workers->Submit([&] {
    started = true;
    while (!release) std::this_thread::yield();
    ++ran;
  });
  for (int i = 0; i < 10; ++i) workers->Submit([&] { ++ran; });
  while (!started) std::this_thread::yield();

  std::atomic<pid_t> stopping{0};
  std::atomic<bool> stopped{false};
  bool waited = false;
  std::thread stopper([&] {
    stopping = ::gettid();
    workers.reset();
    waited = ran == 1;
    stopped = true;
  });
  while (stopping == 0) std::this_thread::yield();
  // The running task ends only once the stop has dropped the others.
  while (!Sleeping(stopping) && !stopped) std::this_thread::yield();
  release = true;
  stopper.join();
  EXPECT_TRUE(waited) << "the stop did not wait for the running task";
  EXPECT_EQ(ran, 1);
}

}  // namespace
