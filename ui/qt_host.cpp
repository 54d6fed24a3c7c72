// Host calls in, Qt calls out: QMessageBox (critical icon, OK), QApplication::beep,
// QClipboard text, the window opener, and queued invocations on the UI thread.
#include "ui/qt_host.h"

#include <QTimer>

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QWidget>

namespace kvtf {
namespace {

QString from_utf8(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

QtHost::QtHost(QObject* parent) : QObject(parent) {}

void QtHost::message_box(std::string_view caption, std::string_view text) {
  QWidget* parent = QApplication::activeModalWidget();
  QMessageBox box(QMessageBox::Critical, from_utf8(caption), from_utf8(text), QMessageBox::Ok,
                  parent ? parent : dialog_parent_.data());
  box.exec();
}

void QtHost::error_beep() { QApplication::beep(); }

std::optional<std::string> QtHost::clipboard_text() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return std::nullopt;
  return data->text().toStdString();
}

void QtHost::set_clipboard_text(std::string_view text) {
  QGuiApplication::clipboard()->setText(from_utf8(text));
}

void QtHost::open_window(std::string_view name) {
  if (opener_) opener_(name);
}

// Callable from the worker thread: the work runs later on the thread the host lives on
// (the UI thread); with the host as context, work still queued when it goes is dropped.
void QtHost::post_to_ui(std::function<void()> work) {
  QMetaObject::invokeMethod(
      this,
      [this, work = std::move(work)] {
        work();
        emit ui_work_done();
      },
      Qt::QueuedConnection);
}

// A single-shot UI timer; with the host as context it is dropped when the host goes.
void QtHost::post_to_ui_after(int milliseconds, std::function<void()> work) {
  QTimer::singleShot(milliseconds, this, [this, work = std::move(work)] {
    work();
    emit ui_work_done();
  });
}

}  // namespace kvtf
