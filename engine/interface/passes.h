// The planning passes that run over a finished levels array before code generation:
// compile-time evaluation, evaluation order, shared values and spills.
#pragma once

#include "engine/frontend/build_levels.h"

namespace kvtf::engine {

class TQuorvexH;
struct CompileStatistics;

// Runs the passes the engine's options switch on and records their statistics.
void run_passes(TQuorvexH& engine, Levels& levels, CompileStatistics& stats);

}  // namespace kvtf::engine
