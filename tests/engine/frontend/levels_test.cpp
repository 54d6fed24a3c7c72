// Level structure the front end makes of formulas, with and without short forms, and
// the layout rules every levels array keeps.
#include "tests/engine/frontend/frontend_fixture.h"

namespace kvtf::engine::testing {
namespace {

// Expected summary() strings for one formula, with short forms on and off.
struct StructureCase {
  const char* formula;
  const char* with_short_forms;     // row:depth:kind:negate:form[*scale+offset] per level
  const char* without_short_forms;
};

// Checked by hand once against the rules of the language; a change here is a change of
// what the compiler emits.
const StructureCase kStructure[] = {
      {"x",
       "@@LDSF:0:0:0:0",
       "@@LDSF:0:0:0:0"},
      {"-x",
       "@@LDSF:0:0:1:0",
       "@@LDSF:0:0:1:0"},
      {"5",
       "@@LDSC:0:0:0:0",
       "@@LDSC:0:0:0:0"},
      {"2*x+3",
       "@@FAVB:0:0:0:0",
       "@@LDSC:0:0:0:0 @@LDSF:1:-2:0:0 @@MUL:0:0:0:0 @@LDSC:1:2:0:0 @@ADD:0:0:0:0"},
      {"x+y+z",
       "@@AAF:0:0:0:0",
       "@@LDSF:0:0:0:0 @@LDSF:1:2:0:0 @@LDSF:2:2:0:0 @@ADD:0:0:0:0"},
      {"n+2*m",
       "@@AAI:0:0:0:0",
       "@@LDSI:0:0:0:0 @@LDSC:1:0:0:0 @@LDSI:2:-2:0:0 @@MUL:1:2:0:0 @@ADD:0:0:0:0"},
      {"n/2+m",
       "@@AFI:0:0:0:0",
       "@@LDSI:0:0:0:0 @@LDSC:1:-1:0:0 @@MUL:0:0:0:0 @@LDSI:1:2:0:0 @@ADD:0:0:0:0"},
      {"3*x*y+1",
       "@@MAF:0:0:0:0",
       "@@LDSC:0:0:0:0 @@LDSF:1:-2:0:0 @@LDSF:2:-2:0:0 @@MUL:0:0:0:0 @@LDSC:1:2:0:0 @@ADD:0:0:0:0"},
      {"2*x*n",
       "@@AIFB:0:0:0:0",
       "@@LDSC:0:0:0:0 @@LDSF:1:-2:0:0 @@LDSI:2:-2:0:0 @@MUL:0:0:0:0"},
      {"x*x",
       "@@MUL:0:0:0:0",
       "@@LDSF:0:0:0:0 @@LDSF:1:-2:0:0 @@MUL:0:0:0:0"},
      {"2*3+4/8",
       "@@LDSC:0:0:0:0",
       "@@LDSC:0:0:0:0 @@LDSC:1:-2:0:0 @@MUL:0:0:0:0 @@LDSC:1:0:0:0 @@LDSC:2:-1:0:0 @@MUL:1:2:0:0 @@ADD:0:0:0:0"},
      {"x^2",
       "sqr:0:0:0:2",
       "@@LDSF:0:0:0:0 @@LDSC:1:0:0:0 @@FPWR:0:0:0:1"},
      {"x^0.5",
       "sqrt:0:0:0:2",
       "@@LDSF:0:0:0:0 @@LDSC:1:0:0:0 @@FPWR:0:0:0:1"},
      {"x^7",
       "@@IPWR7:0:0:0:2",
       "@@LDSF:0:0:0:0 @@LDSC:1:0:0:0 @@FPWR:0:0:0:1"},
      {"x^1.5",
       "@@FPWR:0:0:0:6",
       "@@LDSF:0:0:0:0 @@LDSC:1:0:0:0 @@FPWR:0:0:0:1"},
      {"2^n",
       "@@I2PWR:0:0:0:2",
       "@@LDSC:0:0:0:0 @@LDSI:1:0:0:0 @@FPWR:0:0:0:1"},
      {"(-1)^n",
       "@@IPWRSGN:0:0:0:2",
       "@@LDSC:0:0:0:0 @@LDSI:1:0:0:0 @@FPWR:0:0:0:1"},
      {"((x))",
       "@@LDSF:0:0:0:0",
       "@@LDSF:0:0:0:0"},
      {"-(-(x))",
       "@@LDSF:0:0:0:0",
       "@@LDSF:0:0:0:0"},
      {"-(x+y)",
       "@@AAF:0:0:0:0",
       "@@LDSF:0:0:0:0 @@LDSF:1:2:0:0 @@ADD:0:0:1:0"},
      {"(a)+(b)",
       "@@AAF:0:0:0:0",
       "@@LDSF:0:0:0:0 @@LDSF:1:2:0:0 @@ADD:0:0:0:0"},
      {"x!^2",
       "@@LDSF:0:0:0:0 fact:0:0:0:1 sqr:0:0:0:1",
       "@@LDSF:0:0:0:0 fact:0:0:0:1 @@LDSC:1:0:0:0 @@FPWR:0:0:0:1"},
      {"2^x!",
       "@@LDSF:0:0:0:0 fact:0:0:0:1 @@FPWR:0:0:0:2",
       "@@LDSC:0:0:0:0 @@LDSF:1:0:0:0 fact:1:0:0:1 @@FPWR:0:0:0:1"},
      {"a^b^c",
       "@@FPWR:0:0:0:6 @@FPWR:0:0:0:2",
       "@@LDSF:0:0:0:0 @@LDSF:1:0:0:0 @@LDSF:2:0:0:0 @@FPWR:1:0:0:1 @@FPWR:0:0:0:1"},
      {"sin(x)*cos(x)",
       "sin:0:0:0:2 cos:1:-2:0:2 @@MUL:0:0:0:0",
       "@@LDSF:0:0:0:0 sin:0:0:0:1 @@LDSF:1:0:0:0 cos:1:-2:0:1 @@MUL:0:0:0:0"},
      {"2*sin(x)+1",
       "sin:0:0:0:2*2+1",
       "@@LDSC:0:0:0:0 @@LDSF:1:0:0:0 sin:1:-2:0:1 @@MUL:0:0:0:0 @@LDSC:1:2:0:0 @@ADD:0:0:0:0"},
      {"sin(x)+cos(y)*2-1",
       "sin:0:0:0:2 cos:1:2:0:2*2+0 @@ADD:0:0:0:0",
       "@@LDSF:0:0:0:0 sin:0:0:0:1 @@LDSF:1:0:0:0 cos:1:0:0:1 @@LDSC:2:-2:0:0 @@MUL:1:2:0:0 @@LDSC:2:1:0:0 @@ADD:0:0:0:0"},
      {"x/sin(y)/cos(z)",
       "sin:0:0:0:2 cos:1:-2:0:2 @@MUL:0:-1:0:0 @@MUL:0:0:0:0",
       "@@LDSF:0:0:0:0 @@LDSF:1:0:0:0 sin:1:-1:0:1 @@LDSF:2:0:0:0 cos:2:-1:0:1 @@MUL:0:0:0:0"},
      {"Xs[2]+1",
       "@@LDSV:0:0:0:0 @@ADD:0:0:0:0",
       "@@LDSV:0:0:0:0 @@LDSC:1:2:0:0 @@ADD:0:0:0:0"},
      {"sum(Xs)",
       "@@sumv:0:0:0:0",
       "@@sumv:0:0:0:0"},
      {"sum(1,2,x)",
       "@@LDSC:0:0:0:0 @@LDSC:1:0:0:0 @@LDSF:2:0:0:0 @@sumd:0:0:0:0",
       "@@LDSC:0:0:0:0 @@LDSC:1:0:0:0 @@LDSF:2:0:0:0 @@sumd:0:0:0:0"},
      {"if(x>0,1,-1)",
       "@@LDSF:0:0:0:0 @@LDSC:1:0:0:0 @@JMP:2:0:0:3 @@LDSC:3:0:0:0 @@JMP:4:0:0:1 @@LDSC:5:0:0:0 @@IFNOP:0:0:0:0",
       "@@LDSF:0:0:0:0 @@LDSC:1:0:0:0 @@JMP:2:0:0:3 @@LDSC:3:0:0:0 @@JMP:4:0:0:1 @@LDSC:5:0:0:0 @@IFNOP:0:0:0:0"},
      {"-2^2",
       "sqr:0:0:0:2*-1+0",
       "@@LDSC:0:0:0:0 @@LDSC:1:0:0:0 @@FPWR:0:0:0:1*-1+0"},
      {"3!",
       "fact:0:0:0:2",
       "@@LDSC:0:0:0:0 fact:0:0:0:1"},
      {"(1+2)!",
       "fact:0:0:0:2",
       "@@LDSC:0:0:0:0 @@LDSC:1:2:0:0 @@ADD:0:0:0:0 fact:0:0:0:1"},
      {"2^3^2",
       "sqr:0:0:0:2 @@FPWR:0:0:0:2",
       "@@LDSC:0:0:0:0 @@LDSC:1:0:0:0 @@LDSC:2:0:0:0 @@FPWR:1:0:0:1 @@FPWR:0:0:0:1"},
};

using LevelStructure = FrontEndTest;

// short_forms is set before each call because parse reads the options anew every time.
TEST_F(LevelStructure, MatchesTheGoldenTable) {
  for (const StructureCase& c : kStructure) {
    options.short_forms = true;
    EXPECT_EQ(summary(c.formula), c.with_short_forms) << c.formula;
    options.short_forms = false;
    EXPECT_EQ(summary(c.formula), c.without_short_forms) << c.formula << " (short forms off)";
  }
}

// These checks hold for every golden formula in both modes. The last level is the root and has
// parent 0. Every other level's parent has a higher index, so operands come before the level that
// uses them. A level's depth is its parent's depth plus its position minus 1. In "x+y+z" without
// short forms, the three LDSF levels under ADD at depth 0 sit at depths 0, 1 and 2.
TEST_F(LevelStructure, OperandsSitInConsecutiveSlotsAfterTheirParent) {
  for (bool short_forms : {true, false}) {
    options.short_forms = short_forms;
    for (const StructureCase& c : kStructure) {
      const Levels l = parse(c.formula);
      const size_t root = l.levels.size() - 1;
      EXPECT_EQ(l.levels[root].parent, 0) << c.formula;
      for (size_t i = 1; i < root; ++i) {
        const TFunc& f = l.levels[i];
        // An ASSERT ends the whole test, since the indexing by f.parent below depends on the
        // parent check.
        ASSERT_GT(static_cast<size_t>(f.parent), i) << c.formula << ": a child after its parent";
        const TFunc& parent = l.levels[f.parent];
        EXPECT_EQ(f.depth, parent.depth + f.position - 1) << c.formula << " level " << i;
      }
      // A level's count must equal the number of lower-numbered levels naming it as parent.
      // Looking only at j < i is enough because the loop above has checked that each child comes
      // before its parent.
      for (size_t i = 1; i <= root; ++i) {
        int children = 0;
        // The comparison adds 1 for each child and 0 otherwise.
        for (size_t j = 1; j < i; ++j) children += l.levels[j].parent == static_cast<int32_t>(i);
        EXPECT_EQ(children, l.levels[i].count) << c.formula << " level " << i;
      }
    }
  }
}

// Each text must fold to a single LDSC level whose sf.c holds the value. The comparison is exact,
// so expected values are written as long double expressions (pi / 2, 1.0L / 3). "x-x+1" folds
// because the variable cancels, and the empty text folds to 0.
TEST_F(LevelStructure, ConstantsFoldInExtendedArithmetic) {
  const struct {
    const char* formula;
    long double value;
  } cases[] = {
      {"2*3+4/8", 6.5L}, {"-(2+3)", -5}, {"1-(2)*(3)", -5}, {"pi/2", 3.14159265358979323846264338327950288L / 2},
      {"-pi", -3.14159265358979323846264338327950288L}, {"x-x+1", 1}, {"1/3", 1.0L / 3}, {"(1e-5)", 1e-5L},
      {"2.5e3", 2500}, {"", 0},
  };
  for (const auto& c : cases) {
    const Levels l = parse(c.formula);
    ASSERT_EQ(l.levels.size(), 2u) << c.formula;
    EXPECT_EQ(l.levels[1].func, kRowLDSC) << c.formula;
    EXPECT_EQ(l.levels[1].sf.c, c.value) << c.formula;
  }
}

// A text with a call, a power or a comparison in it is never a short form, unless a
// registered name holds such a character: then the name is an atom like any other.
TEST_F(LevelStructure, NamesWithSyntaxCharactersStayAtoms) {
  // Without special names, the call in "2*sqr(x)+1" keeps the whole text from folding into one
  // LDSC level.
  EXPECT_EQ(summary("2*sqr(x)+1").find("@@LDSC"), std::string::npos);
  names.register_constant("k(1)", 3);
  names.register_variable("v(2)", &reals[30], kVarExtended);
  names.register_constant("q^2", 4);
  // "k(1)" is the constant 3, so 3*2+1 folds to a single LDSC level holding 7.
  Levels l = parse("k(1)*2+1");
  ASSERT_EQ(l.levels.size(), 2u);
  EXPECT_EQ(l.levels[1].func, kRowLDSC);
  EXPECT_EQ(l.levels[1].sf.c, 7);
  // v(2) is a variable, so 3*v(2)-3 becomes one FAVB level with constant -3 and its single term on
  // v(2).
  l = parse("3*v(2)-k(1)");
  ASSERT_EQ(l.levels.size(), 2u);
  EXPECT_EQ(l.levels[1].func, kRowFAVB);
  EXPECT_EQ(l.levels[1].sf.c, -3);
  EXPECT_EQ(names.variable(l.levels[1].sf.terms[0].var).name, "v(2)");
  // "q^2" is the constant 4, and 4/8 folds to 0.5.
  l = parse("q^2/8");
  ASSERT_EQ(l.levels.size(), 2u);
  EXPECT_EQ(l.levels[1].sf.c, 0.5L);
}

// "3-2*x*sin(x)" gives a MUL root computing -2*(x*sin(x))+3, and x travels as the MUL's single
// factor short form. "n/2+m" gives an int-and-float sum with coefficients 0.5 and 1. In
// "-(x+2*y-1)" the minus goes into the terms, giving -x-2*y+1, so the coefficients are -1 and -2
// and c is 1.
TEST_F(LevelStructure, ShortFormsCarryTheirCoefficients) {
  Levels l = parse("3-2*x*sin(x)");
  // The root, which is the last level, carries the scale and offset.
  const TFunc& mul = l.levels.back();
  EXPECT_EQ(mul.func, kRowMUL);
  EXPECT_EQ(mul.scale, -2);
  EXPECT_EQ(mul.offset, 3);
  ASSERT_EQ(mul.factors.size(), 1u);
  EXPECT_EQ(names.variable(mul.factors[0].terms[0].var).name, "x");

  l = parse("n/2+m");
  const ShortForm& afi = l.levels.back().sf;
  EXPECT_EQ(afi.cls, kClassIntFloat);
  ASSERT_EQ(afi.terms.size(), 2u);
  EXPECT_EQ(afi.terms[0].coef, 0.5L);
  EXPECT_EQ(afi.terms[1].coef, 1);

  l = parse("-(x+2*y-1)");
  const ShortForm& aaf = l.levels.back().sf;
  EXPECT_EQ(aaf.cls, kClassRealSum);
  EXPECT_EQ(aaf.terms[0].coef, -1);
  EXPECT_EQ(aaf.terms[1].coef, -2);
  EXPECT_EQ(aaf.c, 1);
}

}  // namespace
}  // namespace kvtf::engine::testing
