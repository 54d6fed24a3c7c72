// The help window and nothing else: the text in a read-only browser, a Close button.
#include "ui/help_window.h"

#include <QDialogButtonBox>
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
  browser->setMinimumSize(60 * m.horizontalAdvance(QLatin1Char('0')), 28 * m.height());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(browser);
  layout->addWidget(buttons);
}

}  // namespace kvtf
