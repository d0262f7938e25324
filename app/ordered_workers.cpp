/*
 * Shares each task between two queues: waiting_, guarded by the mutex, from which a worker or the
 * waiting caller takes the next to start, and order_, which keeps the order of results. order_ has
 * no lock, so Submit, WaitOldest and Outstanding belong to one calling thread.
 */
#include "app/ordered_workers.h"

OrderedWorkers::OrderedWorkers(int threads) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

OrderedWorkers::~OrderedWorkers() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
    // Empties the queue so that workers leave after their current task.
    waiting_.clear();
  }
  task_waiting_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void OrderedWorkers::Submit(std::function<void()> task) {
  auto entry = std::make_shared<Task>();
  entry->run = std::move(task);
  {
    const std::lock_guard lock(mutex_);
    waiting_.push_back(entry);
  }
  order_.push_back(std::move(entry));
  task_waiting_.notify_one();
}

void OrderedWorkers::WaitOldest() {
  // Needs at least one outstanding task; front on an empty queue is undefined.
  const std::shared_ptr<Task> oldest = std::move(order_.front());
  order_.pop_front();
  std::unique_lock lock(mutex_);
  while (!oldest->finished) {
    if (waiting_.empty()) {
      task_finished_.wait(lock);
      continue;
    }
    // May be a later task: while a worker is on task 1, the caller runs task 2 here.
    const std::shared_ptr<Task> task = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    Run(*task);
    lock.lock();
  }
  if (oldest->error) std::rethrow_exception(oldest->error);
}

void OrderedWorkers::Run(Task& task) {
  try {
    task.run();
  } catch (...) {
    // Kept until WaitOldest reaches this task; escaping a worker thread, it would end the program.
    task.error = std::current_exception();
  }
  {
    const std::lock_guard lock(mutex_);
    task.finished = true;
  }
  task_finished_.notify_all();
}

void OrderedWorkers::Work() {
  for (;;) {
    std::shared_ptr<Task> task;
    {
      std::unique_lock lock(mutex_);
      task_waiting_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      task = std::move(waiting_.front());
      waiting_.pop_front();
    }
    Run(*task);
  }
}
