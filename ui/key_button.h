// One keypad key of the main window: its plain, F and H meanings drawn on the face,
// left clicks as clicked(), right-button releases over it as right_released().
#pragma once

#include <QAbstractButton>

#include "calc/key_id.h"
#include "ui/key_colours.h"

namespace kvtf {

class KeyButton : public QAbstractButton {
  Q_OBJECT

 public:
  KeyButton(const KeyInfo& key, CapKind cap, QWidget* parent = nullptr);

  KeyId id() const { return key_.id; }
  const KeyInfo& key() const { return key_; }

  // The smallest size that shows all three meanings; the keypad gives every key the
  // largest of these so the grid stays even. A larger key draws its texts larger.
  QSize face_size() const;
  void set_cell_size(QSize size);
  // The cells of the keypad's grid the key covers, across and down.
  void set_span(int across, int down) { span_ = QSize(across, down); }

  QSize sizeHint() const override { return cell_; }
  QSize minimumSizeHint() const override { return cell_; }

 signals:
  void right_released();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QFont cap_font(qreal scale = 1) const;
  QFont legend_font(qreal scale = 1) const;
  qreal scale() const;

  const KeyInfo& key_;
  CapKind cap_;
  QString plain_, f_, h_;
  QSize cell_;
  QSize span_{1, 1};
};

}  // namespace kvtf
