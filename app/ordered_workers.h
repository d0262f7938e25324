#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Threads running tasks in the order they were given, each as soon as a
// thread is free; the caller takes the results in that order too, and while
// it waits for the oldest it runs waiting tasks itself. So a caller with work
// of its own between results (a render's display) and one thread fewer than
// the cores keeps every core busy without more threads than cores, which
// would take turns on them and refill each other's caches.
class OrderedWorkers {
 public:
  // Threads of its own besides the caller's; 0 runs every task in WaitOldest.
  explicit OrderedWorkers(int threads);
  // Drops the tasks no thread has started and waits for the others.
  ~OrderedWorkers();
  OrderedWorkers(const OrderedWorkers&) = delete;
  OrderedWorkers& operator=(const OrderedWorkers&) = delete;

  void Submit(std::function<void()> task);
  // Waits for the oldest task not yet waited for, running waiting tasks
  // meanwhile; throws what the oldest threw.
  void WaitOldest();
  // Tasks given and not yet waited for.
  std::size_t Outstanding() const { return order_.size(); }

 private:
  struct Task {
    std::function<void()> run;
    bool finished = false;
    std::exception_ptr error;
  };
  void Work();
  // Runs task and marks it finished; called without the lock.
  void Run(Task& task);

  std::mutex mutex_;
  std::condition_variable task_waiting_;
  std::condition_variable task_finished_;
  std::deque<std::shared_ptr<Task>> waiting_;
  std::deque<std::shared_ptr<Task>> order_;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};
