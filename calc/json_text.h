// A small JSON reader and writer for the calculator's own files: text in, a tree of values
// out (numbers kept as their text, so no digit is lost on the way), and back.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kvtf::json {

struct Value;
using Array = std::vector<Value>;
using Members = std::vector<std::pair<std::string, Value>>;  // in file order

struct Number {
  std::string text;  // as written: the reader checks only JSON's grammar
};

struct Value {
  std::variant<std::nullptr_t, bool, Number, std::string, Array, Members> v;

  bool is_object() const { return std::holds_alternative<Members>(v); }
  bool is_array() const { return std::holds_alternative<Array>(v); }
  bool is_string() const { return std::holds_alternative<std::string>(v); }
  bool is_number() const { return std::holds_alternative<Number>(v); }
  // The member `name` of an object, or nullptr.
  const Value* find(std::string_view name) const;
};

// The whole text as one value, or the reason it is none ("line 3: expected ','").
struct ParseResult {
  std::optional<Value> value;
  std::string error;
};
ParseResult parse(std::string_view text);

// Writing: a string with JSON's escapes (the text is UTF-8 and passes through).
std::string quoted(std::string_view text);

}  // namespace kvtf::json
