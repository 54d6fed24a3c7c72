// Builds the linear-system dialog (controls named as the window's: MA, MR, L1, RGM, RBG,
// RBJ, BS, BC, BH, Button1, CBX, CBY) and keeps it and the model in step around each click.
// The caret goes to the model as a byte offset into the UTF-8 text and comes back as a
// character position.
#include "ui/linear_system_dialog.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kvtf {
namespace {

// The view's size is passed explicitly because a std::string_view need not end in a null
// character, and the bytes are read as UTF-8.
QString qt(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

// The dialog keeps a reference to the model, so the model must outlive it. Every widget is filled
// from the model by show_model at the end, so an opening shows whatever state the model already
// holds.
LinearSystemDialog::LinearSystemDialog(TFLSE& model, QWidget* parent) : QDialog(parent), model_(model) {
  setObjectName(QStringLiteral("TFLSE"));
  setWindowTitle(qt(TFLSE::kCaption));
  setModal(true);

  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // The width of '0' and the line height of the fixed font turn the minimum sizes below into
  // characters and lines: MA is at least 40 columns by 14 lines, MR and L1 at least 24 columns
  // wide.
  const int chars = QFontMetrics(fixed).horizontalAdvance(QLatin1Char('0'));
  const int line = QFontMetrics(fixed).height();

  ma_ = new QPlainTextEdit(this);
  ma_->setObjectName(QStringLiteral("MA"));
  ma_->setFont(fixed);
  ma_->setLineWrapMode(QPlainTextEdit::NoWrap);  // both scroll bars
  ma_->setMinimumSize(40 * chars, 14 * line);
  mr_ = new QPlainTextEdit(this);
  mr_->setObjectName(QStringLiteral("MR"));
  mr_->setFont(fixed);
  mr_->setReadOnly(true);
  // Without a horizontal bar, MR keeps QPlainTextEdit's default wrapping at the widget width, so a
  // long root line wraps instead of scrolling.
  mr_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mr_->setMinimumSize(24 * chars, 14 * line);
  l1_ = new QLabel(this);
  l1_->setObjectName(QStringLiteral("L1"));
  l1_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  l1_->setMinimumWidth(24 * chars);

  auto* method = new QGroupBox(QStringLiteral("LSE Method"), this);
  method->setObjectName(QStringLiteral("RGM"));
  gauss_ = new QRadioButton(QStringLiteral("GAUSS"), method);
  gauss_->setObjectName(QStringLiteral("RBG"));
  gauss_->setChecked(true);
  jordan_ = new QRadioButton(QStringLiteral("JORDAN"), method);
  jordan_->setObjectName(QStringLiteral("RBJ"));
  auto* method_layout = new QVBoxLayout(method);
  method_layout->addWidget(gauss_);
  method_layout->addWidget(jordan_);

  to_xs_ = new QCheckBox(QStringLiteral("Roots->Xs"), this);
  to_xs_->setObjectName(QStringLiteral("CBX"));
  to_ys_ = new QCheckBox(QStringLiteral("Roots->Ys"), this);
  to_ys_->setObjectName(QStringLiteral("CBY"));
  // The boxes write to the model as soon as they toggle, not at the next press. show_model's
  // setChecked emits toggled only on a change, and then it writes back the value just read.
  connect(to_xs_, &QCheckBox::toggled, this, [this](bool on) { model_.setRootsToXs(on); });
  connect(to_ys_, &QCheckBox::toggled, this, [this](bool on) { model_.setRootsToYs(on); });

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(method);
  for (const TFLSE::Button& b : TFLSE::buttons()) {
    // Table entries named RBG or RBJ are wired to the two radio buttons made above instead of
    // getting a push button. clicked fires only on a user click, not on setChecked, so show_model
    // cannot start another press.
    if (b.control == "RBG" || b.control == "RBJ") {
      QRadioButton* radio = b.control == "RBG" ? gauss_ : jordan_;
      // b is captured by reference, so the entry returned by TFLSE::buttons() must live as long as
      // the dialog.
      connect(radio, &QRadioButton::clicked, this, [this, &b] { press(b); });
      continue;
    }
    auto* button = new QPushButton(qt(b.caption), this);
    button->setObjectName(qt(b.control));
    // With autoDefault off, no push button becomes the dialog's default button, so Enter does not
    // click one.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, &b] { press(b); });
    buttons->addWidget(button);
  }
  buttons->addWidget(to_xs_);
  buttons->addWidget(to_ys_);
  buttons->addStretch();

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Expanded matrix AB:"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Roots:"), this), 0, 1);
  grid->addWidget(ma_, 1, 0);
  grid->addWidget(mr_, 1, 1);
  auto* det = new QHBoxLayout;
  det->addWidget(new QLabel(QStringLiteral("Determinant:"), this));
  det->addWidget(l1_, 1);
  grid->addLayout(det, 2, 0, 1, 2);
  grid->setColumnStretch(0, 2);
  grid->setColumnStretch(1, 1);

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addLayout(buttons);

  show_model();
}

void LinearSystemDialog::press(const TFLSE::Button& button) {
  const QString text = ma_->toPlainText();
  model_.setMA(text.toStdString());
  // The cursor position counts UTF-16 units, but the model wants UTF-8 bytes. For the text "ä1 2"
  // with the caret after "ä1", position 2 gives the prefix "ä1", which is 3 bytes, so 3 is sent.
  model_.setCaret(static_cast<size_t>(text.left(ma_->textCursor().position()).toUtf8().size()));
  model_.press(button.caption);
  show_model();
  // Closing is checked only after show_model, so the widgets hold the model's final state when
  // exec returns.
  if (model_.closeRequested()) accept();
}

void LinearSystemDialog::show_model() {
  const QString text = QString::fromStdString(model_.MA());
  // An unchanged text is left alone, so the user's caret and undo history stay. After a change,
  // the byte caret is turned back: decoding the first 3 bytes of "ä1 2" gives "ä1", which is
  // position 2.
  if (ma_->toPlainText() != text) {
    ma_->setPlainText(text);
    QTextCursor caret = ma_->textCursor();
    caret.setPosition(QString::fromUtf8(model_.MA().data(), qsizetype(model_.caret())).size());
    ma_->setTextCursor(caret);
  }
  mr_->setPlainText(QString::fromStdString(model_.MR()));
  l1_->setText(QString::fromStdString(model_.L1()));
  gauss_->setChecked(model_.method() == TFLSE::Method::Gauss);
  jordan_->setChecked(model_.method() == TFLSE::Method::Jordan);
  to_xs_->setChecked(model_.rootsToXs());
  to_ys_->setChecked(model_.rootsToYs());
}

}  // namespace kvtf
