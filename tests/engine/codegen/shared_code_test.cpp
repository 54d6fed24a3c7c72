// Formula -> bytes for shared values and spills. Addresses appear as {x} (a variable),
// {sN} (shared slot N), {lN} (level slot N), {exp} and the other routines, {half_pi},
// {U}/{U2} (the range check after a trig instruction) and {*} (any constant cell). Each
// row was read once with objdump -D -b binary -mi386 -Mintel.
#include <cstring>
#include <sstream>
#include <string>

#include "engine/codegen/routines.h"
#include "engine/codegen/row_code.h"
#include "tests/engine/interface/engine_fixture.h"

namespace kvtf::engine::testing {
namespace {

struct CodeCase {
  const char* formula;
  bool circular, hyperbolic;  // options 68 and 69
  const char* code;
  int32_t level_format = kFormatExtended;
  int32_t limit = 8;
};

const CodeCase kCases[] = {
    // One FSINCOS; the second call loads the value the first stored.
    {"sin(x)*cos(x)", true, true, "50 DB 2D {x} D9 FB {U2} DB 3D {s1} DB 2D {s1} DE C9 58 C3"},
    {"sin(x)*cos(x)", false, true, "50 DB 2D {x} D9 FE {U} DB 2D {x} D9 FF {U} DE C9 58 C3"},
    {"cos(x)*sin(x)", true, true, "50 DB 2D {x} D9 FB {U2} D9 C9 DB 3D {s1} DB 2D {s1} DE C9 58 C3"},
    {"sin(2*x+1)+cos(2*x+1)", true, true,
     "50 DB 2D {x} DC 0D {*} DC 05 {*} D9 FB {U2} DB 3D {s1} DB 2D {s1} DE C1 58 C3"},
    // The cosine stored and popped, the sine stored without pop for the second sine.
    {"sin(x)+sin(x)*cos(x)", true, true,
     "50 DB 2D {x} D9 FB {U2} DB 3D {s2} D9 C0 DB 3D {s1} DB 2D {s1} DB 2D {s2} DE C9 DE C1 58 C3"},
    // The chain sqr, exp once.
    {"exp(sqr(x))*exp(sqr(x))", true, true,
     "50 DB 2D {x} D8 C8 B8 {exp} FF D0 D9 C0 DB 3D {s1} DB 2D {s1} DE C9 58 C3"},
    // Derived: 1 / tan x, pi/2 - arctan x, pi/2 - arcsin x.
    {"tg(x)+ctg(x)", true, true,
     "50 DB 2D {x} D9 F2 {U2} DD D8 D9 C0 DB 3D {s1} DB 2D {s1} D9 E8 DE F1 DE C1 58 C3"},
    {"ctg(x)+tg(x)", true, true, "50 DB 2D {x} D9 F2 {U2} D9 C9 D9 C0 DB 3D {s1} DE F9 DB 2D {s1} DE C1 58 C3"},
    {"arcctg(x)*arctg(x)", true, true,
     "DB 2D {x} D9 E8 D9 F3 D9 C0 DB 3D {s1} DB 2D {half_pi} DE E1 DB 2D {s1} DE C9 C3"},
    {"arcsin(x)+arccos(x)", true, true,
     "50 DB 2D {x} B8 {arcsin} FF D0 D9 C0 DB 3D {s1} DB 2D {half_pi} DB 2D {s1} DE E9 DE C1 58 C3"},
    // One sign(x)(e^|x| - 1)/2 = H, with w = |H| + 0.5: sinh = H + H/(w*2), cosh = w + 0.25/w.
    {"sh(x)*ch(x)", true, true,
     "50 DB 2D {x} B8 {half_expm1} FF D0 DB 3D {s1} "
     "DB 2D {s1} D9 E1 DC 05 {*} DC 0D {*} DB 2D {s1} DE F1 DB 2D {s1} DE C1 "
     "DB 2D {s1} D9 E1 DC 05 {*} D9 C0 DC 3D {*} DE C1 DE C9 58 C3"},
    {"sh(x)*ch(x)", true, false, "50 DB 2D {x} B8 {sinh} FF D0 DB 2D {x} B8 {cosh} FF D0 DE C9 58 C3"},
    // tanh from H: cosh, sinh, then sinh / cosh.
    {"ch(x)-th(x)", true, true,
     "50 DB 2D {x} B8 {half_expm1} FF D0 DB 3D {s1} "
     "DB 2D {s1} D9 E1 DC 05 {*} D9 C0 DC 3D {*} DE C1 "
     "DB 2D {s1} D9 E1 DC 05 {*} D9 C0 DC 3D {*} DE C1 "
     "DB 2D {s1} D9 E1 DC 05 {*} DC 0D {*} DB 2D {s1} DE F1 DB 2D {s1} DE C1 DE F1 DE E9 58 C3"},
    // cotanh as 1 / tanh; the exponential shares nothing with the hyperbolic functions.
    {"th(x)*cth(x)", true, true,
     "50 DB 2D {x} B8 {tanh} FF D0 D9 C0 DB 3D {s1} DB 2D {s1} D9 E8 DE F1 DE C9 58 C3"},
    {"exp(x)-th(x)", true, true, "50 DB 2D {x} B8 {exp} FF D0 DB 2D {x} B8 {tanh} FF D0 DE E9 58 C3"},
    // Spilled with one register: the first operand is stored, and the second combines
    // with it from its double slot in the order of the formula (s * v, s - v; f-d is the
    // short form -d+f).
    {"(d+f)*(f-d)", true, true, "DD 05 {d} D8 05 {f} DD 1D {l0} DD 05 {d} D9 E0 D8 05 {f} DC 0D {l0} C3",
     kFormatDouble, 1},
    {"(d+f)-sin(f-d)", true, true,
     "50 DD 05 {d} D8 05 {f} DD 1D {l0} DD 05 {d} D9 E0 D8 05 {f} D9 FE {U} DC 2D {l0} 58 C3", kFormatDouble, 1},
};

// After FSIN/FCOS ({U}) or FPTAN/FSINCOS ({U2}, which leave a partner): when C2 says x was
// too large to reduce, x becomes sqrt(-1) (and its partner a copy), which EAX pays for.
const char kUnreduced[] = "DF E0 9E 7B 08 DD D8 D9 E8 D9 E0 D9 FA";
const char kUnreducedPartner[] = "DF E0 9E 7B 0A DD D8 D9 E8 D9 E0 D9 FA D9 C0";

class SharedCode : public EngineTest {
 protected:
  // The template with its names replaced by the bytes of their addresses.
  std::string expand(const std::string& code, const TCompFunc& c) {
    std::istringstream in(code);
    std::string out, token;
    auto bytes = [&](uint32_t a) {
      char text[16];
      std::snprintf(text, sizeof text, "%02X %02X %02X %02X", a & 0xFF, (a >> 8) & 0xFF,
                    (a >> 16) & 0xFF, a >> 24);
      return std::string(text);
    };
    auto routine = [](void (*r)()) { return addr32(reinterpret_cast<const void*>(r)); };
    while (in >> token) {
      std::string piece = token;
      if (token == "{x}") piece = bytes(addr32(&x));
      if (token == "{U}") piece = kUnreduced;
      if (token == "{U2}") piece = kUnreducedPartner;
      if (token == "{d}") piece = bytes(addr32(&d));
      if (token == "{f}") piece = bytes(addr32(&f));
      if (token == "{exp}") piece = bytes(routine(kvtf_rt_exp));
      if (token == "{sinh}") piece = bytes(routine(kvtf_rt_sinh));
      if (token == "{cosh}") piece = bytes(routine(kvtf_rt_cosh));
      if (token == "{tanh}") piece = bytes(routine(kvtf_rt_tanh));
      if (token == "{half_expm1}") piece = bytes(routine(kvtf_rt_half_expm1));
      if (token == "{arcsin}") piece = bytes(routine(kvtf_rt_arcsin));
      if (token == "{half_pi}") piece = bytes(addr32(table_cells().half_pi));
      if (token.size() == 4 && token[1] == 's')
        piece = bytes(addr32(c.function.shared_values.data()) + 10 * (token[2] - '0'));
      if (token.size() == 4 && token[1] == 'l')
        piece = bytes(addr32(c.function.level_values.data()) + 10 * (token[2] - '0'));
      out += (out.empty() ? "" : " ") + piece;
    }
    return out;
  }

  // The code of `formula`, with every 4 bytes that {*} stands for in `expected` replaced
  // by "??" so that constant cells match.
  std::pair<std::string, std::string> code_and_expected(const std::string& formula, const std::string& expected) {
    const uint32_t handle = e.compile(formula);
    const TCompFunc& c = *e.find(handle);
    std::string want = expand(expected, c);
    std::string got;
    for (uint8_t b : e.code_of(handle)) {
      char text[4];
      std::snprintf(text, sizeof text, "%02X", b);
      got += (got.empty() ? "" : " ") + std::string(text);
    }
    for (size_t at = want.find("{*}"); at != std::string::npos; at = want.find("{*}")) {
      want.replace(at, 3, "?? ?? ?? ??");
      if (at + 11 <= got.size()) got.replace(at, 11, "?? ?? ?? ??");
    }
    e.free(handle);
    return {got, want};
  }
};

TEST_F(SharedCode, FormulaBytes) {
  for (const CodeCase& c : kCases) {
    e.options.shared_circular = c.circular;
    e.options.shared_hyperbolic = c.hyperbolic;
    e.options.level_format = c.level_format;
    e.options.register_limit = c.limit;
    const auto [got, want] = code_and_expected(c.formula, c.code);
    EXPECT_EQ(got, want) << c.formula << " 68=" << c.circular << " 69=" << c.hyperbolic;
  }
}

}  // namespace
}  // namespace kvtf::engine::testing
