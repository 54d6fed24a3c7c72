// One list of the calculator (Xs, Ys data or the F formula texts): entries in, the
// entries with the cursor and browsing state of the enter, recall, exchange and clear keys out.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace kvtf {

template <class T>
class BrowsedList {
 public:
  static constexpr int kCapacity = 1000;

  int count() const { return static_cast<int>(items_.size()); }
  bool empty() const { return items_.empty(); }
  // Index of the last entered element, or one below the last recalled one; -1 when none.
  int cursor() const { return cursor_; }
  // The last key of this list recalled an element; enter, exchange and clear entry then
  // act on it.
  bool browsing() const { return browsing_; }
  int recalled() const { return cursor_ + 1; }

  std::span<const T> values() const { return items_; }
  std::span<T> values() { return items_; }
  const T& operator[](int i) const { return items_[static_cast<size_t>(i)]; }

  // Overwrites the recalled element while browsing (which ends it); otherwise appends,
  // a full list replacing its last element. Returns the index written.
  int enter(const T& value) {
    if (browsing_) {
      browsing_ = false;
      items_[static_cast<size_t>(recalled())] = value;
      return recalled();
    }
    if (count() < kCapacity)
      items_.push_back(value);
    else
      items_.back() = value;
    cursor_ = count() - 1;
    return cursor_;
  }

  // Steps backwards to the previous element, wrapping from the first to the last.
  // Returns its index, or nothing for an empty list.
  std::optional<int> recall() {
    if (empty()) return std::nullopt;
    if (cursor_ < 0) cursor_ = count() - 1;
    const int index = cursor_--;
    browsing_ = true;
    return index;
  }

  // While browsing: the recalled element becomes `value`; returns the element it held.
  std::optional<T> exchange(T value) {
    if (!browsing_) return std::nullopt;
    browsing_ = false;
    std::swap(items_[static_cast<size_t>(recalled())], value);
    return value;
  }

  // While browsing: removes the recalled element, the later ones move down.
  bool remove_recalled() {
    if (!browsing_) return false;
    browsing_ = false;
    items_.erase(items_.begin() + recalled());
    return true;
  }

  void clear() {
    items_.clear();
    cursor_ = -1;
    browsing_ = false;
  }

  void end_browsing() { browsing_ = false; }

  // The whole list replaced by `values` (at most kCapacity), the cursor at `cursor`, or on
  // the last element when none is given.
  void assign(std::span<const T> values, std::optional<int> cursor = std::nullopt) {
    items_.assign(values.begin(), values.begin() + std::min<std::size_t>(values.size(), kCapacity));
    cursor_ = cursor.value_or(count() - 1);
    browsing_ = false;
  }

  // The first element mirrors another value (F[0] the formula text): set, added to an
  // empty list when `present`, dropped when it is the only element and not present.
  void set_first(const T& value, bool present) {
    if (items_.empty()) {
      if (present) items_.push_back(value);
      return;
    }
    items_[0] = value;
    if (items_.size() == 1 && !present) clear();
  }

  void swap(BrowsedList& other) noexcept {
    items_.swap(other.items_);
    std::swap(cursor_, other.cursor_);
    std::swap(browsing_, other.browsing_);
  }

 private:
  std::vector<T> items_;
  int cursor_ = -1;
  bool browsing_ = false;
};

}  // namespace kvtf
