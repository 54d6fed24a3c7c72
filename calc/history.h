// The history of results: what produced each result (the keys in readable form, or the
// formula and its x) with the value at full precision, the oldest dropped past 1000 lines;
// and the texts a line or the whole history is copied as.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>

namespace kvtf {

struct HistoryEntry {
  std::string text;  // "2 + 3 × 4 =", "30 sin", "x^2+1 (x = 3)"
  long double value = 0;

  bool operator==(const HistoryEntry&) const = default;
};

class History {
 public:
  static constexpr int kCapacity = 1000;

  void add(HistoryEntry entry);
  // The entries anew, keeping the newest kCapacity.
  void assign(std::span<const HistoryEntry> entries);
  void clear();

  int count() const { return static_cast<int>(entries_.size()); }
  bool empty() const { return entries_.empty(); }
  const HistoryEntry& operator[](int i) const { return entries_[static_cast<size_t>(i)]; }
  const std::deque<HistoryEntry>& entries() const { return entries_; }
  // Changes with every change of the entries, so a view knows when to read them again.
  uint64_t revision() const { return revision_; }

 private:
  std::deque<HistoryEntry> entries_;  // oldest first
  uint64_t revision_ = 0;
};

// The value as the display shows it (15 significant digits), with "-" and without the
// display's trailing point: "14", "-0.5", "1.5E-07".
std::string history_value_text(long double value);

// One line: "2 + 3 × 4 = 14", "30 sin = 0.5".
std::string history_line(const HistoryEntry& entry);

// Every line, oldest first, each ended by "\n".
std::string history_text(const History& history);

}  // namespace kvtf
