/*
 * Keeps a bounded, oldest-first list of results and renders it as text. add and assign trim to
 * kCapacity and, like clear, advance revision so views read the entries again; the text functions
 * show each value in the display's rounding with a plain "-".
 */
#include "calc/history.h"

#include <cmath>

#include "calc/display_format.h"
#include "calc/number_text.h"

namespace kvtf {

void History::add(HistoryEntry entry) {
  entries_.push_back(std::move(entry));
  // The 1001st entry takes the count to 1001, and the oldest is dropped.
  if (count() > kCapacity) entries_.pop_front();
  ++revision_;
}

void History::assign(std::span<const HistoryEntry> entries) {
  const size_t skip = entries.size() > kCapacity ? entries.size() - kCapacity : 0;
  entries_.assign(entries.begin() + static_cast<std::ptrdiff_t>(skip), entries.end());
  ++revision_;
}

void History::clear() {
  entries_.clear();
  ++revision_;
}

std::string history_value_text(long double value) {
  // Beyond the display's range (a value from a hand-edited file): all its digits.
  if (!(std::fabs(value) <= kMaxShown)) return shortest_text(value);
  std::string shown = format_display(value);
  std::string out;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown.compare(i, kEnDash.size(), kEnDash) == 0) {
      out += '-';
      i += kEnDash.size() - 1;
    } else if (shown[i] == '.' && (i + 1 == shown.size() || shown[i + 1] == 'E')) {
      // the display's point after a whole mantissa
    } else {
      out += shown[i];
    }
  }
  return out;
}

std::string history_line(const HistoryEntry& entry) {
  const bool has_equals = !entry.text.empty() && entry.text.back() == '=';
  return entry.text + (has_equals ? " " : " = ") + history_value_text(entry.value);
}

std::string history_text(const History& history) {
  std::string out;
  for (const HistoryEntry& e : history.entries()) out += history_line(e) + "\n";
  return out;
}

}  // namespace kvtf
