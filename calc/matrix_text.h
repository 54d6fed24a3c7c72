// The matrix texts of the matrix windows. In: the text of a box; out: the numbers of each
// line, the matrix (matrix calculator) or the system [A | b] (linear-system window) it
// holds, or nothing when it holds none. And back: a matrix as lines "1 ; 2 ; ", a vector
// one value per line, every number in the general format.
//
// A line is cut into tokens at blanks (space, tab), ";", "=" and its end; a token's commas
// become points. A token that is no number stays and the next token is appended to it, so
// "- 5" reads -5 and "1e 5" reads 1e5; as soon as the text held back can no longer begin a
// number ("x", "1..", or a complete number out of range), the rest of the line is ignored:
// "1 2 x 3" reads 1, 2.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "matrix/matrix.h"

namespace kvtf {

// The lines of a text box: split at "\n", a "\r" before it dropped; a final line break
// ends the last line rather than starting an empty one.
std::vector<std::string_view> text_lines(std::string_view text);
// Only blanks (or nothing).
bool is_blank_line(std::string_view line);
std::vector<long double> line_numbers(std::string_view line);

// Matrix calculator: blank lines are skipped; a line with numbers is a row, and must have
// as many numbers as the non-blank line before it. Nothing when there is no row or the
// row lengths differ.
std::optional<Matrix> read_matrix(std::string_view text);

// Linear-system window: line i with k numbers is row i of [A | b]; every line must have
// as many numbers as the line before it, from the first line on (blank lines after the
// last row are allowed); A must be n×n for n lines. Nothing otherwise.
struct LinearSystem {
  Matrix a;
  Vector b;
};
std::optional<LinearSystem> read_linear_system(std::string_view text);

// Each row one line, each element followed by " ; ".
std::string matrix_text(const Matrix& m);
// One value per line.
std::string column_text(std::span<const long double> values);

}  // namespace kvtf
