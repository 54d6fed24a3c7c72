/*
 * Builds the texts of the help windows: a fixed text for the data window and one for function
 * definitions. The data text splices in the list of built-in names from function_names, which
 * walks the language's rows, keeps those whose kind can be called in a formula and lays them out
 * six to a line. That list follows the function table, while the calculator's own rad, deg and
 * splain are written in by hand right after it.
 */
#include "calc/help_texts.h"

#include "engine/language/function_table.h"

namespace kvtf {
namespace {

using engine::TFuncList;

// The built-in functions a user may type, with their aliases, from the language's rows.
std::string function_names() {
  std::string text;
  // column counts the entries already on the current output line.
  int column = 0;
  for (const TFuncList& row : engine::describe_builtin_rows()) {
    const std::string& name = row.name();
    // A row is listed only when its kind is one of these five.
    const bool callable = row.kind == engine::kKindReal || row.kind == engine::kKindRealReal ||
                          row.kind == engine::kKindRealInt || row.kind == engine::kKindIntArg ||
                          row.kind == engine::kKindSpecial;
    // Rows with no name, names starting with '@', LDA and COMPILE are left out as well.
    if (!callable || name.empty() || name[0] == '@' || name == "LDA" || name == "COMPILE") continue;
    // IF is shown in lower case, the form the examples further down use.
    std::string entry = name == "IF" ? "if" : name;
    // Names from index 2 on follow as aliases in parentheses, as in "NAME (alias1) (alias2)"; the
    // first two entries of names never appear this way.
    for (size_t k = 2; k < row.names.size(); ++k) entry += " (" + row.names[k] + ")";
    // The first entry of a line is indented by two blanks; later ones follow ", ".
    text += (column == 0 ? "  " : ", ") + entry;
    // Six entries make a line: 14 listed rows give lines of 6, 6 and 2 entries.
    if (++column == 6) {
      text += "\n";
      column = 0;
    }
  }
  // A partly filled last line still ends in "\n", so the hand-written function lines that follow
  // start on a line of their own.
  if (column != 0) text += "\n";
  return text;
}

}  // namespace

std::string data_help_text() {
  // The adjacent literals up to "FUNCTIONS\n" join into one at compile time; adding the
  // std::string from function_names makes the rest one std::string, built again at each call.
  return "DATA: F, Xs, Ys AND THE PARAMETERS a..g\n"
         "\n"
         "F holds formulas, one per line: F[0] is the main function f(x) of the formula line;\n"
         "F[1], F[2], ... are the further functions some tasks read (bounds, right-hand sides).\n"
         "Xs and Ys hold numbers, one per line, at most 1000 each (\".\" or \",\" as the decimal\n"
         "separator). a..g are the parameters PA..PG; on the keypad, F and a letter key store\n"
         "the display into one. Save stores everything; a line that is not a number is\n"
         "reported and skipped. Close stores nothing.\n"
         "\n"
         "NUMERICAL KEYS (F: press shift once; H: twice)\n"
         "  int1      integral of f over x in [a, b]\n"
         "            H: sum of f over n = a..b\n"
         "  int2      double integral, x in [a, b], y in [c, d]\n"
         "            H: sum over n = a..b, k = c..d\n"
         "  int3      triple integral, x in [a, b], y in [c, d], z in [f, g]\n"
         "            H: sum over n = a..b, k = c..d, m = f..g\n"
         "  intn      integral over y1..yd, lower bounds Xs, upper bounds Ys (d = Xs count)\n"
         "            H: nested sums of f over n1..nd, bounds F[1], F[2] (n1), F[3], F[4] (n2)...\n"
         "  intnf     integral over y1..yd with bounds F[1], F[2] (y1), F[3], F[4] (y2), ...\n"
         "            H: nested products of f, bounds as for the sums\n"
         "  F 2       y' = f(x, y) from x to Xs[0], y(x) = Ys[0]\n"
         "  F 3       equation of order q = Ys count: y(q) = f(x, y, y1 .. y(q-1)), y' is y1;\n"
         "            initial values Ys[0..q-1], from x to Xs[0]\n"
         "  F *       system y1' = F[0], ..., yp' = F[p-1]; initial values Ys, from x to Xs[0];\n"
         "            the end values go to Xs\n"
         "  F 9       roots of f in [a, b]; the results of every scan go to Xs\n"
         "  F +       stationary points of f (roots of f'); F -: minima; F 6: maxima\n"
         "  F 4       poles of f (roots of 1/f); F 5: poles of f'\n"
         "  spline    spline through (Xs, Ys), f := splain(x), then its integral over [a, b]\n"
         "            F: the spline only\n"
         "            H: the spline of f at 101 points of [a, b] (e + 1 points when e >= 1)\n"
         "  lse       linear system window; F: matrix calculator\n"
         "  Data      this window; it opens in any state but while a task runs\n"
         "\n"
         "Defaults: e is the panel count of the integrals (100; 30 for intn and intnf) when it is\n"
         "a whole number of at least 1, and the step of the equations and the root accuracy when\n"
         "it is in (0, 0.1]; f is the scan step of the root scans when in (0, 0.1] (else 0.01);\n"
         "g is the distance under which roots merge. All clear (AC) stops a running task.\n"
         "\n"
         "VARIABLES\n"
         "  x, y, z (extended), n, k, m (integer), y1..y99, n1..n99, A..G (the memories),\n"
         "  Xs, Ys (the lists: Xs[i] or Xs(i) is element i, counted from 0), pi\n"
         "\n"
         "FUNCTIONS\n" +
         function_names() +
         "  rad (degToRad), deg (RadToDeg), splain (splain3, spl3): the spline last built\n"
         "  Aggregates take a list of values or an array: sum(Xs), max(x, y, 2), avr(Ys)\n"
         "  if(x<y, a, b): a when the comparison holds, else b; comparisons = < > <= >= <>\n"
         "\n"
         "OPERATORS, by binding\n"
         "  + -   * /   ^ (power)   ! (factorial, after its argument)\n"
         "\n"
         "BRACKETS\n"
         "  ( )   grouping, arguments and indexes\n"
         "  |x|   absolute value      [x]   integer part      {x}   fraction\n"
         "  Xs[3] after a name is an index, as Xs(3)\n";
}

std::string function_help_text() {
  // The rules stated here are the ones parse_definition applies: blanks removed, ";" groups,
  // case-insensitive type words, and after ")" only real, float or complex.
  return "DEFINE FUNCTION\n"
         "\n"
         "One definition per line:\n"
         "  Name(parameters)=body\n"
         "  Name(parameters):type=body        the type after \")\" (real, float, complex) is ignored\n"
         "\n"
         "Parameters are names separated by \",\"; groups of them are separated by \";\" and may\n"
         "end with \":\" and a type:\n"
         "  real, float, double   a real number (the default)\n"
         "  extended              an 80-bit real\n"
         "  integer               a 32-bit whole number (a real argument is rounded)\n"
         "  array                 a list of numbers: pass Xs or Ys, index it as b[i] from 0\n"
         "\n"
         "The body is a formula over the parameters and the calculator's variables, and may\n"
         "call the functions defined on earlier lines. Blanks are ignored.\n"
         "\n"
         "Examples:\n"
         "  f2(x,y)=x*y\n"
         "  Func1(x,y)=if(x<y,y,if(x=y,y^2,y^3))\n"
         "  Func3(x: real; n: integer; vd: array)=x^n+sum(vd)\n"
         "  g(a: integer; b: array)=b[a]\n"
         "  hyp(a,b)=sqrt(a^2+b^2)\n"
         "\n"
         "Save registers every line; a line that cannot be read or compiled is reported as\n"
         "\"Syntax error\" and the others are still registered. A new definition of a name\n"
         "replaces the earlier one, and the formula line is compiled again; formulas compiled\n"
         "before keep the definition they were compiled with.\n";
}

}  // namespace kvtf
