// What the calculator remembers from one run to the next, as plain data, and its file text:
// a JSON object whose numbers read back to the same 80-bit values. Reading checks every
// field, so a damaged or hand-broken text is refused as a whole, with the reason.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/history.h"

namespace kvtf {

struct SessionState {
  std::array<long double, 7> memories{};   // A..G
  long double memoryM = 0;
  std::array<long double, 7> parameters{};  // PA..PG
  std::vector<long double> xs, ys;          // at most 1000 each
  std::vector<std::string> formulas;        // the F list, F[0] first
  std::string formula;                      // the formula line
  std::vector<std::string> definitions;     // the function window's lines, empty ones kept
  std::string angleMode = "rad";            // "deg", "rad" or "grad"
  std::vector<HistoryEntry> history;        // oldest first, at most History::kCapacity
  std::string windowGeometry;               // the view's own text for the main window's place

  bool operator==(const SessionState&) const = default;
};

// The file text: one JSON object, one field per line, lists one element per line.
std::string write_session(const SessionState& state);

// The state the text holds, or why it holds none ("line 4: expected ','", "Xs: 1001
// elements, at most 1000").
struct SessionRead {
  std::optional<SessionState> state;
  std::string error;
};
SessionRead read_session(std::string_view text);

}  // namespace kvtf
