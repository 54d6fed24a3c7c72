// The keypad: one KeyButton per calculator key (all_keys()), laid out in blocks.
// Emits the key ids of left clicks and right-button releases; it knows no meanings.
#pragma once

#include <QWidget>
#include <vector>

#include "calc/key_id.h"

namespace kvtf {

class KeyButton;

class Keypad : public QWidget {
  Q_OBJECT

 public:
  explicit Keypad(QWidget* parent = nullptr);

  KeyButton* button(KeyId id) const { return buttons_[static_cast<size_t>(id)]; }

 signals:
  void pressed(KeyId id);
  void right_released(KeyId id);

 private:
  std::vector<KeyButton*> buttons_;  // indexed by KeyId
};

}  // namespace kvtf
