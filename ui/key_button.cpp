// Paints a key: the F meaning (red, left) and H meaning (yellow, right) on the body
// above the cap, the plain meaning on the cap; routes the right button to its own signal.
#include "ui/key_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "calc/key_speech.h"

namespace kvtf {
namespace {

QString from_utf8(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

KeyButton::KeyButton(const KeyInfo& key, CapKind cap, QWidget* parent)
    : QAbstractButton(parent),
      key_(key),
      cap_(cap),
      plain_(from_utf8(key.plain)),
      f_(from_utf8(key.f)),
      h_(from_utf8(key.h)) {
  setObjectName(QStringLiteral("SB") + from_utf8(key.name));
  setText(plain_);
  // A click never gives a key the focus: the keyboard belongs to the window, and Space must
  // not click whichever button was clicked last. Tab reaches the keys one by one, for those
  // who cannot use the mouse; Space then clicks the key that has the focus.
  setFocusPolicy(Qt::TabFocus);
  setAccessibleName(QString::fromStdString(key_accessible_name(key)));
  setAccessibleDescription(QString::fromStdString(key_accessible_description(key)));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  QStringList tip{plain_};
  if (!f_.isEmpty()) tip << QStringLiteral("F: ") + f_;
  if (!h_.isEmpty()) tip << QStringLiteral("H: ") + h_;
  setToolTip(tip.join(QStringLiteral("   ")));
  cell_ = face_size();
}

QFont KeyButton::cap_font(qreal scale) const {
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 1.1 * scale);
  f.setBold(true);
  return f;
}

QFont KeyButton::legend_font(qreal scale) const {
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 0.8 * scale);
  f.setBold(true);
  return f;
}

// How much larger than its cells the key is drawn: the same for every key of a grid that
// grew, whether it spans one cell or two.
qreal KeyButton::scale() const {
  if (cell_.isEmpty()) return 1;
  const qreal across = qreal(width()) / (cell_.width() * span_.width());
  const qreal down = qreal(height()) / (cell_.height() * span_.height());
  return std::clamp(std::min(across, down), 1.0, 6.0);
}

QSize KeyButton::face_size() const {
  const QFontMetrics cap(cap_font());
  const QFontMetrics legend(legend_font());
  const int em = cap.height();
  int legends = legend.horizontalAdvance(f_) + legend.horizontalAdvance(h_);
  if (!f_.isEmpty() && !h_.isEmpty()) legends += legend.horizontalAdvance(QLatin1Char(' '));
  const int width = std::max({cap.horizontalAdvance(plain_) + em, legends + 4, em * 3});
  const int height = legend.height() + em * 3 / 2 + em / 3;
  return {width, height};
}

void KeyButton::set_cell_size(QSize size) {
  cell_ = size;
  updateGeometry();
}

void KeyButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = scale();
  const QFont legend = legend_font(s);
  const QFont face = cap_font(s);
  const int legend_height = QFontMetrics(legend).height();
  const qreal inset = 1.5 * s;
  const QRectF cap = QRectF(rect()).adjusted(inset, legend_height + 0.5, -inset, -inset);
  const qreal radius = QFontMetrics(face).height() / 5.0;  // the same on tall and wide caps

  // The palette decides light or dark; the kinds keep their hues in both.
  const bool dark = is_dark(palette());
  const KeyColours colours = key_colours(cap_, dark);
  QColor base = colours.cap;
  if (isDown()) base = base.darker(dark ? 150 : 120);
  QLinearGradient shade(cap.topLeft(), cap.bottomLeft());
  shade.setColorAt(0, base.lighter(isDown() ? 100 : dark ? 125 : 104));
  shade.setColorAt(1, base);
  p.setPen(QPen(base.darker(dark ? 170 : 135), 1));
  p.setBrush(shade);
  p.drawRoundedRect(cap, radius, radius);
  if (hasFocus()) {
    // Reached with Tab: the ring shows which key Space clicks.
    p.setPen(QPen(palette().color(QPalette::Highlight), std::max(2.0, s * 1.5)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(cap.adjusted(1, 1, -1, -1), radius, radius);
  }

  p.setFont(face);
  p.setPen(isDown() ? colours.text.darker(dark ? 115 : 100) : colours.text);
  p.drawText(cap.translated(0, isDown() ? 1 : 0), Qt::AlignCenter, plain_);

  const QRectF legends(2 * s, 0, width() - 4 * s, legend_height);
  p.setFont(legend);
  if (!f_.isEmpty()) {
    p.setPen(colours.f_legend);
    p.drawText(legends, Qt::AlignLeft | Qt::AlignVCenter, f_);
  }
  if (!h_.isEmpty()) {
    p.setPen(colours.h_legend);
    p.drawText(legends, Qt::AlignRight | Qt::AlignVCenter, h_);
  }
}

void KeyButton::mousePressEvent(QMouseEvent* event) {
  // Accept the right button here so its release comes back to this key.
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QAbstractButton::mousePressEvent(event);
}

void KeyButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    event->accept();
    if (rect().contains(event->position().toPoint())) emit right_released();
    return;
  }
  QAbstractButton::mouseReleaseEvent(event);
}

}  // namespace kvtf
