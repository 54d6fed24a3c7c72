/*
 * Picks fixed key colours for a light or a dark palette and measures how far two colours stand
 * apart. is_dark chooses the set from the window colour's lightness. key_colours gives each cap
 * kind its own cap colour and text colour, while the F and H legend colours are shared by every
 * kind within a palette. contrast_ratio compares the relative luminance of both colours.
 */
#include "ui/key_colours.h"

#include <algorithm>
#include <cmath>

namespace kvtf {

// Lightness runs from 0 to 255, so 127 counts as dark and 128 as light.
bool is_dark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

KeyColours key_colours(CapKind kind, bool dark) {
  // Every enumerator returns inside this switch, so only a value outside CapKind falls through to
  // the light set.
  if (dark) {
    const QColor f(0xff, 0x66, 0x66), h(0xff, 0xe0, 0x40), white(Qt::white);
    switch (kind) {
      case CapKind::Digit: return {QColor(0x5d, 0x63, 0x6b), white, f, h};
      case CapKind::Operator: return {QColor(0x46, 0x4c, 0x55), white, f, h};
      case CapKind::Function: return {QColor(0x36, 0x3a, 0x40), white, f, h};
      case CapKind::Memory: return {QColor(0x2c, 0x40, 0x52), white, f, h};
      case CapKind::Control: return {QColor(0x6b, 0x55, 0x1c), white, f, h};
      case CapKind::Clear: return {QColor(0xa8, 0x44, 0x26), white, f, h};
    }
  }
  // On a light ground: light caps with dark text; red and yellow darkened to stay legible.
  const QColor f(0xb0, 0x00, 0x00), h(0x85, 0x5d, 0x00), ink(0x1b, 0x1d, 0x20);
  switch (kind) {
    case CapKind::Digit: return {QColor(0xfa, 0xfa, 0xfb), ink, f, h};
    case CapKind::Operator: return {QColor(0xe4, 0xe7, 0xeb), ink, f, h};
    case CapKind::Function: return {QColor(0xd9, 0xdd, 0xe3), ink, f, h};
    case CapKind::Memory: return {QColor(0xd2, 0xe3, 0xf1), ink, f, h};
    case CapKind::Control: return {QColor(0xf1, 0xdc, 0x9a), ink, f, h};
    case CapKind::Clear: return {QColor(0xf3, 0xa6, 0x88), ink, f, h};
  }
  // Reached only for a value outside CapKind; the colours are default-constructed.
  return {};
}

namespace {

double luminance(const QColor& c) {
  // Converts a 0 to 1 sRGB channel to linear light before the channels are weighted.
  auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

double contrast_ratio(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  // The 0.05 is added on both sides, so black on white gives (1 + 0.05) / (0 + 0.05) = 21 and
  // equal colours give 1; the order of the arguments does not matter.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace kvtf
