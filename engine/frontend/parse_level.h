// ParseLevel: one level text in, one level out with the texts of the operands that become
// its child levels. Short forms and folding apply when the option is on.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/frontend/brackets.h"
#include "engine/frontend/front_end.h"
#include "engine/frontend/levels.h"

namespace kvtf::engine {

struct Operand {
  std::string text;
  int32_t kind = kOpFirst;
  bool marker = false;  // a jump or load a conditional placed ("#JMP", "#FLD1", ...)
};

struct ParsedLevel {
  TFunc f;
  std::vector<Operand> children;  // empty: the level is terminal
  std::string if_fragment;        // set on a conditional: the fragment its errors report
};

class LevelParser {
 public:
  explicit LevelParser(const FrontEnd& fe, bool package = false) : fe_(fe), package_(package) {}

  ParsedLevel parse(std::string_view text);
  // The level of a marker that a conditional placed. Formula text never reaches this: a
  // marker the user typed is an unknown symbol like any other.
  ParsedLevel marker(std::string_view text);

 private:
  bool short_forms() const { return fe_.options.short_forms; }
  std::optional<ParsedLevel> short_form_path(std::string_view text);
  // The stripped text as a call s*f(args)+t, or nothing.
  std::optional<ParsedLevel> call(Stripped s, bool short_path);
  ParsedLevel function_level(int row, std::string_view args, const std::string& level_text);
  ParsedLevel one_argument(int row, const std::string& arg);
  ParsedLevel two_arguments(int row, const std::string& u, const std::string& v);
  ParsedLevel special_form(int row, std::vector<std::string> args, std::string_view args_text,
                           const std::string& level_text);
  ParsedLevel conditional(std::vector<std::string> args, std::string_view args_text);
  ParsedLevel aggregate(int row, std::vector<std::string> args);
  ParsedLevel address_of(std::vector<std::string> args);
  ParsedLevel added_function(int row, std::vector<std::string> args);
  ParsedLevel sum_chain(const std::string& text, bool negate);
  ParsedLevel product_chain(const std::string& text, bool negate, long double offset,
                            long double sign);
  ParsedLevel leaf(std::string_view text, bool negate);
  ParsedLevel short_form_level(const ShortForm& sf, const std::string& text);
  // classify(), remembered for short texts: a chain classifies its pieces, and each
  // piece classifies itself again when it is parsed as a level of its own.
  ShortForm classify(std::string_view text);

  const FrontEnd& fe_;
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, ShortForm, TextHash, std::equal_to<>> classified_;
  bool package_;  // members of a package may be stored through their descriptors
};

}  // namespace kvtf::engine
