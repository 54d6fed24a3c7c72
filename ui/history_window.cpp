// Renders the calculator's History as lines (calc/history.h writes them); the choices go
// back to the model: enterNumber for a value, the host's clipboard for copies.
#include "ui/history_window.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "calc/history.h"
#include "calc/tform1.h"

namespace kvtf {

HistoryWindow::HistoryWindow(TForm1& form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName(QStringLiteral("History"));
  setWindowTitle(QString::fromLatin1(kTitle));
  setModal(true);

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("Lines"));
  list_->setAccessibleName(QStringLiteral("Results"));
  list_->setAccessibleDescription(
      QStringLiteral("Every result with what produced it, newest last. Enter takes the value into the display."));
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setUniformItemSizes(true);
  // One row per entry in history order, so list row i is history entry i; use and copy_chosen rely
  // on this match.
  for (const HistoryEntry& e : form.history().entries()) list_->addItem(QString::fromStdString(history_line(e)));
  if (list_->count() > 0) {
    // The newest result is current, so Enter right away takes the latest value.
    list_->setCurrentRow(list_->count() - 1);
    list_->scrollToBottom();
  }
  const QFontMetrics m(font());
  list_->setMinimumSize(48 * m.horizontalAdvance(QLatin1Char('0')), 16 * m.height());

  auto* empty = new QLabel(QStringLiteral("No results yet."), this);
  empty->setObjectName(QStringLiteral("Empty"));
  // The list is filled only here, so the label is shown only when the history was empty at
  // construction.
  empty->setVisible(list_->count() == 0);

  auto* buttons = new QDialogButtonBox(this);
  use_button_ = buttons->addButton(QStringLiteral("&Use value"), QDialogButtonBox::AcceptRole);
  use_button_->setObjectName(QStringLiteral("BUse"));
  use_button_->setToolTip(QStringLiteral("Put the chosen value into the display (Enter, double click)"));
  QPushButton* copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
  copy->setObjectName(QStringLiteral("BCopy"));
  copy->setToolTip(QStringLiteral("Copy the chosen lines (Ctrl+C)"));
  QPushButton* copy_all_button = buttons->addButton(QStringLiteral("Copy &all"), QDialogButtonBox::ActionRole);
  copy_all_button->setObjectName(QStringLiteral("BCopyAll"));
  QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
  close->setObjectName(QStringLiteral("BC"));
  // When the list is empty, only Close stays enabled.
  for (QPushButton* b : {use_button_, copy, copy_all_button}) b->setEnabled(list_->count() > 0);
  // As the default button, Use value is clicked by Enter anywhere in the dialog.
  use_button_->setDefault(true);

  connect(use_button_, &QPushButton::clicked, this, [this] { use(list_->currentRow()); });
  connect(copy, &QPushButton::clicked, this, &HistoryWindow::copy_chosen);
  // Ctrl+C copies every chosen line, where the list alone would copy only the current one.
  auto* copy_action = new QAction(this);
  copy_action->setShortcut(QKeySequence::Copy);
  // The shortcut works while the focus is anywhere inside the dialog, the list included.
  copy_action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(copy_action, &QAction::triggered, this, &HistoryWindow::copy_chosen);
  addAction(copy_action);
  connect(copy_all_button, &QPushButton::clicked, this, &HistoryWindow::copy_all);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // Activation by Enter or double click takes that row's value, the same as Use value.
  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { use(list_->row(item)); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(empty);
  layout->addWidget(buttons);
  list_->setFocus();
}

void HistoryWindow::use(int row) {
  // A row outside the history is ignored, for example -1 when no row is current.
  if (row < 0 || row >= form_.history().count()) return;
  // The window closes only if enterNumber reports that the number was taken; otherwise it stays
  // open for another choice.
  if (form_.enterNumber(form_.history()[row].value))
    accept();
  else
    form_.host().error_beep();  // the calculator takes no number now (an error, a task)
}

void HistoryWindow::copy_chosen() {
  std::string text;
  for (int row = 0; row < list_->count(); ++row)
    if (list_->item(row)->isSelected() && row < form_.history().count())
      text += history_line(form_.history()[row]) + "\n";
  // When no line is selected, the current line is copied instead.
  if (text.empty() && list_->currentRow() >= 0) text = history_line(form_.history()[list_->currentRow()]) + "\n";
  // One line goes as it is, to be pasted inside a line; several keep their line ends.
  if (text.find('\n') == text.size() - 1) text.pop_back();
  if (!text.empty()) form_.host().set_clipboard_text(text);
}

void HistoryWindow::copy_all() {
  // The text is built from the whole history, not from the list rows.
  if (!form_.history().empty()) form_.host().set_clipboard_text(history_text(form_.history()));
}

}  // namespace kvtf
