// The application's icon, drawn at any size: a dark calculator body, the display with
// "f(x)" in the panel's aqua, and keys in the keypad's colours. The installed hicolor
// icons are drawn by this (desktop/make_icons.cpp), and so is the window's icon.
#pragma once

#include <QIcon>
#include <QImage>

namespace kvtf {

QImage draw_app_icon(int size);

// The icon in the sizes the desktop asks for.
QIcon app_icon();

}  // namespace kvtf
