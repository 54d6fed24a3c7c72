// The display panel of the main window: one label per panel control on a dark ground.
// render() copies each control's text and colour from the model's Panel as they are.
#pragma once

#include <QColor>
#include <QFrame>
#include <array>
#include <vector>

#include "calc/panel.h"

class QLabel;

namespace kvtf {

QColor panel_colour(PanelColour colour);

class DisplayPanel : public QFrame {
  Q_OBJECT

 public:
  explicit DisplayPanel(QWidget* parent = nullptr);

  void render(const kvtf::Panel& panel);  // qualified: QFrame has a Panel of its own
  // Bytes [start, start + length) of the formula line are drawn marked from the next
  // render on (the fragment of a compile error); start -1 marks nothing.
  void set_formula_mark(int start, int length);
  // Fonts and room of every text `scale` times those of the start (at least 1), so the
  // panel grows with the window.
  void set_scale(qreal scale);
  qreal scale() const { return scale_; }
  QLabel* label(PanelControl control) const { return labels_[static_cast<size_t>(control)]; }

 private:
  QLabel* make_label(PanelControl control, const QFont& font, int chars, Qt::Alignment align);

  std::array<QLabel*, kvtf::Panel::kCount> labels_{};
  int mark_start_ = -1, mark_length_ = 0;
  // Every label's font and least size at scale 1.
  struct Base {
    QLabel* label;
    QFont font;
    QSize least;
  };
  std::vector<Base> bases_;
  qreal scale_ = 1;
};

}  // namespace kvtf
