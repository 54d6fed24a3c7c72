// Builds the matrix calculator dialog from the model's button table (each button named
// after its control) and keeps the widgets and the model in step around each click.
#include "ui/matrix_calculator_dialog.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kvtf {
namespace {

// The explicit size allows views that are not null-terminated, and the bytes are decoded as UTF-8.
QString qt(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The four arrays are parallel by index: 0, 1 and 2 are A, B and C, matching the
// static_cast<MatrixBox>(i) in press and show_model.
constexpr const char* kBoxNames[] = {"MA", "MB", "MC"};
constexpr const char* kBoxCaptions[] = {"Matrix A:", "Matrix B:", "Matrix C:"};
constexpr const char* kRadioNames[] = {"RB_A", "RB_B", "RB_C"};
constexpr const char* kRadioCaptions[] = {"Matrix A", "Matrix B", "Matrix C"};

// The buttons by group, as captions of the model's table.
constexpr std::string_view kTwoMatrices[] = {"A+B->C", "A-B->C", "A+const*B->C", "A*B->C", "LU(A)->B,C", "LSE"};
// These captions must match the model's table exactly, because button() looks each one up by its
// text.
constexpr std::string_view kSelected[] = {"Inverse", "Transpose", "* Const", "^ Const"};
constexpr std::string_view kTexts[] = {"A<->B", "A<->C", "B<->C", "Copy C"};

}  // namespace

// The model is held by reference and must outlive the dialog. The constructor ends with
// show_model, so the boxes open with the model's current texts.
MatrixCalculatorDialog::MatrixCalculatorDialog(TFLSEinv& model, QWidget* parent)
    : QDialog(parent), model_(model) {
  setObjectName(QStringLiteral("TFLSEinv"));
  setWindowTitle(qt(TFLSEinv::kCaption));
  setModal(true);

  // Every table button is created before any layout is built, so the button(caption) lookups below
  // can find them.
  for (const TFLSEinv::Button& b : TFLSEinv::buttons()) {
    auto* button = new QPushButton(qt(b.caption), this);
    button->setObjectName(qt(b.control));
    button->setAutoDefault(false);
    // b refers to an entry of TFLSEinv::buttons() and must stay valid as long as the button can be
    // clicked.
    connect(button, &QPushButton::clicked, this, [this, &b] { press(b); });
    buttons_.push_back(button);
  }

  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const int chars = QFontMetrics(fixed).horizontalAdvance(QLatin1Char('0'));
  auto* boxes = new QHBoxLayout;
  for (int i = 0; i < 3; ++i) {
    auto* column = new QVBoxLayout;
    column->addWidget(new QLabel(QString::fromLatin1(kBoxCaptions[i]), this));
    auto* edit = new QPlainTextEdit(this);
    edit->setObjectName(QString::fromLatin1(kBoxNames[i]));
    edit->setFont(fixed);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);  // both scroll bars
    // Each box is at least 24 digit widths wide by 12 lines high in the fixed font.
    edit->setMinimumSize(24 * chars, 12 * QFontMetrics(fixed).height());
    column->addWidget(edit);
    boxes->addLayout(column);
    boxes_[i] = edit;
  }

  auto* two = new QGroupBox(this);
  auto* two_layout = new QVBoxLayout(two);
  for (std::string_view c : kTwoMatrices) two_layout->addWidget(button(c));
  two_layout->addStretch();

  auto* selected = new QGroupBox(this);
  auto* sel = new QGridLayout(selected);
  for (int i = 0; i < 3; ++i) {
    radios_[i] = new QRadioButton(QString::fromLatin1(kRadioCaptions[i]), selected);
    radios_[i]->setObjectName(QString::fromLatin1(kRadioNames[i]));
    sel->addWidget(radios_[i], 0, i);
  }
  // Radio buttons with the same parent are auto-exclusive, and A starts checked, so exactly one
  // matrix is selected from the start.
  radios_[0]->setChecked(true);
  int row = 1;
  // The four buttons fill rows 1 to 4 across all three columns. The constant then takes row 5,
  // Determinant row 6 and Trace row 7, with each value spanning columns 1 and 2.
  for (std::string_view c : kSelected) sel->addWidget(button(c), row++, 0, 1, 3);
  auto* const_label = new QLabel(QStringLiteral("Const:"), selected);
  constant_ = new QLineEdit(selected);
  constant_->setObjectName(QStringLiteral("E_C"));
  const_label->setBuddy(constant_);
  sel->addWidget(const_label, row, 0);
  sel->addWidget(constant_, row++, 1, 1, 2);
  ld_ = new QLabel(selected);
  ld_->setObjectName(QStringLiteral("LD"));
  lt_ = new QLabel(selected);
  lt_->setObjectName(QStringLiteral("LT"));
  for (QLabel* l : {ld_, lt_}) {
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setMinimumWidth(20 * chars);
  }
  sel->addWidget(button("Determinant"), row, 0);
  sel->addWidget(ld_, row++, 1, 1, 2);
  sel->addWidget(button("Trace"), row, 0);
  sel->addWidget(lt_, row++, 1, 1, 2);

  auto* texts = new QGroupBox(this);
  auto* texts_layout = new QVBoxLayout(texts);
  for (std::string_view c : kTexts) texts_layout->addWidget(button(c));
  texts_layout->addStretch();

  auto* controls = new QHBoxLayout;
  controls->addWidget(two);
  controls->addWidget(selected, 1);
  controls->addWidget(texts);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(button("Help"));
  bottom->addWidget(button("Close"));

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(boxes, 1);
  layout->addLayout(controls);
  layout->addLayout(bottom);

  show_model();
}

// This is a linear search comparing each button's shown text with the caption. It returns nullptr
// when no button has that text.
QPushButton* MatrixCalculatorDialog::button(std::string_view caption) const {
  for (QPushButton* b : buttons_)
    if (b->text() == qt(caption)) return b;
  return nullptr;
}

// All three texts, the selected matrix and the constant are written before the press, so the model
// acts on what is in the widgets now. An edit that was never pressed still reaches the model at
// the next click.
void MatrixCalculatorDialog::press(const TFLSEinv::Button& button) {
  for (int i = 0; i < 3; ++i) {
    model_.setText(static_cast<MatrixBox>(i), boxes_[i]->toPlainText().toStdString());
    // Because the radios are exclusive, select is called for exactly one box.
    if (radios_[i]->isChecked()) model_.select(static_cast<MatrixBox>(i));
  }
  model_.setConstant(constant_->text().toStdString());
  // C's text is selected in its box before the model's press, so the box shows as selected the
  // whole text that Copy C takes.
  if (button.caption == "Copy C") boxes_[2]->selectAll();
  model_.press(button.caption);
  show_model();
  // accept comes after show_model, so the boxes and labels hold the final state when exec returns.
  if (model_.closeRequested()) accept();
}

// Only a text that changed is set again, so the caret and undo of the others stay.
void MatrixCalculatorDialog::show_model() {
  for (int i = 0; i < 3; ++i) {
    const QString text = QString::fromStdString(model_.text(static_cast<MatrixBox>(i)));
    if (boxes_[i]->toPlainText() != text) boxes_[i]->setPlainText(text);
  }
  // The determinant and trace labels are set on every call, so they show whatever the model holds
  // after each press.
  ld_->setText(QString::fromStdString(model_.LD()));
  lt_->setText(QString::fromStdString(model_.LT()));
}

}  // namespace kvtf
