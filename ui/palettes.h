// The application's palette: the system's by default; `kvtf --palette light|dark` asks for
// one of the two instead (the Fusion style with its light palette, or a dark one).
#pragma once

#include <QPalette>
#include <QString>

class QApplication;

namespace kvtf {

QPalette dark_palette();

// "light", "dark" or "system"; false for any other name (nothing changes then).
bool apply_palette(QApplication& app, const QString& name);

}  // namespace kvtf
