// Reading and writing the matrix texts of the matrix windows (see matrix_text.h). Numbers
// are read by read_decimal: complete, finite decimals only, so "nan", "inf", hexadecimal
// and "12abc" are no numbers.
#include "calc/matrix_text.h"

#include "calc/general_format.h"
#include "calc/numeric_task.h"

namespace kvtf {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool ends_token(char c) { return is_blank(c) || c == ';' || c == '='; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A text that is not a number yet but may become one when more is appended: a sign, a
// point with no digit, or a mantissa with "e" and perhaps a sign but no exponent digit.
// Texts that are complete numbers failed for their range, and more digits keep them out
// of it; other texts cannot begin a number.
bool may_become_number(std::string_view s) {
  enum { Start, Sign, LonePoint, Whole, Fraction, E, ESign, EDigits } state = Start;
  for (char c : s) {
    switch (state) {
      case Start:
        if (c == '+' || c == '-') state = Sign;
        else if (c == '.') state = LonePoint;
        else if (is_digit(c)) state = Whole;
        else return false;
        break;
      case Sign:
        if (c == '.') state = LonePoint;
        else if (is_digit(c)) state = Whole;
        else return false;
        break;
      case LonePoint:
        if (!is_digit(c)) return false;
        state = Fraction;
        break;
      case Whole:
      case Fraction:
        if (c == '.' && state == Whole) state = Fraction;
        else if (c == 'e' || c == 'E') state = E;
        else if (!is_digit(c)) return false;
        break;
      case E:
        if (c == '+' || c == '-') state = ESign;
        else if (is_digit(c)) state = EDigits;
        else return false;
        break;
      case ESign:
      case EDigits:
        if (!is_digit(c)) return false;
        state = EDigits;
        break;
    }
  }
  return state == Start || state == Sign || state == LonePoint || state == E || state == ESign;
}

}  // namespace

std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool is_blank_line(std::string_view line) {
  for (char c : line)
    if (!is_blank(c)) return false;
  return true;
}

std::vector<long double> line_numbers(std::string_view line) {
  std::vector<long double> numbers;
  std::string held;  // the text of the tokens that were no number yet
  size_t start = 0;
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && !ends_token(line[i])) continue;
    const std::string_view token = line.substr(start, i - start);
    start = i + 1;
    if (token.empty()) continue;  // nothing new: the held text would fail again
    for (char c : token) held += c == ',' ? '.' : c;
    if (const auto v = read_decimal(held)) {
      numbers.push_back(*v);
      held.clear();
    } else if (!may_become_number(held)) {
      break;
    }
  }
  return numbers;
}

std::optional<Matrix> read_matrix(std::string_view text) {
  std::vector<Vector> rows;
  size_t before = 0;  // numbers of the non-blank line before
  bool first = true;
  for (std::string_view line : text_lines(text)) {
    if (is_blank_line(line)) continue;
    Vector numbers = line_numbers(line);
    const size_t count = numbers.size();
    if (count > 0) {
      if (!first && count != before) return std::nullopt;
      rows.push_back(std::move(numbers));
    }
    before = count;
    first = false;
  }
  if (rows.empty()) return std::nullopt;
  return Matrix::from_rows(rows);
}

std::optional<LinearSystem> read_linear_system(std::string_view text) {
  std::vector<std::string_view> lines = text_lines(text);
  while (!lines.empty() && is_blank_line(lines.back())) lines.pop_back();
  const size_t n = lines.size();
  if (n == 0) return std::nullopt;
  std::vector<Vector> rows;
  for (std::string_view line : lines) {
    Vector numbers = line_numbers(line);
    if (numbers.empty() || (!rows.empty() && numbers.size() != rows.back().size())) return std::nullopt;
    rows.push_back(std::move(numbers));
  }
  if (rows[0].size() != n + 1) return std::nullopt;
  LinearSystem s{Matrix(static_cast<int>(n), static_cast<int>(n)), Vector(n)};
  for (size_t i = 0; i < n; ++i) {
    std::copy(rows[i].begin(), rows[i].end() - 1, s.a[static_cast<int>(i)]);
    s.b[i] = rows[i].back();
  }
  return s;
}

std::string matrix_text(const Matrix& m) {
  std::string text;
  for (int i = 0; i < m.rows(); ++i) {
    if (i) text += '\n';
    for (long double v : m.row(i)) text += format_general(v) + " ; ";
  }
  return text;
}

std::string column_text(std::span<const long double> values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) text += '\n';
    text += format_general(values[i]);
  }
  return text;
}

}  // namespace kvtf
