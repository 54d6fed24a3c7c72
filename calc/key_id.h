// The keypad keys of the calculator: ids, the names kvtf-cli uses, and the faces
// (plain, F and H meanings) that the keypad view draws.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace kvtf {

enum class KeyId {
  D0, D1, D2, D3, D4, D5, D6, D7, D8, D9,
  Point, Sign, Plus, Minus, Times, Divide, Equals, Open, Close,
  Shift, EF, Fx, AC, CE, Xch, Sigma, DRG,
  Sin, Cos, Tg, Ctg, Ln, Log, XPowY, Sqrt, Recip, Percent, DMS, Quad,
  MemA, MemB, MemC, MemD, MemE, MemF, MemG,
  XToM, MToX, MXchX, XPlusM,
  XsE, XsR, XsX, XsC, YsE, YsR, YsX, YsC, XsYs,
  Int1, Int2, Int3, IntN, IntNF, Spline, Lse, Data,
};

struct KeyInfo {
  KeyId id;
  std::string_view name;   // kvtf-cli name
  std::string_view plain;  // face text of the plain meaning
  std::string_view f;      // face text of the F meaning, empty when none (drawn red)
  std::string_view h;      // face text of the H meaning, empty when none (drawn yellow)
  bool right_arms_shift;   // releasing the right button over the key advances the shift
  // Texts the key appends in formula-line mode under " ", "F" and "H"; empty when none.
  std::string_view formula = {};
  std::string_view formula_f = {};
  std::string_view formula_h = {};
};

std::span<const KeyInfo> all_keys();
const KeyInfo& key_info(KeyId id);
std::optional<KeyId> key_by_name(std::string_view name);

}  // namespace kvtf
