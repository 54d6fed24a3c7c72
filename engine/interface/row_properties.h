// Writing one property of a function-table row (qxSetOption 38..47).
#pragma once

#include <cstdint>
#include <string>

#include "engine/language/function_table.h"

namespace kvtf::engine {

// Writes `property` of row `row_index` when the row stays callable as its kind says;
// returns 0, or the engine error code with `fragment` set, and then leaves the row as it was.
// Refused: a row outside the table (29); writes to internal, aggregate, special-form and
// formula-defined rows, values the property does not take, a row left without code for
// its kind, an argument count or format its kind cannot read, and for a built-in row that
// still runs its own code any change of kind, arguments, or a depth or clobber mask below
// what that code uses (30).
int32_t set_row_property(TArrayFuncList& table, int32_t property, int32_t row_index, int32_t value,
                         std::string& fragment);

}  // namespace kvtf::engine
