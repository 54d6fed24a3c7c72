#include "ui/help_window.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kvtf {

HelpWindow::HelpWindow(const std::string& text, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Help"));
  setObjectName(QStringLiteral("Help"));
  auto* view = new QPlainTextEdit(QString::fromStdString(text), this);
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* column = new QVBoxLayout(this);
  column->addWidget(view);
  column->addWidget(buttons);
  // Wide and tall enough for the longest lines and a good part of the text.
  const QFontMetrics metrics(view->font());
  resize(metrics.horizontalAdvance(QString(94, QLatin1Char('m'))), metrics.height() * 40);
}

void show_help(const std::string& text, QWidget* parent) {
  auto* help = new HelpWindow(text, parent);
  help->setAttribute(Qt::WA_DeleteOnClose);
  help->show();
}

}  // namespace kvtf
