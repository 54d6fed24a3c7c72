// The keypad's colours in the light and the dark palette: each kind of cap with its text,
// and the F (red) and H (yellow) meanings drawn on the window's ground above the caps, dark
// enough on a light ground and bright enough on a dark one to be read.
#pragma once

#include <QColor>
#include <QPalette>

namespace kvtf {

// The cap colours group the keys by kind.
enum class CapKind { Digit, Operator, Function, Memory, Control, Clear };

struct KeyColours {
  QColor cap, text;       // the cap and its plain meaning
  QColor f_legend, h_legend;  // the shifted meanings, on the window's ground
};

// A palette is dark when its window colour is.
bool is_dark(const QPalette& palette);

KeyColours key_colours(CapKind kind, bool dark);

// The contrast ratio of two colours as WCAG 2 defines it, 1 to 21.
double contrast_ratio(const QColor& a, const QColor& b);

}  // namespace kvtf
