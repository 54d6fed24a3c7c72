// Bracket structure of level texts: matching, redundant outer brackets, and the
// operators and separators that stand at bracket depth 0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvtf::engine {

inline constexpr size_t kNoMatch = static_cast<size_t>(-1);

// match[i] is the index of the bracket that pairs with t[i], or kNoMatch.
std::vector<size_t> match_brackets(std::string_view t);
// The bracket that closes the "(" at `open`, or kNoMatch; the same as
// match_brackets(t)[open] without the table.
size_t closing_bracket(std::string_view t, size_t open);

struct Stripped {
  std::string text;
  bool negate = false;
};

// Removes outer "(...)" and "-(...)" pairs that enclose the whole text; every "-(" pair
// toggles the negation. Linear in the text.
Stripped strip_redundant(std::string_view t);

// Positions of the characters of `set` at bracket depth 0, from index `from` on; the depth
// counts from the first character, so a text that starts with "(" is inside it at once.
std::vector<size_t> depth0_positions(std::string_view t, std::string_view set, size_t from);

// Pieces of t between depth-0 occurrences of `sep`.
std::vector<std::string> split_depth0(std::string_view t, char sep);

// How a text splits: additive (+ or - at depth 0 after the first character),
// multiplicative (* or /), or neither.
enum class ChainClass { None, Additive, Multiplicative };
ChainClass chain_class(std::string_view t);

struct Piece {
  std::string_view text;  // a view into the text that was cut
  int kind;  // operand kind: 0 first, 2 add, 1 subtract, -2 multiply, -1 divide
};

// Cuts t at every depth-0 operator of the chain class, from the second character on.
// Pieces may be empty (two operators in a row); they view t, which must outlive them.
std::vector<Piece> cut_chain(std::string_view t, ChainClass cls);

}  // namespace kvtf::engine
