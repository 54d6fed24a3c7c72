// Work posted to the UI thread by hosts that have no event loop of their own (kvtf-cli,
// tests): any thread posts, the UI thread runs what is queued when it looks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace kvtf {

class UiQueue {
 public:
  void post(std::function<void()> work) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
    }
    ready_.notify_one();
  }

  // Runs what is queued, in order, on the calling thread; the number run.
  int run_pending() {
    int ran = 0;
    while (auto work = take()) {
      work();
      ++ran;
    }
    return ran;
  }

  // Waits up to `timeout` for work, then runs everything queued; false when none came.
  bool wait_and_run(std::chrono::milliseconds timeout) {
    {
      std::unique_lock lock(mutex_);
      if (!ready_.wait_for(lock, timeout, [this] { return !queue_.empty(); })) return false;
    }
    run_pending();
    return true;
  }

 private:
  std::function<void()> take() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return {};
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    return work;
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace kvtf
