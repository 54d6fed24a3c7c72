/*
 * Connects SessionFile to the calculator and the main window. restore loads the file once, and an
 * application-wide event filter calls schedule on keys, mouse releases and main-window moves or
 * resizes. schedule starts a single-shot timer whose timeout calls save_now. save_now serialises
 * the calculator's state together with the window geometry and writes it only when the text
 * differs from written_, so repeated triggers with no real change never touch the disk.
 */
#include "ui/session_keeper.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "calc/tform1.h"

namespace kvtf {

SessionKeeper::SessionKeeper(TForm1& model, QWidget& window, SessionFile file, QObject* parent)
    : QObject(parent), model_(model), window_(window), file_(std::move(file)) {
  // schedule never restarts a running timer, so a save comes kDelayMs after the first trigger of a
  // burst. Keys at 0 s and 2 s give a save at 3 s, and a key at 4 s gives another at 7 s.
  timer_.setSingleShot(true);
  timer_.setInterval(kDelayMs);
  connect(&timer_, &QTimer::timeout, this, [this] { save_now(); });
  // Keys and clicks anywhere in the application: the main window, the dialogs.
  QCoreApplication::instance()->installEventFilter(this);
}

QString SessionKeeper::restore() {
  SessionFile::Loaded loaded = file_.load();
  if (!loaded.problem.isEmpty()) {
    QString message = QStringLiteral("The saved session could not be read (%1); the calculator starts clean.")
                          .arg(loaded.problem);
    if (!loaded.kept_as.isEmpty()) {
      message += QStringLiteral(" The file is kept as %1.").arg(loaded.kept_as);
    } else {
      // It could be neither renamed nor copied: writing would destroy it.
      message += QStringLiteral(" It cannot be kept aside, so this session is not saved.");
      // Saving stays off for the rest of this run, so the unreadable file is never replaced.
      saving_ = false;
    }
    return message;
  }
  // With no file, written_ stays empty, so the first save always writes.
  if (!loaded.state) return {};
  const std::vector<std::string> problems = model_.restoreSession(*loaded.state);
  if (!loaded.state->windowGeometry.empty())
    window_.restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(loaded.state->windowGeometry)));
  // The text written now matches the restored state, so a save without changes writes nothing.
  written_ = current_text();
  if (problems.empty()) return {};
  QStringList lines;
  for (const std::string& p : problems) lines << QString::fromStdString(p);
  return QStringLiteral("Definitions kept but not registered: %1").arg(lines.join(QStringLiteral("; ")));
}

void SessionKeeper::set_saving(bool on) {
  saving_ = on;
  // Turning saving back on schedules nothing until the next trigger.
  if (!on) timer_.stop();
}

std::string SessionKeeper::current_text() const {
  SessionState state = model_.sessionState();
  state.windowGeometry = window_.saveGeometry().toBase64().toStdString();
  return write_session(state);
}

bool SessionKeeper::save_now() {
  // A direct call, for example at exit, cancels any pending timed save.
  timer_.stop();
  if (!saving_) return true;
  std::string text = current_text();
  // The whole text is compared, the encoded window geometry included.
  if (text == written_) return true;
  QString error;
  if (!file_.save_text(QByteArray::fromStdString(text), &error)) {
    qWarning("kvtf: cannot save the session to %s: %s", qPrintable(file_.path()), qPrintable(error));
    // written_ is left unchanged, so the next trigger tries the write again.
    return false;
  }
  written_ = std::move(text);
  return true;
}

void SessionKeeper::schedule() {
  if (saving_ && !timer_.isActive()) timer_.start();
}

bool SessionKeeper::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonRelease:
      schedule();
      break;
    case QEvent::Resize:
    case QEvent::Move:
      if (watched == &window_) schedule();  // the window's place is saved too
      break;
    default:
      break;
  }
  // Events are only observed, never consumed.
  return QObject::eventFilter(watched, event);
}

}  // namespace kvtf
