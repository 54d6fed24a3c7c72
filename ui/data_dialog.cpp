/*
 * Qt views over the TFdata and TFuncPC models. Each dialog fills its widgets from its model's
 * texts when built, and copies them back into the model only when Save is clicked, then calls the
 * model's own Save. DataDialog filters events on its three memos so the position labels follow the
 * caret, and opens a FunctionDialog modally for "Define function". F1 opens the help in both
 * dialogs.
 */
#include "ui/data_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include "calc/help_texts.h"
#include "ui/help_window.h"

namespace kvtf {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QPushButton* button(const char* caption, const char* name, QWidget* parent) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  // With auto-default off, pressing Return in a parameter line does not press one of the dialog's
  // buttons.
  b->setAutoDefault(false);
  return b;
}

// Wrapping is always off; wrap_free only decides whether long lines can be scrolled to sideways or
// are cut off without a horizontal bar.
QPlainTextEdit* memo_widget(const std::string& text, const char* name, bool wrap_free, QWidget* parent) {
  auto* m = new QPlainTextEdit(q(text), parent);
  m->setObjectName(QString::fromLatin1(name));
  m->setLineWrapMode(QPlainTextEdit::NoWrap);
  m->setHorizontalScrollBarPolicy(wrap_free ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return m;
}

}  // namespace

DataDialog::DataDialog(TForm1& form, Host& host, QWidget* parent)
    : QDialog(parent), form_(form), host_(host), model_(form, host) {
  setWindowTitle(q(std::string(TFdata::kCaption)));
  setObjectName(QStringLiteral("TFdata"));
  const int em = fontMetrics().height();

  struct MemoSpec {
    TFdata::Memo memo;
    const char* name;
    const char* heading;
  };
  // Widgets are stored by the memo's enum value, not by the order here; the label at index 0 is
  // named L1, the others the memo name plus "Label", such as MXLabel.
  const MemoSpec specs[] = {{TFdata::Memo::F, "MF", "List of functions "},
                            {TFdata::Memo::Xs, "MX", "Xs"},
                            {TFdata::Memo::Ys, "MY", "Ys"}};
  auto* lists = new QHBoxLayout;
  for (const MemoSpec& s : specs) {
    const int i = static_cast<int>(s.memo);
    auto* column = new QVBoxLayout;
    column->addWidget(new QLabel(QString::fromLatin1(s.heading), this));
    labels_[i] = new QLabel(q(model_.label(s.memo)), this);
    labels_[i]->setObjectName(i == 0 ? QStringLiteral("L1") : QString::fromLatin1(s.name) + QStringLiteral("Label"));
    column->addWidget(labels_[i]);
    memos_[i] = memo_widget(model_.text(s.memo), s.name, s.memo == TFdata::Memo::F, this);
    // The function list is twice as wide as each number list, 18 em against 9, and it also gets
    // stretch factor 2 below.
    memos_[i]->setMinimumSize((s.memo == TFdata::Memo::F ? 18 : 9) * em, 16 * em);
    // Keys reach the memo itself but mouse clicks reach its viewport, so both are filtered.
    memos_[i]->installEventFilter(this);
    memos_[i]->viewport()->installEventFilter(this);
    column->addWidget(memos_[i], 1);
    if (s.memo == TFdata::Memo::F) column->addWidget(new QLabel(QStringLiteral("Main function: F[0]"), this));
    lists->addLayout(column, s.memo == TFdata::Memo::F ? 2 : 1);
  }

  auto* grid = new QGridLayout;
  // Seven parameter lines, a to g in rows 0 to 6, named EA to EG.
  for (int i = 0; i < 7; ++i) {
    const QString letter(QChar('a' + i));
    auto* label = new QLabel(letter, this);
    parameters_[i] = new QLineEdit(q(model_.parameters[i]), this);
    parameters_[i]->setObjectName(QStringLiteral("E") + letter.toUpper());
    parameters_[i]->setMinimumWidth(10 * em);
    label->setBuddy(parameters_[i]);
    grid->addWidget(label, i, 0);
    grid->addWidget(parameters_[i], i, 1);
  }
  auto* note = new QLabel(QStringLiteral("partition,\nstep,\nexactitude"), this);
  // The note spans rows 4 to 6, beside the lines e, f and g.
  grid->addWidget(note, 4, 2, 3, 1);
  // The empty stretching row 7 keeps the parameter lines packed at the top.
  grid->setRowStretch(7, 1);
  lists->addLayout(grid);

  auto* save_button = button("Save", "BS", this);
  auto* close_button = button("Close", "BC", this);
  auto* help_button = button("Help", "BH", this);
  auto* define_button = button("Define function", "Button1", this);
  connect(save_button, &QPushButton::clicked, this, &DataDialog::save);
  // Close only rejects: nothing is copied into the model, so edits not saved are dropped.
  connect(close_button, &QPushButton::clicked, this, &QDialog::reject);
  connect(help_button, &QPushButton::clicked, this, &DataDialog::help);
  connect(define_button, &QPushButton::clicked, this, &DataDialog::defineFunction);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save_button);
  buttons->addWidget(close_button);
  buttons->addWidget(help_button);
  buttons->addStretch(1);
  buttons->addWidget(define_button);

  auto* page = new QVBoxLayout(this);
  page->addLayout(lists, 1);
  page->addLayout(buttons);
}

// Edits reach the model only here: all three memos and all seven parameters are copied in first,
// so the model saves exactly what is shown.
void DataDialog::save() {
  for (TFdata::Memo m : {TFdata::Memo::F, TFdata::Memo::Xs, TFdata::Memo::Ys})
    model_.text(m) = memo(m)->toPlainText().toStdString();
  for (int i = 0; i < 7; ++i) model_.parameters[i] = parameters_[i]->text().toStdString();
  model_.Save();
}

void DataDialog::help() { show_help(data_help_text(), this); }

void DataDialog::defineFunction() {
  // Modal and local; the function dialog builds its own TFuncPC from the same form and host.
  FunctionDialog dialog(form_, host_, this);
  dialog.exec();
}

void DataDialog::showCaret(TFdata::Memo m) {
  // The caret's line number counts from 0; the model turns it into the label's text.
  model_.caretAt(m, memo(m)->textCursor().blockNumber());
  position(m)->setText(q(model_.label(m)));
}

// The position labels follow the caret after a key or a click in a memo.
bool DataDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease) {
    for (TFdata::Memo m : {TFdata::Memo::F, TFdata::Memo::Xs, TFdata::Memo::Ys})
      if (watched == memo(m) || watched == memo(m)->viewport()) showCaret(m);
  }
  // The base result is returned, so every filtered event still reaches the memo.
  return QDialog::eventFilter(watched, event);
}

void DataDialog::keyPressEvent(QKeyEvent* event) {
  // F1 is taken before the base handler; every other key, Escape among them, goes on to QDialog.
  if (event->key() == Qt::Key_F1) {
    help();
    return;
  }
  QDialog::keyPressEvent(event);
}

FunctionDialog::FunctionDialog(TForm1& form, Host& host, QWidget* parent)
    : QDialog(parent), model_(form, host) {
  setWindowTitle(q(std::string(TFuncPC::kCaption)));
  setObjectName(QStringLiteral("TFuncPC"));
  const int em = fontMetrics().height();
  text_ = memo_widget(model_.MA, "MA", true, this);
  text_->setMinimumSize(30 * em, 14 * em);
  auto* save_button = button("Save", "BS", this);
  auto* close_button = button("Close", "BC", this);
  auto* help_button = button("Help", "Button1", this);
  connect(save_button, &QPushButton::clicked, this, &FunctionDialog::save);
  connect(close_button, &QPushButton::clicked, this, &QDialog::reject);
  connect(help_button, &QPushButton::clicked, this, &FunctionDialog::help);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save_button);
  buttons->addWidget(close_button);
  buttons->addStretch(1);
  buttons->addWidget(help_button);
  auto* page = new QVBoxLayout(this);
  page->addWidget(text_, 1);
  page->addLayout(buttons);
}

void FunctionDialog::save() {
  model_.MA = text_->toPlainText().toStdString();
  model_.Save();
}

void FunctionDialog::help() { show_help(function_help_text(), this); }

void FunctionDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    help();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace kvtf
