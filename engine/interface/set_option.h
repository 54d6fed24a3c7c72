// The numeric option call of the engine: on/off options by code, valued options, and
// the properties of function-table rows.
#pragma once

#include <cstdint>

namespace kvtf::engine {

class TQuorvexH;

// (1 or 0, code, 0) switches an on/off option; (2, 16 or 34, 0) selects "only when
// needed"; (code, value, extra) sets a valued option. Unknown calls change nothing.
void set_option(TQuorvexH& engine, int32_t option, int32_t value, int32_t extra);

}  // namespace kvtf::engine
