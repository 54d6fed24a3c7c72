/*
 * Builds a dark QPalette and, on request by name, installs either it or the Fusion style's own
 * light palette on the application. "system" leaves the platform's style and palette untouched.
 */
#include "ui/palettes.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace kvtf {

QPalette dark_palette() {
  const QColor window(0x2b, 0x2d, 0x31), base(0x1e, 0x1f, 0x22), text(0xe6, 0xe6, 0xe6),
      button(0x3a, 0x3d, 0x42), dimmed(0x80, 0x80, 0x80);
  // The roles set below then replace what this constructor derived for them.
  QPalette p(button, window);  // the light, mid and dark shades from these two
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, QColor(0xff, 0x60, 0x60));
  p.setColor(QPalette::Highlight, QColor(0x3d, 0x7f, 0xd9));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::ToolTipBase, base);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, dimmed);
  p.setColor(QPalette::Link, QColor(0x6c, 0xb0, 0xff));
  // The setColor calls above set a role in every colour group, so this loop has to come after
  // them. Otherwise they would overwrite the dimmed Disabled text.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, dimmed);
  return p;
}

bool apply_palette(QApplication& app, const QString& name) {
  if (name == QLatin1String("system")) return true;
  if (name != QLatin1String("light") && name != QLatin1String("dark")) return false;
  // Fusion has to be installed before the palette is chosen, because the light branch asks the
  // just-installed style for its standardPalette.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  app.setPalette(name == QLatin1String("dark") ? dark_palette() : QApplication::style()->standardPalette());
  return true;
}

}  // namespace kvtf
