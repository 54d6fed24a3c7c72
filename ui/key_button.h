// One keypad key of the main window: its plain, F and H meanings drawn on the face,
// left clicks as clicked(), right-button releases over it as right_released().
#pragma once

#include <QAbstractButton>

#include "calc/key_id.h"

namespace kvtf {

// The cap colours group the keys by kind.
enum class CapKind { Digit, Operator, Function, Memory, Control, Clear };

class KeyButton : public QAbstractButton {
  Q_OBJECT

 public:
  KeyButton(const KeyInfo& key, CapKind cap, QWidget* parent = nullptr);

  KeyId id() const { return key_.id; }
  const KeyInfo& key() const { return key_; }

  // The smallest size that shows all three meanings; the keypad gives every key the
  // largest of these so the grid stays even.
  QSize face_size() const;
  void set_cell_size(QSize size);

  QSize sizeHint() const override { return cell_; }
  QSize minimumSizeHint() const override { return cell_; }

 signals:
  void right_released();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QFont cap_font() const;
  QFont legend_font() const;

  const KeyInfo& key_;
  CapKind cap_;
  QString plain_, f_, h_;
  QSize cell_;
};

}  // namespace kvtf
