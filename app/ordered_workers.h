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

// A fixed number of threads running tasks in the order they were given,
// each as soon as a thread is free; the caller takes the results in that
// order too. Tasks waiting for a thread keep the threads busy while the
// caller works on the oldest result, which a thread per task, started only
// when the caller came round to it, did not.
class OrderedWorkers {
 public:
  explicit OrderedWorkers(int threads);
  // Drops the tasks no thread has started and waits for the others.
  ~OrderedWorkers();
  OrderedWorkers(const OrderedWorkers&) = delete;
  OrderedWorkers& operator=(const OrderedWorkers&) = delete;

  void Submit(std::function<void()> task);
  // Waits for the oldest task not yet waited for; throws what it threw.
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

  std::mutex mutex_;
  std::condition_variable task_waiting_;
  std::condition_variable task_finished_;
  std::deque<std::shared_ptr<Task>> waiting_;
  std::deque<std::shared_ptr<Task>> order_;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};
