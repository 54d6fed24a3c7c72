// Recursive descent over JSON's grammar (RFC 8259). A file written by hand or damaged on the
// way must fail with a line number rather than crash: nesting is bounded, every byte checked.
#include "calc/json_text.h"

#include <cstdint>
#include <cstdio>

namespace kvtf::json {

// A linear search in file order: with duplicate names the first member wins.
const Value* Value::find(std::string_view name) const {
  const auto* members = std::get_if<Members>(&v);
  if (!members) return nullptr;
  for (const auto& [key, value] : *members)
    if (key == name) return &value;
  return nullptr;
}

namespace {

// Deep enough for any file of ours; a hostile "[[[[..." stops here, not at the stack's end.
constexpr int kMaxDepth = 64;

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  ParseResult run() {
    skip_blanks();
    std::optional<Value> v = value(0);
    if (v) {
      skip_blanks();
      // Only blanks may follow the value, so "1 2" fails here.
      if (pos_ != text_.size()) fail("unexpected text after the end");
    }
    if (!error_.empty()) return {std::nullopt, error_};
    return {std::move(v), {}};
  }

 private:
  std::optional<Value> value(int depth) {
    // The top value is at depth 0, so the 66th nested '[' or '{' is a value at depth 65 and fails.
    if (depth > kMaxDepth) return fail("nested too deeply");
    if (pos_ >= text_.size()) return fail("unexpected end of the text");
    const char c = text_[pos_];
    if (c == '{') return object(depth);
    if (c == '[') return array(depth);
    if (c == '"') {
      auto s = string();
      if (!s) return std::nullopt;
      return Value{std::move(*s)};
    }
    if (c == '-' || (c >= '0' && c <= '9')) return number();
    // word matches the bare letters, so in "[trueX]" true is read and the caller then fails at
    // "X".
    if (word("true")) return Value{true};
    if (word("false")) return Value{false};
    if (word("null")) return Value{nullptr};
    return fail("expected a value");
  }

  std::optional<Value> object(int depth) {
    ++pos_;  // '{'
    Members members;
    skip_blanks();
    if (take('}')) return Value{std::move(members)};
    for (;;) {
      skip_blanks();
      // A trailing comma, as in {"a":1,}, fails here.
      if (pos_ >= text_.size() || text_[pos_] != '"') return fail("expected a name in quotes");
      auto name = string();
      if (!name) return std::nullopt;
      skip_blanks();
      if (!take(':')) return fail("expected ':'");
      skip_blanks();
      auto v = value(depth + 1);
      if (!v) return std::nullopt;
      // Duplicate names are both kept, in file order.
      members.emplace_back(std::move(*name), std::move(*v));
      skip_blanks();
      if (take('}')) return Value{std::move(members)};
      if (!take(',')) return fail("expected ',' or '}'");
    }
  }

  std::optional<Value> array(int depth) {
    ++pos_;  // '['
    Array items;
    skip_blanks();
    if (take(']')) return Value{std::move(items)};
    for (;;) {
      skip_blanks();
      auto v = value(depth + 1);
      if (!v) return std::nullopt;
      items.push_back(std::move(*v));
      skip_blanks();
      if (take(']')) return Value{std::move(items)};
      if (!take(',')) return fail("expected ',' or ']'");
    }
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  std::optional<Value> number() {
    const size_t start = pos_;
    take('-');
    // A lone "0" is taken, so "01" reads as 0 and the caller fails at "1"; a "-" with no digit
    // fails.
    if (take('0')) {
    } else if (!digits()) {
      return fail("expected a digit");
    }
    // "1." fails; ".5" never gets here, since value() sends only '-' or a digit to number().
    if (take('.') && !digits()) return fail("expected a digit after '.'");
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!digits()) return fail("expected the digits of an exponent");
    }
    // The text is kept as written, "-0.50e+3" included, with no range check.
    return Value{Number{std::string(text_.substr(start, pos_ - start))}};
  }

  bool digits() {
    const size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ > start;
  }

  std::optional<std::string> string() {
    ++pos_;  // '"'
    std::string out;
    for (;;) {
      if (pos_ >= text_.size()) return fail("a text in quotes does not end");
      // As unsigned char, UTF-8 bytes of 0x80 and above are not below 0x20 and are copied
      // unchanged.
      const unsigned char c = static_cast<unsigned char>(text_[pos_++]);
      if (c == '"') return out;
      // A raw control byte, such as a real newline inside the quotes, is rejected; it must be
      // escaped.
      if (c < 0x20) return fail("a control character in a text");
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (pos_ >= text_.size()) return fail("a text in quotes does not end");
      const char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          auto code = hex4();
          if (!code) return fail("expected four hexadecimal digits after \\u");
          uint32_t cp = *code;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate must be followed by its low half.
            if (!(take('\\') && take('u'))) return fail("a lone surrogate in \\u");
            auto low = hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return fail("a lone surrogate in \\u");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return fail("a lone surrogate in \\u");
          }
          append_utf8(out, cp);
          break;
        }
        default: return fail("an unknown escape in a text");
      }
    }
  }

  std::optional<uint32_t> hex4() {
    // pos_ never passes the end, so the subtraction cannot wrap; fewer than four characters left
    // fail.
    if (text_.size() - pos_ < 4) return std::nullopt;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[pos_++];
      v <<= 4;
      if (h >= '0' && h <= '9') v |= static_cast<uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f') v |= static_cast<uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') v |= static_cast<uint32_t>(h - 'A' + 10);
      else return std::nullopt;
    }
    return v;
  }

  static void append_utf8(std::string& out, uint32_t cp) {
    // Code points are at most 0x10FFFF here; for example 0xE9 becomes the bytes 0xC3 0xA9.
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool word(std::string_view w) {
    if (text_.substr(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }

  bool take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  void skip_blanks() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  // The first failure wins; its line is counted from the text read so far.
  std::nullopt_t fail(std::string_view what) {
    if (error_.empty()) {
      int line = 1;
      // The line is one more than the count of "\n" before the failing position.
      for (size_t i = 0; i < pos_ && i < text_.size(); ++i) line += text_[i] == '\n';
      // A text cut short fails wherever the cut fell; that is the one thing to say then.
      if (pos_ >= text_.size()) what = "unexpected end of the text";
      error_ = "line " + std::to_string(line) + ": " + std::string(what);
    }
    return std::nullopt;
  }

  std::string_view text_;
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace

ParseResult parse(std::string_view text) { return Parser(text).run(); }

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char u[8];
          std::snprintf(u, sizeof u, "\\u%04x", c);
          out += u;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

}  // namespace kvtf::json
