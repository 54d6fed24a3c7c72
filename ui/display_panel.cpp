// Builds the panel's labels (named after the controls: StV, StFH, ...) and renders a
// Panel into them: text and font colour only, no formatting of its own.
#include "ui/display_panel.h"

#include <QFontDatabase>
#include <algorithm>
#include <cmath>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kvtf {
namespace {

using C = PanelControl;

// The same dark ground as the display in the app icon.
const QColor kGround(0x0b, 0x10, 0x12);

// Sizes are relative to the widget's own font: with a 10 pt base, scale 2.3 gives the 23 pt main
// value.
QFont fixed_font(const QFont& base, qreal scale, bool bold) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPointSizeF(base.pointSizeF() * scale);
  f.setBold(bold);
  return f;
}

// Stsig is drawn in a symbol font, where "s" is the glyph sigma.
QString shown_text(PanelControl control, const std::string& text) {
  QString s = QString::fromStdString(text);
  // Every "s" in the text is replaced, since in the symbol font each one is a sigma.
  if (control == C::Stsig) s.replace(QLatin1Char('s'), QChar(0x03c3));
  return s;
}

// What a screen reader calls each text of the panel.
QString accessible_name(PanelControl control) {
  switch (control) {
    case C::StV: return QStringLiteral("Display");
    case C::StFH: return QStringLiteral("Shift");
    case C::Stdrg: return QStringLiteral("Angle mode");
    case C::Stsig: return QStringLiteral("Sigma mode");
    case C::Stbr: return QStringLiteral("Open brackets");
    case C::ST_ST: return QStringLiteral("Stack level");
    case C::StA: return QStringLiteral("Memory A in use");
    case C::StB: return QStringLiteral("Memory B in use");
    case C::StC: return QStringLiteral("Memory C in use");
    case C::StD: return QStringLiteral("Memory D in use");
    case C::StE: return QStringLiteral("Memory E in use");
    case C::STF: return QStringLiteral("Memory F in use");
    case C::STG: return QStringLiteral("Memory G in use");
    case C::StM: return QStringLiteral("Memory M in use");
    case C::StS: return QStringLiteral("Xs list");
    case C::StSy: return QStringLiteral("Ys list");
    case C::StFS: return QStringLiteral("F list");
    case C::STFunc: return QStringLiteral("Function mode or task progress");
    case C::StFx: return QStringLiteral("Formula");
    case C::LF: return QStringLiteral("Formula line");
    case C::StHrs: return QStringLiteral("Hours");
    case C::StTime: return QStringLiteral("Clock");
    case C::StMns: return QStringLiteral("Minutes");
    case C::Count: break;
  }
  return {};
}

// The text with bytes [start, start + length) underlined in red, blanks kept.
QString marked_html(const std::string& text, int start, int length) {
  // A length of 0 or less still marks one byte, and the end is clipped to the text: "sin(x" with
  // start 4 and length 0 marks "x". The caller must keep start within the text, since substr needs
  // from ≤ size.
  const size_t from = size_t(start);
  const size_t to = std::min(text.size(), from + size_t(std::max(length, 1)));
  auto html = [](const std::string& s) { return QString::fromStdString(s).toHtmlEscaped(); };
  // white-space:pre keeps runs of blanks that HTML would collapse; each piece is escaped on its
  // own, so the text cannot inject markup.
  return QStringLiteral("<span style=\"white-space:pre\">") + html(text.substr(0, from)) +
         QStringLiteral("<span style=\"color:#ff5f5f; text-decoration:underline\">") +
         html(text.substr(from, to - from)) + QStringLiteral("</span>") + html(text.substr(to)) +
         QStringLiteral("</span>");
}

}  // namespace

QColor panel_colour(PanelColour colour) {
  switch (colour) {
    case PanelColour::Aqua: return QColor(0, 255, 255);
    case PanelColour::Red: return QColor(255, 0, 0);
    case PanelColour::Yellow: return QColor(255, 255, 0);
    case PanelColour::LightBlue: return QColor(173, 216, 230);
    case PanelColour::White: return QColor(255, 255, 255);
    case PanelColour::Black: return QColor(0, 0, 0);
    case PanelColour::Lime: return QColor(0, 255, 0);
  }
  // Reached only by a value outside the enumerators.
  return QColor(255, 255, 255);
}

DisplayPanel::DisplayPanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("DisplayPanel"));
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setAutoFillBackground(true);
  QPalette ground = palette();
  ground.setColor(QPalette::Window, kGround);
  ground.setColor(QPalette::WindowText, QColor(0xd0, 0xd0, 0xd0));
  setPalette(ground);

  const QFont base = font();
  const QFont small = fixed_font(base, 1.0, true);
  const QFont value = fixed_font(base, 2.3, false);
  const QFont formula = fixed_font(base, 1.05, false);
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

  // The product label is not in labels_ and is not rendered; it goes into bases_ with an empty
  // least size, so set_scale scales its font only.
  auto* product = new QLabel(QStringLiteral("KVT-F"), this);
  product->setObjectName(QStringLiteral("LProduct"));
  QFont product_font = base;
  product_font.setPointSizeF(base.pointSizeF() * 1.15);
  product_font.setBold(true);
  product_font.setItalic(true);
  product->setFont(product_font);
  bases_.push_back({product, product_font, QSize()});

  // Top row: product, shift, angle mode, sigma, brackets, stack level, task state, clock.
  auto* status = new QHBoxLayout;
  // The gap between items is two blanks of the small font.
  status->setSpacing(QFontMetrics(small).horizontalAdvance(QStringLiteral("  ")));
  status->addWidget(product);
  status->addSpacing(QFontMetrics(small).horizontalAdvance(QStringLiteral("  ")));
  status->addWidget(make_label(C::StFH, small, 1, left));
  status->addWidget(make_label(C::Stdrg, small, 4, left));
  status->addWidget(make_label(C::Stsig, small, 1, left));
  status->addWidget(make_label(C::Stbr, small, 3, left));
  status->addWidget(make_label(C::ST_ST, small, 3, left));
  status->addWidget(make_label(C::STFunc, small, 4, left));
  status->addWidget(make_label(C::StFx, small, 4, left));
  status->addStretch(1);
  auto* clock = new QHBoxLayout;
  clock->setSpacing(0);
  clock->addWidget(make_label(C::StHrs, small, 2, right));
  clock->addWidget(make_label(C::StTime, small, 1, Qt::AlignCenter));
  clock->addWidget(make_label(C::StMns, small, 2, left));
  status->addLayout(clock);

  // The main value: long texts must not widen the window.
  QLabel* main_value = make_label(C::StV, value, 21, right);
  // With an ignored horizontal policy the label takes whatever width the layout gives; a long text
  // is cut rather than widening the window.
  main_value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

  // Memory indicators on the left, list counters on the right.
  auto* memories = new QHBoxLayout;
  memories->setSpacing(QFontMetrics(small).horizontalAdvance(QLatin1Char(' ')));
  for (C c : {C::StA, C::StB, C::StC, C::StD, C::StE, C::STF, C::STG, C::StM})
    memories->addWidget(make_label(c, small, 1, Qt::AlignCenter));
  memories->addStretch(1);
  memories->addWidget(make_label(C::StS, small, 7, left));
  memories->addWidget(make_label(C::StSy, small, 7, left));
  memories->addWidget(make_label(C::StFS, small, 4, left));

  QLabel* formula_line = make_label(C::LF, formula, 1, right);
  formula_line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

  auto* rows = new QVBoxLayout(this);
  // Padding is half a line of the small font: at 16 px, 8 at the sides, 4 above and below, and 2
  // between rows.
  const int pad = QFontMetrics(small).height() / 2;
  rows->setContentsMargins(pad, pad / 2, pad, pad / 2);
  rows->setSpacing(pad / 3);
  rows->addLayout(status);
  rows->addWidget(main_value);
  rows->addLayout(memories);
  rows->addWidget(formula_line);
}

QLabel* DisplayPanel::make_label(PanelControl control, const QFont& font, int chars,
                                 Qt::Alignment align) {
  auto* label = new QLabel(this);
  label->setObjectName(QString::fromUtf8(kvtf::Panel::name(control).data(),
                                         qsizetype(kvtf::Panel::name(control).size())));
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  label->setAlignment(align);
  // Room for the widest text the control holds, so the panel does not jump as it changes.
  const QFontMetrics metrics(font);
  // For example, StV reserves the width of 21 zeros in its font.
  label->setMinimumWidth(metrics.horizontalAdvance(QString(chars, QLatin1Char('0'))));
  label->setMinimumHeight(metrics.height());
  label->setAccessibleName(accessible_name(control));
  if (control == C::StV)
    label->setAccessibleDescription(QStringLiteral("The value or the number being typed; Ctrl+C copies it"));
  // render reads labels_[i] for every index below Panel::kCount, so each control needs its label
  // made in the constructor.
  labels_[static_cast<size_t>(control)] = label;
  // The font and minimum size at scale 1 are kept, so every set_scale works from these originals
  // and scales never compound.
  bases_.push_back({label, font, label->minimumSize()});
  return label;
}

void DisplayPanel::set_scale(qreal scale) {
  // Scales below 1 are raised to 1, and changes under 0.01 do nothing. At 1.5, a 10 pt font
  // becomes 15 pt and a least size of 100×20 becomes 150×30.
  scale = std::max<qreal>(1, scale);
  if (std::abs(scale - scale_) < 0.01) return;
  scale_ = scale;
  for (const Base& b : bases_) {
    QFont f = b.font;
    f.setPointSizeF(b.font.pointSizeF() * scale);
    b.label->setFont(f);
    if (!b.least.isEmpty()) b.label->setMinimumSize((QSizeF(b.least) * scale).toSize());
  }
}

// Only stored; it shows at the next render. A negative start means no mark.
void DisplayPanel::set_formula_mark(int start, int length) {
  mark_start_ = start;
  mark_length_ = length;
}

void DisplayPanel::render(const kvtf::Panel& panel) {
  for (size_t i = 0; i < kvtf::Panel::kCount; ++i) {
    const auto control = static_cast<PanelControl>(i);
    const PanelField& field = panel[control];
    QLabel* label = labels_[i];
    // Only the formula line is marked, and only while the start falls inside its text; otherwise
    // the plain text is shown.
    const bool marked = control == C::LF && mark_start_ >= 0 && size_t(mark_start_) < field.text.size();
    const QString text = marked ? marked_html(field.text, mark_start_, mark_length_) : shown_text(control, field.text);
    const Qt::TextFormat format = marked ? Qt::RichText : Qt::PlainText;
    // Format, text and colour are set only when they differ, so repeated renders leave unchanged
    // labels untouched.
    if (label->textFormat() != format) label->setTextFormat(format);
    if (label->text() != text) label->setText(text);
    const QColor colour = panel_colour(field.colour);
    if (label->palette().color(QPalette::WindowText) != colour) {
      QPalette p = label->palette();
      p.setColor(QPalette::WindowText, colour);
      label->setPalette(p);
    }
  }
}

}  // namespace kvtf
