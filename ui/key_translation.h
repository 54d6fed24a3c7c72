// Qt key events in, the calculator's toolkit-free key strokes out: the key's unshifted
// US-layout character and the modifiers, so Shift+9 arrives as '9' with shift.
#pragma once

#include <QtCore/qnamespace.h>

#include <optional>

#include "calc/keyboard.h"

namespace kvtf {

// Nothing for keys the calculator has no use for (F5, Home, non-US letters, ...).
std::optional<KeyStroke> translate_key(int qt_key, Qt::KeyboardModifiers modifiers);

// The press and the release of one physical key compare equal, whatever the modifiers
// did in between (Shift+9 goes down as '(' and may come up as '9').
bool same_key(const KeyStroke& a, const KeyStroke& b);

}  // namespace kvtf
