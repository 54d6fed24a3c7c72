// The main window "Calculator": clicks, right-button releases, keys and the two timers
// go to TForm1; after each the window renders the model's panel. It computes nothing.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <string_view>
#include <vector>

#include "calc/key_id.h"
#include "calc/keyboard.h"
#include "calc/panel.h"
#include "ui/main_menus.h"

class QLabel;

namespace kvtf {

class TForm1;
class DisplayPanel;
class Keypad;
class KeyButton;
class PlotWindow;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(TForm1& model, QWidget* parent = nullptr);

  KeyButton* button(KeyId id) const;
  QLabel* label(PanelControl control) const;

  // What T1 does each second: the clock (and the task progress), then T2 for the colon.
  void fire_t1();

  // Shows the calculator's window `name` modally (over the dialog open now, if any).
  void open_window(std::string_view name);
  // The plot window, opened beside the calculator (one at a time); it follows the formula.
  void open_plot();

  const MainMenus& menus() const { return menus_; }
  // The status line: the formula's compile error while there is one, else the notice.
  QLabel* status_line() const { return status_line_; }
  void show_notice(const QString& text);

 public slots:
  void render();
  // A click of the key's button: the model acts, the panel is drawn again.
  void press(KeyId id);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void right_release(KeyId id);
  void fire_t2();
  void release_held_keys();

  TForm1& model_;
  QPointer<PlotWindow> plot_;
  DisplayPanel* panel_;
  Keypad* keypad_;
  MainMenus menus_;
  QSize base_size_;  // the body's size at scale 1
  QLabel* status_line_;
  QString notice_;
  QTimer t1_, t2_;

  // Keys held down whose button is shown pressed until they come up.
  struct Held {
    KeyStroke stroke;
    KeyId button;
  };
  std::vector<Held> held_;
};

}  // namespace kvtf
