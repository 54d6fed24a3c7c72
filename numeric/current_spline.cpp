// The current spline's owner. The pointer is atomic so that a worker that evaluates
// "splain" sees a record that was completely built before it was published.
#include "numeric/current_spline.h"

#include <atomic>

namespace kvtf {

namespace {

std::unique_ptr<TSplain>& owner() {
  static std::unique_ptr<TSplain> record;
  return record;
}
std::atomic<const TSplain*> published{nullptr};

}  // namespace

const TSplain* current_spline() { return published.load(std::memory_order_acquire); }

std::unique_ptr<TSplain> exchange_current_spline(std::unique_ptr<TSplain> next) {
  std::unique_ptr<TSplain> previous = std::move(owner());
  owner() = std::move(next);
  published.store(owner().get(), std::memory_order_release);
  return previous;
}

}  // namespace kvtf
