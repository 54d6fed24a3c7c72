// The worker thread: lowers its own priority, runs the work, ends.
#include "numeric/task_thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kvtf {
namespace {

// Lower than normal, so the window stays responsive: a nice value above the process's own
// for this thread only (Linux schedules threads by their own nice value).
constexpr int kNiceSteps = 5;

void lower_priority() {
  const auto tid = static_cast<id_t>(syscall(SYS_gettid));
  const int now = getpriority(PRIO_PROCESS, tid);
  setpriority(PRIO_PROCESS, tid, now + kNiceSteps);  // best effort: a failure changes nothing
}

}  // namespace

TThFortFunc::TThFortFunc(Work work)
    : thread_([work = std::move(work)](std::stop_token stop) {
        lower_priority();
        work(std::move(stop));
      }) {}

TThFortFunc::~TThFortFunc() { abandon(); }

void TThFortFunc::abandon() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  thread_.join();
}

void TThFortFunc::wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace kvtf
