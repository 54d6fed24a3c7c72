// Small text helpers of the front end: case folding of UTF-8 names and character tests.
#pragma once

#include <string>
#include <string_view>

namespace kvtf::engine {

// Lower case of a UTF-8 text: ASCII, Latin-1, Greek and Cyrillic capitals are folded.
std::string lower(std::string_view text);

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True when the text holds a character of `set`. Inlined with a literal set it is a few
// compares per character, where find_first_of calls memchr for each one.
inline bool has_any(std::string_view text, std::string_view set) {
  for (char c : text)
    for (char s : set)
      if (c == s) return true;
  return false;
}

// Equality of two names, letter case ignored unless `case_sensitive`.
bool same_name(std::string_view a, std::string_view b, bool case_sensitive);

}  // namespace kvtf::engine
