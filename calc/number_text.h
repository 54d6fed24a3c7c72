// Number texts of the calculator's dialogs and of kvtf-cli: reading a complete decimal and
// writing the shortest text that reads back to the same 80-bit value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kvtf {

// The whole text as a finite decimal ("." or "," as the separator), or nothing: no blanks,
// no "nan", "inf" or hexadecimal forms, nothing after the number.
std::optional<long double> read_decimal(std::string_view text);

// The fewest significant digits (at most 21) that read back as `v`, written plainly or
// with an exponent, whichever is shorter; "." as the separator.
std::string shortest_text(long double v);

}  // namespace kvtf
