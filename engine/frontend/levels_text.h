// A readable listing of a levels array, one level per line, for kvtf-cli and tests.
#pragma once

#include <string>

#include "engine/frontend/levels.h"
#include "engine/frontend/name_tables.h"
#include "engine/language/function_table.h"

namespace kvtf::engine {

// "index row depth=d kind=k neg=n form=f parent=p [scale=s offset=t] [sf=...] text"
std::string describe_levels(const TArrayOfTFunc& levels, const TArrayFuncList& table,
                            const NameTables& names);

}  // namespace kvtf::engine
