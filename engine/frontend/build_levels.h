// BuildLevels: a normalised formula text in, the levels array out (children before their
// parent, the root last). The tree is built and walked without recursion.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/frontend/front_end.h"
#include "engine/frontend/levels.h"

namespace kvtf::engine {

using PackageDescriptors = std::vector<std::array<int32_t, 3>>;

struct Levels {
  TArrayOfTFunc levels;  // [0] unused; the root is the last level
  int32_t max_depth = 0; // highest stack position used
};

// With `package` set, the text is a package: members separated by "&", member i stored
// through descriptor i.
Levels build_levels(std::string_view normalised, const FrontEnd& fe,
                    const PackageDescriptors* package = nullptr);

}  // namespace kvtf::engine
