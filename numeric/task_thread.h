// The worker of the numerical tasks: one thread at lower-than-normal priority that runs
// one piece of work with a stop token and ends. Whoever owns it must keep it alive while
// the work may touch their state; destroying it asks the work to stop and waits for it.
#pragma once

#include <functional>
#include <stop_token>
#include <thread>

namespace kvtf {

class TThFortFunc {
 public:
  using Work = std::function<void(std::stop_token)>;

  // Starts `work` on a new thread at once.
  explicit TThFortFunc(Work work);
  ~TThFortFunc();
  TThFortFunc(const TThFortFunc&) = delete;
  TThFortFunc& operator=(const TThFortFunc&) = delete;

  // Asks the work to stop and waits until the thread has ended; nothing of the work runs
  // after this returns.
  void abandon();
  // Waits for the work to end by itself.
  void wait();

 private:
  std::jthread thread_;
};

}  // namespace kvtf
