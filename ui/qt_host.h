// The Qt implementation of Host: error message boxes, the system beep, the clipboard
// and posting work onto the UI thread's event loop.
#pragma once

#include <QObject>
#include <QPointer>

#include "platform/host.h"

class QWidget;

namespace kvtf {

class QtHost : public QObject, public Host {
  Q_OBJECT

 public:
  explicit QtHost(QObject* parent = nullptr);

  // Message boxes are modal to this window (or to the modal dialog open over it).
  void set_dialog_parent(QWidget* parent) { dialog_parent_ = parent; }
  // What open_window does with a window's name: the application shows its dialog.
  void set_window_opener(std::function<void(std::string_view)> opener) { opener_ = std::move(opener); }

  void message_box(std::string_view caption, std::string_view text) override;
  void error_beep() override;
  std::optional<std::string> clipboard_text() override;
  void set_clipboard_text(std::string_view text) override;
  void open_window(std::string_view name) override;
  void post_to_ui(std::function<void()> work) override;
  void post_to_ui_after(int milliseconds, std::function<void()> work) override;

 signals:
  // After each piece of posted work: the worker has changed what the views show.
  void ui_work_done();

 private:
  QPointer<QWidget> dialog_parent_;
  std::function<void(std::string_view)> opener_;
};

}  // namespace kvtf
