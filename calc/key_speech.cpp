/*
 * Turns the face texts of keypad keys into words for a screen reader. spoken_face looks a face up
 * in a fixed table of face and words pairs and falls back to the face itself. The name of a key is
 * the spoken plain face, and the description joins the spoken F and H faces. The table is
 * read-only and nothing is kept between calls.
 */
#include "calc/key_speech.h"

namespace kvtf {
namespace {

// One face text and the words a screen reader says for it.
struct Spoken {
  std::string_view face, words;
};

// Faces are matched byte for byte, so each entry must use the same UTF-8 text as the face in the
// key table: the minus key's face is U+2212, not an ASCII hyphen, so a "-" entry would never match
// it. Where a face appears twice, the first entry wins.
constexpr Spoken kSpoken[] = {
    {"+", "plus"}, {"\u2212", "minus"}, {"\u00d7", "times"}, {"\u00f7", "divided by"},
    {"=", "equals"}, {"(", "open bracket"}, {")", "close bracket"}, {".", "decimal point"},
    {"+/-", "change sign"}, {"F/H", "shift F H"}, {"EF", "function mode"}, {"f(x)", "f of x"},
    {"Esc", "all clear"}, {"CE", "clear entry"}, {"\u2194", "exchange x and y"}, {"\u03c3", "sigma mode"},
    {"DRG", "angle mode"}, {"sin", "sine"}, {"cos", "cosine"}, {"tg", "tangent"}, {"ctg", "cotangent"},
    {"arcsin", "arcsine"}, {"arccos", "arccosine"}, {"arctg", "arctangent"}, {"arcctg", "arccotangent"},
    {"sh", "hyperbolic sine"}, {"ch", "hyperbolic cosine"}, {"th", "hyperbolic tangent"},
    {"cth", "hyperbolic cotangent"}, {"arcsh", "inverse hyperbolic sine"}, {"arcch", "inverse hyperbolic cosine"},
    {"arcth", "inverse hyperbolic tangent"}, {"arccth", "inverse hyperbolic cotangent"},
    {"ln", "natural logarithm"}, {"e^x", "e to the power x"}, {"log\u2093y", "logarithm of y to base x"},
    {"lg", "common logarithm"}, {"x^y", "x to the power y"}, {"\u02e3\u221ay", "x-th root of y"},
    {"\u221a", "square root"}, {"x\u00b2", "x squared"}, {"1/x", "reciprocal"}, {"\u03c0", "pi"},
    {"n!", "factorial"}, {"%", "percent"}, {"\u00b0'\"", "show as degrees minutes seconds"},
    {"EE", "exponent entry"}, {"DMS", "degrees minutes seconds input"},
    {"ax\u00b2+bx+c", "quadratic equation"}, {"x1,x2", "roots of the quadratic equation"},
    {"Cnm", "combinations"}, {"x\u2192M", "x to memory M"}, {"M\u2192x", "memory M to x"},
    {"M\u2194x", "exchange memory M and x"}, {"x+M", "add x to memory M"},
    {"Xs\u21b5", "enter into Xs"}, {"Xs\u2191", "recall from Xs"}, {"Xs\u2194", "exchange with Xs"},
    {"XsC", "clear Xs"}, {"Ys\u21b5", "enter into Ys"}, {"Ys\u2191", "recall from Ys"},
    {"Ys\u2194", "exchange with Ys"}, {"YsC", "clear Ys"}, {"Xs\u2194Ys", "exchange Xs and Ys"},
    {"Ys=f(Xs)", "Ys from f of Xs"}, {"\u222b", "integral"}, {"\u222c", "double integral"},
    {"\u222d", "triple integral"}, {"\u222bn", "n-fold integral"},
    {"\u222bnf", "n-fold integral with function bounds"}, {"\u03a3", "sum"}, {"\u03a3\u03a3", "double sum"},
    {"\u03a3\u03a3\u03a3", "triple sum"}, {"\u03a3n", "n-fold sum"},
    {"\u03a0nf", "n-fold product with function bounds"}, {"spl\u222b", "integral of the spline"},
    {"spl", "spline through Xs and Ys"}, {"spl f", "spline of f"}, {"LSE", "linear system"},
    {"Matrix", "matrix calculator"}, {"Data", "data window"}, {"f'(x)", "first derivative"},
    {"f''(x)", "second derivative"}, {"y'=f", "differential equation"},
    {"y(n)=f", "differential equation of order n"}, {"pole", "poles"}, {"f'=inf", "infinite derivative"},
    {"max", "maxima"}, {"min", "minima"}, {"root", "roots"}, {"f'=0", "stationary points"},
    {"sys", "system of differential equations"}, {"PA", "parameter a"}, {"PB", "parameter b"},
    {"PC", "parameter c"}, {"PD", "parameter d"}, {"PE", "parameter e"}, {"PF", "parameter f"},
    {"PG", "parameter g"}, {"A", "memory A"}, {"B", "memory B"}, {"C", "memory C"}, {"D", "memory D"},
    {"E", "memory E"}, {"F", "memory F"}, {"G", "memory G"},
};

}  // namespace

// This is a linear search in which the first equal face wins. A face with no entry comes back
// unchanged, so a digit key "7" is spoken as "7".
std::string spoken_face(std::string_view face) {
  for (const Spoken& s : kSpoken)
    if (s.face == face) return std::string(s.words);
  return std::string(face);
}

// Only the plain face is used: the Times key, face U+00D7, is named "times".
std::string key_accessible_name(const KeyInfo& key) { return spoken_face(key.plain); }

// The F part comes first and the H part follows. Each part ends with a full stop, so the parts
// read as sentences.
std::string key_accessible_description(const KeyInfo& key) {
  std::string d;
  if (!key.f.empty()) d += "F: " + spoken_face(key.f) + ".";
  // The blank goes in only when an F part is already there. Sin gives "F: arcsine. H: hyperbolic
  // sine.", while Int1, which has only an H face, gives "H: sum.".
  if (!key.h.empty()) d += std::string(d.empty() ? "" : " ") + "H: " + spoken_face(key.h) + ".";
  // Keys with neither shifted face, such as the digit 0 or Point, get this fixed text instead of
  // an empty description.
  return d.empty() ? "No shifted meanings." : d;
}

}  // namespace kvtf
