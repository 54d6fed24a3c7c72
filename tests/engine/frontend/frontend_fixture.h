// A front end with the calculator's variables registered (x y z t real, n k m integer,
// A..G real, Xs Ys arrays of extended values) and the built-in function table.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/codegen/row_code.h"
#include "engine/frontend/build_levels.h"
#include "engine/frontend/engine_errors.h"
#include "engine/frontend/front_end.h"
#include "engine/frontend/normalise.h"
#include "engine/language/function_table.h"

namespace kvtf::engine::testing {

// gtest builds a fresh fixture for each test, so names registered inside a test do not carry over
// to the next.
class FrontEndTest : public ::testing::Test {
 protected:
  // count_ gives each name its own slot: the 14 real names take reals[0..13], and the counter then
  // runs on, so n, k and m take ints[14..16]. The 32-entry arrays leave room for later
  // registrations such as &reals[30].
  FrontEndTest() : table(build_function_table()) {
    for (const char* name : {"x", "y", "z", "t", "a", "b", "c", "A", "B", "C", "D", "E", "F", "G"})
      names.register_variable(name, &reals[count_++], kVarExtended);
    for (const char* name : {"n", "k", "m"}) names.register_variable(name, &ints[count_++], kVarInt);
    names.register_variable("Xs", &arrays[0], kVarArrayExtended);
    names.register_variable("Ys", &arrays[1], kVarArrayExtended);
    names.register_constant("pi", 3.14159265358979323846264338327950288L);
  }

  // A FrontEnd is built on every call over the fixture's current options, names and table, so
  // changing options.short_forms between parses takes effect. The text goes through normalise
  // before the levels are built.
  Levels parse(const std::string& text) {
    FrontEnd fe{options, names, table, index};
    return build_levels(normalise(text, options.extended_syntax), fe);
  }

  // "row:depth:kind:neg:form[*scale+offset]" per level, blank-separated.
  std::string summary(const std::string& text) {
    const Levels l = parse(text);
    std::ostringstream out;
    // Level 0 is skipped, so the summary starts at level 1. The scale and offset are printed as
    // doubles, and only for scaled levels: for example "*2+1".
    for (size_t i = 1; i < l.levels.size(); ++i) {
      const TFunc& f = l.levels[i];
      out << (i > 1 ? " " : "") << table[f.func].name() << ":" << f.depth << ":" << f.kind << ":"
          << f.negate << ":" << f.form;
      if (f.scaled) out << "*" << static_cast<double>(f.scale) << "+" << static_cast<double>(f.offset);
    }
    return out.str();
  }

  EngineOptions options;
  NameTables names;
  TArrayFuncList table;
  FunctionIndex index;
  long double reals[32] = {};
  int ints[32] = {};
  void* arrays[2] = {};

 private:
  int count_ = 0;
};

}  // namespace kvtf::engine::testing
