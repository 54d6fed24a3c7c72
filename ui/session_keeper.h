// When the session is saved and restored: restored once at start into the calculator and
// the main window's place; saved a few seconds after the user changed something (a key, a
// click, a task's result) and at exit, each time only when the text differs from the last
// one written.
#pragma once

#include <QObject>
#include <QTimer>
#include <string>

#include "ui/session_file.h"

class QWidget;

namespace kvtf {

class TForm1;

class SessionKeeper : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDelayMs = 3000;

  SessionKeeper(TForm1& model, QWidget& window, SessionFile file, QObject* parent = nullptr);

  // Reads the file into the calculator and the window. Returns the one message the user
  // is shown about it (a damaged file, definitions that no longer register), or nothing.
  QString restore();

  // Saving on or off; on by default. Off, nothing is written, not even at exit.
  void set_saving(bool on);
  bool saving() const { return saving_; }

  // Writes the session now when it differs from the last text written; false when a
  // write failed.
  bool save_now();

  // Something may have changed: a save follows in kDelayMs unless one is pending already.
  void schedule();

  const SessionFile& file() const { return file_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string current_text() const;

  TForm1& model_;
  QWidget& window_;
  SessionFile file_;
  QTimer timer_;
  bool saving_ = true;
  std::string written_;  // the text last written or read
};

}  // namespace kvtf
