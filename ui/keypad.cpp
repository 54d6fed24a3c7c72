// Places the keys: functions on the left (control, scientific, memories, numerical
// methods), lists, M keys and number entry on the right. Keys missing from the plan
// still get a button, in a row of their own.
#include "ui/keypad.h"

#include <QGridLayout>

#include "ui/key_button.h"

namespace kvtf {
namespace {

struct Place {
  KeyId id;
  int row, col;
  CapKind cap;
  int rows = 1, cols = 1;
};

using K = KeyId;
using Cap = CapKind;
constexpr int kR = 5;  // first column of the right-hand block; column 4 is the gutter

constexpr Place kPlan[] = {
    // Left: shift and modes.
    {K::Shift, 0, 0, Cap::Control}, {K::EF, 0, 1, Cap::Control},
    {K::Fx, 0, 2, Cap::Control},    {K::DRG, 0, 3, Cap::Control},
    // Scientific functions.
    {K::Sin, 1, 0, Cap::Function},  {K::Cos, 1, 1, Cap::Function},
    {K::Tg, 1, 2, Cap::Function},   {K::Ctg, 1, 3, Cap::Function},
    {K::Ln, 2, 0, Cap::Function},   {K::Log, 2, 1, Cap::Function},
    {K::XPowY, 2, 2, Cap::Function}, {K::Sqrt, 2, 3, Cap::Function},
    {K::Recip, 3, 0, Cap::Function}, {K::Percent, 3, 1, Cap::Function},
    {K::DMS, 3, 2, Cap::Function},  {K::Quad, 3, 3, Cap::Function},
    // Memories A-G (F: parameter registers) and the sigma toggle.
    {K::MemA, 4, 0, Cap::Memory},   {K::MemB, 4, 1, Cap::Memory},
    {K::MemC, 4, 2, Cap::Memory},   {K::MemD, 4, 3, Cap::Memory},
    {K::MemE, 5, 0, Cap::Memory},   {K::MemF, 5, 1, Cap::Memory},
    {K::MemG, 5, 2, Cap::Memory},   {K::Sigma, 5, 3, Cap::Control},
    // Numerical methods.
    {K::Int1, 6, 0, Cap::Function}, {K::Int2, 6, 1, Cap::Function},
    {K::Int3, 6, 2, Cap::Function}, {K::IntN, 6, 3, Cap::Function},
    {K::IntNF, 7, 0, Cap::Function}, {K::Spline, 7, 1, Cap::Function},
    {K::Lse, 7, 2, Cap::Function},  {K::Data, 7, 3, Cap::Function},
    // Right: the lists Xs and Ys.
    {K::XsE, 0, kR + 0, Cap::Memory}, {K::XsR, 0, kR + 1, Cap::Memory},
    {K::XsX, 0, kR + 2, Cap::Memory}, {K::XsC, 0, kR + 3, Cap::Memory},
    {K::XsYs, 0, kR + 4, Cap::Memory, 2, 1},
    {K::YsE, 1, kR + 0, Cap::Memory}, {K::YsR, 1, kR + 1, Cap::Memory},
    {K::YsX, 1, kR + 2, Cap::Memory}, {K::YsC, 1, kR + 3, Cap::Memory},
    // The M register and the exchange.
    {K::XToM, 2, kR + 0, Cap::Memory}, {K::MToX, 2, kR + 1, Cap::Memory},
    {K::MXchX, 2, kR + 2, Cap::Memory}, {K::XPlusM, 2, kR + 3, Cap::Memory},
    {K::Xch, 2, kR + 4, Cap::Operator},
    // Clearing and brackets.
    {K::CE, 3, kR + 0, Cap::Clear},  {K::AC, 3, kR + 1, Cap::Clear, 1, 2},
    {K::Open, 3, kR + 3, Cap::Operator}, {K::Close, 3, kR + 4, Cap::Operator},
    // Number entry and the four operations.
    {K::D7, 4, kR + 0, Cap::Digit}, {K::D8, 4, kR + 1, Cap::Digit},
    {K::D9, 4, kR + 2, Cap::Digit}, {K::Divide, 4, kR + 3, Cap::Operator},
    {K::Times, 4, kR + 4, Cap::Operator},
    {K::D4, 5, kR + 0, Cap::Digit}, {K::D5, 5, kR + 1, Cap::Digit},
    {K::D6, 5, kR + 2, Cap::Digit}, {K::Minus, 5, kR + 3, Cap::Operator},
    {K::Plus, 5, kR + 4, Cap::Operator, 2, 1},
    {K::D1, 6, kR + 0, Cap::Digit}, {K::D2, 6, kR + 1, Cap::Digit},
    {K::D3, 6, kR + 2, Cap::Digit}, {K::Sign, 6, kR + 3, Cap::Operator},
    {K::D0, 7, kR + 0, Cap::Digit, 1, 2}, {K::Point, 7, kR + 2, Cap::Digit},
    {K::Equals, 7, kR + 3, Cap::Operator, 1, 2},
};
constexpr int kPlanRows = 8;
constexpr int kColumns = kR + 5;

const Place* place_of(KeyId id) {
  for (const Place& p : kPlan)
    if (p.id == id) return &p;
  return nullptr;
}

}  // namespace

Keypad::Keypad(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Keypad"));
  const auto keys = all_keys();
  buttons_.assign(keys.size(), nullptr);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(2);

  QSize cell;
  int extra = 0;
  for (const KeyInfo& key : keys) {
    const Place* place = place_of(key.id);
    auto* button = new KeyButton(key, place ? place->cap : CapKind::Function, this);
    buttons_[static_cast<size_t>(key.id)] = button;
    cell = cell.expandedTo(button->face_size());
    if (place) {
      grid->addWidget(button, place->row, place->col, place->rows, place->cols);
      button->set_span(place->cols, place->rows);
    } else {
      grid->addWidget(button, kPlanRows + extra / kColumns, extra % kColumns);
      ++extra;
    }
    const KeyId id = key.id;
    connect(button, &KeyButton::clicked, this, [this, id] { emit pressed(id); });
    connect(button, &KeyButton::right_released, this, [this, id] { emit right_released(id); });
  }
  for (KeyButton* b : buttons_) b->set_cell_size(cell);
  // The gutter between the function block and the entry block.
  grid->setColumnMinimumWidth(kR - 1, cell.width() / 4);
}

}  // namespace kvtf
