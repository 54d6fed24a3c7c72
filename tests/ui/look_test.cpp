// How the main window looks and who can use it: the keys' colours readable in the light and
// the dark palette with red staying red and yellow yellow; the keys and the display growing
// with the window; every key and the display named for a screen reader; Tab reaching the keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <memory>

#include "calc/key_id.h"
#include "calc/tform1.h"
#include "ui/display_panel.h"
#include "ui/key_button.h"
#include "ui/key_colours.h"
#include "ui/main_window.h"
#include "ui/palettes.h"
#include "tests/ui/test_host.h"

namespace kvtf {
namespace {

TEST(KeyColours, ReadableInBothPalettesWithTheirMeaningsKept) {
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
  const QPalette palettes[] = {fusion->standardPalette(), dark_palette()};
  for (const QPalette& palette : palettes) {
    const bool dark = is_dark(palette);
    SCOPED_TRACE(dark ? "dark" : "light");
    const QColor ground = palette.color(QPalette::Window);
    for (CapKind kind : {CapKind::Digit, CapKind::Operator, CapKind::Function, CapKind::Memory, CapKind::Control,
                         CapKind::Clear}) {
      SCOPED_TRACE(static_cast<int>(kind));
      const KeyColours c = key_colours(kind, dark);
      EXPECT_GE(contrast_ratio(c.text, c.cap), 4.5);
      EXPECT_GE(contrast_ratio(c.f_legend, ground), 4.5);
      EXPECT_GE(contrast_ratio(c.h_legend, ground), 4.5);
      // F is red and H yellow in either palette.
      const int f = c.f_legend.hslHue(), h = c.h_legend.hslHue();
      EXPECT_TRUE(f <= 10 || f >= 350) << f;
      EXPECT_TRUE(h >= 35 && h <= 60) << h;
    }
  }
  EXPECT_NEAR(contrast_ratio(Qt::black, Qt::white), 21, 1e-9);
}

class LookTest : public ::testing::Test {
 protected:
  LookTest() : model_(host_), window_(model_) {
    window_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }
  TestHost host_;
  TForm1 model_;
  MainWindow window_;
};

TEST_F(LookTest, TheKeysAndTheDisplayGrowWithTheWindow) {
  KeyButton* seven = window_.button(KeyId::D7);
  KeyButton* zero = window_.button(KeyId::D0);  // two cells wide
  QLabel* value = window_.label(PanelControl::StV);
  const QSize key_before = seven->size();
  const qreal font_before = value->font().pointSizeF();
  EXPECT_GT(window_.maximumWidth(), window_.width());  // not a fixed size

  window_.resize(window_.size() * 2);
  QTest::qWait(50);
  EXPECT_GE(seven->width(), key_before.width() * 1.7);
  EXPECT_GE(seven->height(), key_before.height() * 1.7);
  EXPECT_GE(value->font().pointSizeF(), font_before * 1.7);
  EXPECT_EQ(zero->height(), seven->height());
  // Everything still fits: no key overlaps another, the display stays above the keys.
  const QList<KeyButton*> keys = window_.findChildren<KeyButton*>();
  for (KeyButton* a : keys)
    for (KeyButton* b : keys)
      if (a != b) EXPECT_FALSE(a->geometry().intersects(b->geometry()));

  window_.resize(window_.minimumSize());
  QTest::qWait(50);
  EXPECT_NEAR(value->font().pointSizeF(), font_before, 0.01);
}

TEST_F(LookTest, EveryKeyAndTheDisplayHaveAccessibleNamesAndDescriptions) {
  for (const KeyInfo& k : all_keys()) {
    SCOPED_TRACE(std::string(k.name));
    KeyButton* b = window_.button(k.id);
    EXPECT_FALSE(b->accessibleName().isEmpty());
    EXPECT_FALSE(b->accessibleDescription().isEmpty());
    // Symbols are words: a screen reader says "times", not the sign's code.
    for (QChar c : b->accessibleName()) EXPECT_LT(c.unicode(), 0x80) << b->accessibleName().toStdString();
  }
  EXPECT_EQ(window_.button(KeyId::Times)->accessibleName(), "times");
  EXPECT_EQ(window_.button(KeyId::Sin)->accessibleDescription(), "F: arcsine. H: hyperbolic sine.");
  for (size_t i = 0; i < Panel::kCount; ++i) {
    QLabel* l = window_.label(static_cast<PanelControl>(i));
    EXPECT_FALSE(l->accessibleName().isEmpty()) << l->objectName().toStdString();
  }
  EXPECT_EQ(window_.label(PanelControl::StV)->accessibleName(), "Display");
}

TEST_F(LookTest, TabReachesTheKeysAndSpaceClicksTheOneReached) {
  QApplication::setActiveWindow(&window_);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  EXPECT_EQ(QApplication::focusWidget(), &window_);  // not a key: Space is f(x)
  QTest::keyClick(&window_, Qt::Key_Tab);
  auto* key = qobject_cast<KeyButton*>(QApplication::focusWidget());
  ASSERT_TRUE(key);
  // Tab on goes through every key.
  QSet<KeyButton*> reached{key};
  for (size_t i = 0; i < all_keys().size() + 2; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (auto* k = qobject_cast<KeyButton*>(QApplication::focusWidget())) reached.insert(k);
  }
  EXPECT_EQ(reached.size(), qsizetype(all_keys().size()));
  KeyButton* nine = window_.button(KeyId::D9);
  nine->setFocus(Qt::TabFocusReason);
  QTest::keyClick(nine, Qt::Key_Space);
  window_.render();
  EXPECT_EQ(window_.label(PanelControl::StV)->text(), " 9.");
  // Other keys still reach the calculator.
  QTest::keyClick(nine, Qt::Key_Plus, Qt::ShiftModifier);
  QTest::keyClick(nine, Qt::Key_1);
  QTest::keyClick(nine, Qt::Key_Return);
  EXPECT_EQ(window_.label(PanelControl::StV)->text(), "10.");
}

}  // namespace
}  // namespace kvtf
