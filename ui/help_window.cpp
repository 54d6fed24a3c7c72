// The help window and nothing else: the text in a read-only browser, a Close button.
#include "ui/help_window.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace kvtf {

HelpWindow::HelpWindow(const QString& name, const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent) {
  setObjectName(name);
  setWindowTitle(title);
  setModal(true);
  auto* browser = new QTextBrowser(this);
  browser->setObjectName(QStringLiteral("Text"));
  browser->setHtml(text);
  const QFontMetrics m(font());
  // The text area never gets smaller than 60 digit widths by 28 line heights of the dialog's font,
  // however the window is resized.
  browser->setMinimumSize(60 * m.horizontalAdvance(QLatin1Char('0')), 28 * m.height());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(browser);
  layout->addWidget(buttons);
}

std::unique_ptr<HelpWindow> plain_help_window(const std::string& text, QWidget* parent) {
  // The text is escaped and then wrapped in pre, so characters such as < and & show as written and
  // the spaces and line breaks stay.
  const QString html = QStringLiteral("<pre>") + QString::fromStdString(text).toHtmlEscaped() + QStringLiteral("</pre>");
  auto help = std::make_unique<HelpWindow>(QStringLiteral("Help"), QStringLiteral("Help"), html, parent);
  // Wide enough for the longest lines of the texts.
  const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // This runs after the constructor has set its minimum, so the window opens 96 fixed-font 'm'
  // widths wide and 40 lines tall.
  help->resize(metrics.horizontalAdvance(QString(96, QLatin1Char('m'))), metrics.height() * 40);
  return help;
}

void show_help(const std::string& text, QWidget* parent) {
  auto help = plain_help_window(text, parent);
  help->setAttribute(Qt::WA_DeleteOnClose);
  // Ownership passes to Qt, and the dialog deletes itself on close; show returns at once, even
  // though the dialog is modal.
  help.release()->show();
}

}  // namespace kvtf
