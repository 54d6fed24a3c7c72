// Listing of levels with their short-form data in a compact text form.
#include "engine/frontend/levels_text.h"

#include <cstdio>
#include <sstream>

namespace kvtf::engine {
namespace {

std::string number(long double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.21Lg", v);
  return buf;
}

// Writes "c<class>(...)", or nothing for kClassNone. For a linear form with term 2*x and c = 3 it
// gives "c1(2*x+3)"; for a product with a = 2 and factors x, y it gives "c4(2*x*y)".
std::string describe(const ShortForm& f, const NameTables& names) {
  if (f.cls == kClassNone) return "";
  std::ostringstream out;
  out << "c" << f.cls << "(";
  if (f.cls == kClassProduct || f.cls == kClassMixed) out << number(f.a) << "*";
  bool first = true;
  for (const Term& t : f.terms) {
    // A term with a negative variable index is shown as "@@func" rather than looked up in the name
    // table.
    const std::string name = t.var >= 0 ? names.variable(t.var).name : "@@func";
    if (f.cls == kClassProduct || f.cls == kClassMixed)
      out << (first ? "" : "*") << name;
    else
      out << (first ? "" : "+") << number(t.coef) << "*" << name;
    first = false;
  }
  // The constant is written when it is nonzero or there are no terms, so a bare constant 0 still
  // shows as "c1(0)". The "+" appears only after at least one term.
  if (f.c != 0 || f.terms.empty()) out << (f.terms.empty() ? "" : "+") << number(f.c);
  out << ")";
  return out.str();
}

}  // namespace

std::string describe_levels(const TArrayOfTFunc& levels, const TArrayFuncList& table,
                            const NameTables& names) {
  std::ostringstream out;
  for (size_t i = 1; i < levels.size(); ++i) {
    const TFunc& f = levels[i];
    // Falls back to "?" when the row is outside the table, and the next line shows "#<row>" when
    // the row's name is empty.
    const std::string row = f.func >= 0 && static_cast<size_t>(f.func) < table.size()
                                ? table[f.func].name()
                                : "?";
    out << i << " " << (row.empty() ? "#" + std::to_string(f.func) : row) << " depth=" << f.depth
        << " kind=" << f.kind << " neg=" << f.negate << " form=" << f.form
        << " parent=" << f.parent;
    if (f.scaled) out << " scale=" << number(f.scale) << " offset=" << number(f.offset);
    if (f.var >= 0) out << " var=" << names.variable(f.var).name;
    if (f.sf.cls != kClassNone) out << " sf=" << describe(f.sf, names);
    // Only argument slots with a class are listed, but every entry of factors is printed, even one
    // whose describe text is empty.
    for (const ShortForm& a : f.args)
      if (a.cls != kClassNone) out << " arg=" << describe(a, names);
    for (const ShortForm& a : f.factors) out << " factor=" << describe(a, names);
    if (f.divisor.cls != kClassNone) out << " divisor=" << describe(f.divisor, names);
    // The level's text comes last and ends the line, so each level takes exactly one line.
    out << " text=\"" << f.text << "\"\n";
  }
  return out.str();
}

}  // namespace kvtf::engine
