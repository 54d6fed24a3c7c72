// The one table of keypad keys: cli names, faces and right-button behaviour.
#include "calc/key_id.h"

#include <array>

namespace kvtf {
namespace {

using K = KeyId;
// These short names keep each row on one line. R sets right_arms_shift, and N clears it.
constexpr bool R = true;   // right button arms the shift
constexpr bool N = false;

// Row i must hold the i-th KeyId, because key_info indexes this array by the enum value. The name
// is the kvtf-cli spelling, and it can differ from the face: Minus is named "-" but shows U+2212.
// Formula fields left out of a row default to empty. Ln, for example, sets formula "ln()" and
// formula_f "exp()" but no formula_h.
constexpr std::array kKeys{
    KeyInfo{K::D0, "0", "0", "", "", R},
    KeyInfo{K::D1, "1", "1", "", "", R},
    KeyInfo{K::D2, "2", "2", "y'=f", "", R},
    KeyInfo{K::D3, "3", "3", "y(n)=f", "", R},
    KeyInfo{K::D4, "4", "4", "pole", "", R},
    KeyInfo{K::D5, "5", "5", "f'=inf", "", R},
    KeyInfo{K::D6, "6", "6", "max", "", R},
    KeyInfo{K::D7, "7", "7", "f'(x)", "", R},
    KeyInfo{K::D8, "8", "8", "f''(x)", "", R},
    KeyInfo{K::D9, "9", "9", "root", "", R},
    KeyInfo{K::Point, ".", ".", "", "", N},
    KeyInfo{K::Sign, "+/-", "+/-", "", "", N},
    KeyInfo{K::Plus, "+", "+", "f'=0", "", R},
    KeyInfo{K::Minus, "-", "\u2212", "min", "", R},
    KeyInfo{K::Times, "*", "\u00d7", "sys", "", R},
    KeyInfo{K::Divide, "/", "\u00f7", "", "", R},
    KeyInfo{K::Equals, "=", "=", "f(x)", "", R},
    KeyInfo{K::Open, "(", "(", "", "", N},
    KeyInfo{K::Close, ")", ")", "", "", N},
    KeyInfo{K::Shift, "shift", "F/H", "", "", N},
    KeyInfo{K::EF, "EF", "EF", "", "", N},
    KeyInfo{K::Fx, "fx", "f(x)", "", "", R},
    KeyInfo{K::AC, "AC", "Esc", "", "", N},
    KeyInfo{K::CE, "CE", "CE", "", "", N},
    KeyInfo{K::Xch, "xch", "\u2194", "", "", N},
    KeyInfo{K::Sigma, "sigma", "\u03c3", "", "", N},
    KeyInfo{K::DRG, "DRG", "DRG", "", "", R},
    KeyInfo{K::Sin, "sin", "sin", "arcsin", "sh", R, "sin()", "arcsin()", "sh()"},
    KeyInfo{K::Cos, "cos", "cos", "arccos", "ch", R, "cos()", "arccos()", "ch()"},
    KeyInfo{K::Tg, "tg", "tg", "arctg", "th", R, "tg()", "arctg()", "th()"},
    KeyInfo{K::Ctg, "ctg", "ctg", "arcctg", "cth", R, "ctg()", "arcctg()", "cth()"},
    KeyInfo{K::Ln, "ln", "ln", "e^x", "", R, "ln()", "exp()"},
    KeyInfo{K::Log, "log", "log\u2093y", "lg", "", R, "log(,)", "lg()"},
    KeyInfo{K::XPowY, "x^y", "x^y", "\u02e3\u221ay", "arcsh", R, "^", "root(,)", "arcsh()"},
    KeyInfo{K::Sqrt, "sqrt", "\u221a", "x\u00b2", "arcch", R, "", "", "arcch()"},
    KeyInfo{K::Recip, "1/x", "1/x", "\u03c0", "n!", R, "", "pi", "!"},
    KeyInfo{K::Percent, "%", "%", "\u00b0'\"", "arccth", R, "", "", "arccth()"},
    KeyInfo{K::DMS, "DMS", "EE", "DMS", "arcth", R, "", "", "arcth()"},
    KeyInfo{K::Quad, "quad", "ax\u00b2+bx+c", "x1,x2", "Cnm", R},
    KeyInfo{K::MemA, "A", "A", "PA", "", R},
    KeyInfo{K::MemB, "B", "B", "PB", "", R},
    KeyInfo{K::MemC, "C", "C", "PC", "", R},
    KeyInfo{K::MemD, "D", "D", "PD", "", R},
    KeyInfo{K::MemE, "E", "E", "PE", "", R},
    KeyInfo{K::MemF, "F", "F", "PF", "", R},
    KeyInfo{K::MemG, "G", "G", "PG", "", R},
    KeyInfo{K::XToM, "x>M", "x\u2192M", "", "", N},
    KeyInfo{K::MToX, "M>x", "M\u2192x", "", "", N},
    KeyInfo{K::MXchX, "M<>x", "M\u2194x", "", "", N},
    KeyInfo{K::XPlusM, "x+M", "x+M", "", "", N},
    KeyInfo{K::XsE, "XsE", "Xs\u21b5", "", "", N},
    KeyInfo{K::XsR, "XsR", "Xs\u2191", "", "", N},
    KeyInfo{K::XsX, "XsX", "Xs\u2194", "", "", N},
    KeyInfo{K::XsC, "XsC", "XsC", "", "", N},
    KeyInfo{K::YsE, "YsE", "Ys\u21b5", "", "", N},
    KeyInfo{K::YsR, "YsR", "Ys\u2191", "", "", N},
    KeyInfo{K::YsX, "YsX", "Ys\u2194", "", "", N},
    KeyInfo{K::YsC, "YsC", "YsC", "", "", N},
    KeyInfo{K::XsYs, "XsYs", "Xs\u2194Ys", "Ys=f(Xs)", "", N},
    KeyInfo{K::Int1, "int1", "\u222b", "", "\u03a3", R},
    KeyInfo{K::Int2, "int2", "\u222c", "", "\u03a3\u03a3", R},
    KeyInfo{K::Int3, "int3", "\u222d", "", "\u03a3\u03a3\u03a3", R},
    KeyInfo{K::IntN, "intn", "\u222bn", "", "\u03a3n", R},
    KeyInfo{K::IntNF, "intnf", "\u222bnf", "", "\u03a0nf", R},
    KeyInfo{K::Spline, "spline", "spl\u222b", "spl", "spl f", R},
    KeyInfo{K::Lse, "lse", "LSE", "Matrix", "", R},
    KeyInfo{K::Data, "data", "Data", "", "", N},
};

// The function is constexpr, so the check runs while compiling. Each row's id must equal its
// position: D0 at 0, D1 at 1, and so on to Data.
constexpr bool in_id_order() {
  // The loop stops at the first row whose id differs from its index.
  for (size_t i = 0; i < kKeys.size(); ++i)
    if (static_cast<size_t>(kKeys[i].id) != i) return false;
  return true;
}
// The build fails when any row sits at a position other than its id's value, for example after two
// rows are swapped.
static_assert(in_id_order(), "key_info() indexes the table by id");

}  // namespace

// The span views the static array, so it stays valid for the whole run of the program.
std::span<const KeyInfo> all_keys() { return kKeys; }

// The lookup takes constant time, and it is correct only because of the order checked by the
// static_assert above.
const KeyInfo& key_info(KeyId id) { return kKeys[static_cast<size_t>(id)]; }

// The search is linear and names must match exactly, with case: "sin" finds Sin but "Sin" finds
// nothing. "A" finds MemA, and "shift" finds the Shift key.
std::optional<KeyId> key_by_name(std::string_view name) {
  for (const KeyInfo& k : kKeys)
    if (k.name == name) return k.id;
  // A name that no row carries gives nullopt.
  return std::nullopt;
}

}  // namespace kvtf
