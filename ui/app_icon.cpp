/*
 * Draws the calculator icon into a transparent premultiplied ARGB image, size pixels square. Every
 * shape is placed by fractions of the side, so each size is the same picture scaled, except that
 * sizes under 32 get a plain aqua bar in place of the "f(x)" text. app_icon draws it once for each
 * of seven sizes and gathers the results in one QIcon.
 */
#include "ui/app_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kvtf {

QImage draw_app_icon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const qreal s = size;
  // Takes two corners as fractions of the side; at size 64, box(0.08, 0.03, 0.92, 0.97) gives x
  // 5.12, y 1.92, width 53.76 and height 60.16.
  auto box = [s](qreal x0, qreal y0, qreal x1, qreal y1) { return QRectF(x0 * s, y0 * s, (x1 - x0) * s, (y1 - y0) * s); };

  // The body.
  const QRectF body = box(0.08, 0.03, 0.92, 0.97);
  QLinearGradient shade(body.topLeft(), body.bottomLeft());
  shade.setColorAt(0, QColor(0x4a, 0x50, 0x58));
  shade.setColorAt(1, QColor(0x24, 0x27, 0x2b));
  // The outline is never thinner than one pixel: s / 64 reaches 1 only at size 64 and is 4 at size
  // 256.
  p.setPen(QPen(QColor(0x14, 0x16, 0x18), std::max(1.0, s / 64)));
  p.setBrush(shade);
  p.drawRoundedRect(body, s * 0.11, s * 0.11);

  // The display: "f(x)" where it can be read, an aqua line where it cannot.
  const QRectF display = box(0.17, 0.11, 0.83, 0.37);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x0b, 0x10, 0x12));
  p.drawRoundedRect(display, s * 0.04, s * 0.04);
  const QColor aqua(0, 255, 255);
  if (size >= 32) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    // The pixel size is never below 8: at size 32 the 0.17 share is 5.44, so 8 is used; at size
    // 256 it is 43.
    font.setPixelSize(std::max(8, int(s * 0.17)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(aqua);
    p.drawText(display.adjusted(s * 0.03, 0, -s * 0.05, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("f(x)"));
  } else {
    p.setBrush(aqua);
    p.drawRect(box(0.45, 0.22, 0.76, 0.27));
  }

  // Three rows of keys: digits, a clear key, and the shift key's red and yellow.
  const QColor digit(0x7a, 0x81, 0x8a), clear(0xd0, 0x5a, 0x32), control(0xb0, 0x8c, 0x2c);
  const QColor keys[3][3] = {{control, digit, clear}, {digit, digit, digit}, {digit, digit, QColor(0x3e, 0x7c, 0xb0)}};
  // Columns sit 0.225 apart and rows 0.18 apart (0.225 × 0.8); each key is 0.19 wide and 0.133
  // high, so the last column ends at 0.81 of the side.
  const qreal x0 = 0.17, y0 = 0.45, step = 0.225, key = 0.19;
  p.setPen(Qt::NoPen);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      p.setBrush(keys[r][c]);
      p.drawRoundedRect(box(x0 + c * step, y0 + r * step * 0.8, x0 + c * step + key, y0 + r * step * 0.8 + key * 0.7),
                        s * 0.025, s * 0.025);
    }
  }
  p.end();
  return image;
}

QIcon app_icon() {
  QIcon icon;
  // Each size is drawn on its own rather than scaled from one image, so the small sizes keep the
  // bar in place of text.
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(draw_app_icon(size)));
  return icon;
}

}  // namespace kvtf
