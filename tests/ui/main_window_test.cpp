// Drives the real main window: clicks its key buttons and sends key events, then reads
// the display labels, so the window and the model cannot drift apart. Also runs
// `kvtf --screenshot` and checks the PNG.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "calc/tform1.h"
#include "ui/display_panel.h"
#include "ui/key_button.h"
#include "ui/main_window.h"
#include "tests/ui/test_host.h"

// Readable failure messages for QString comparisons.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kvtf {
namespace {

const QString kEnDash(QChar(0x2013));

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() : model_(host_), window_(model_) {
    window_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  // The button as the widget tree holds it, found by its control name.
  KeyButton* key(const std::string& name) {
    auto* b = window_.findChild<KeyButton*>(QString::fromStdString("SB" + name));
    EXPECT_TRUE(b) << "no button SB" << name;
    return b;
  }

  void click(const std::string& name, Qt::MouseButton button = Qt::LeftButton) {
    if (KeyButton* b = key(name)) QTest::mouseClick(b, button);
  }

  QLabel* control(const char* name) {
    auto* l = window_.findChild<QLabel*>(QString::fromLatin1(name));
    EXPECT_TRUE(l) << "no label " << name;
    return l;
  }
  QString text(const char* name) {
    QLabel* l = control(name);
    return l ? l->text() : QString();
  }
  QColor colour(const char* name) {
    QLabel* l = control(name);
    return l ? l->palette().color(QPalette::WindowText) : QColor();
  }

  TestHost host_;
  TForm1 model_;
  MainWindow window_;
};

TEST_F(MainWindowTest, EveryKeyHasOneVisibleButtonOfItsOwn) {
  const QList<KeyButton*> buttons = window_.findChildren<KeyButton*>();
  EXPECT_EQ(buttons.size(), qsizetype(all_keys().size()));
  for (const KeyInfo& k : all_keys()) {
    SCOPED_TRACE(std::string(k.name));
    int found = 0;
    for (KeyButton* b : buttons) found += b->id() == k.id;
    EXPECT_EQ(found, 1);
    KeyButton* b = key(std::string(k.name));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->id(), k.id);
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(b->geometry().isEmpty());
  }
  // Two keys in one cell of the layout would hide one of them.
  for (KeyButton* a : buttons) {
    for (KeyButton* b : buttons) {
      if (a == b) continue;
      EXPECT_FALSE(a->geometry().intersects(b->geometry()))
          << a->objectName().toStdString() << " overlaps " << b->objectName().toStdString();
    }
  }
}

// Typed numbers keep a blank sign slot in front; computed values do not.
struct ClickRow {
  std::vector<std::string> keys;
  const char* control;
  QString shown;
};

TEST_F(MainWindowTest, ClickedKeysReachTheModelAndItsDisplay) {
  const ClickRow rows[] = {
      {{"1", "2", ".", "5"}, "StV", " 12.5"},
      {{"2", "+", "3", "*", "4", "="}, "StV", "14."},
      {{"2", "*", "(", "3", "+", "4", ")", "="}, "StV", "14."},
      {{"9", "/", "4", "-", "1", "="}, "StV", "1.25"},
      {{"5", "+/-"}, "StV", kEnDash + "5."},
      {{"7", "AC"}, "StV", " 0."},
      {{"2", "(", "("}, "Stbr", "(2"},
      // The scientific keys in their three meanings.
      {{"DRG", "DRG", "3", "0", "sin"}, "StV", "0.5"},
      {{"1", "shift", "sin"}, "StV", "90."},
      {{"0", "shift", "shift", "cos"}, "StV", "1."},
      {{"3", "0", ".", "5", "shift", "%"}, "StV", QString::fromUtf8("30\u00ba  30'  0.\"")},
      {{"2", "log", "8", "="}, "StV", "3."},
      {{"5", "shift", "shift", "1/x"}, "StV", "120."},
      {{"9", "0", "tg"}, "StV", "ERROR"},  // still in degrees: all clear keeps the mode
      {{"DRG"}, "Stdrg", "rad"},
      // The formula line: typed on the keypad, compiled on leaving, evaluated on f(x).
      {{"EF", "x^y", "AC", "EF"}, "STFunc", "  "},
      {{"EF", "2", "*", "fx", "+", "A", "EF", "3", "fx"}, "StV", "6."},
      {{"EF", "x^y", "EF"}, "StV", "TRANSLATION ERROR"},
      {{"EF", "x^y", "EF"}, "STFunc", "EF"},
  };
  for (const ClickRow& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.keys));
    click("AC");
    for (const std::string& k : row.keys) click(k);
    EXPECT_EQ(text(row.control), row.shown);
    EXPECT_EQ(text("StV"), QString::fromStdString(model_.panel().text(PanelControl::StV)));
  }
}

TEST_F(MainWindowTest, ShiftKeyCyclesFhWithTheirColours) {
  EXPECT_EQ(text("StFH"), " ");
  click("shift");
  EXPECT_EQ(text("StFH"), "F");
  EXPECT_EQ(colour("StFH"), panel_colour(PanelColour::Red));
  click("shift");
  EXPECT_EQ(text("StFH"), "H");
  EXPECT_EQ(colour("StFH"), panel_colour(PanelColour::Yellow));
  click("shift");
  EXPECT_EQ(text("StFH"), " ");
}

TEST_F(MainWindowTest, RightButtonReleasedOverAKeyAdvancesTheShift) {
  click("5", Qt::RightButton);
  EXPECT_EQ(text("StFH"), "F");
  EXPECT_EQ(colour("StFH"), panel_colour(PanelColour::Red));
  EXPECT_EQ(text("StV"), " 0.");  // the digit itself was not typed
}

struct Stroke {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

struct KeyRow {
  std::vector<Stroke> strokes;
  const char* control;
  QString shown;
};

TEST_F(MainWindowTest, KeyboardReachesTheModel) {
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
  const KeyRow rows[] = {
      {{{Qt::Key_1}, {Qt::Key_2}}, "StV", " 12."},
      {{{Qt::Key_5}, {Qt::Key_Escape}}, "StV", " 0."},
      {{{Qt::Key_ParenLeft, shift}}, "Stbr", "(1"},
      {{{Qt::Key_2}, {Qt::Key_Asterisk, shift}, {Qt::Key_3}, {Qt::Key_Return}}, "StV", "6."},
      {{{Qt::Key_2, pad}, {Qt::Key_Plus, pad}, {Qt::Key_3, pad}, {Qt::Key_Enter, pad}},
       "StV", "5."},
      {{{Qt::Key_8}, {Qt::Key_Slash}, {Qt::Key_2}, {Qt::Key_Equal}}, "StV", "4."},
      {{{Qt::Key_4}, {Qt::Key_N}}, "StV", kEnDash + "4."},
      {{{Qt::Key_F2}}, "StFH", "F"},
  };
  for (const KeyRow& row : rows) {
    SCOPED_TRACE(row.control + (" " + row.shown.toStdString()));
    click("AC");
    for (int i = 0; i < 3 && text("StFH") != " "; ++i) click("shift");
    for (const Stroke& s : row.strokes) QTest::keyClick(&window_, s.key, s.modifiers);
    EXPECT_EQ(text(row.control), row.shown);
  }
}

// A held key shows its button pressed until the same physical key comes up, even when
// Shift went up first and the release reads "9" instead of "(".
TEST_F(MainWindowTest, HeldKeyShowsItsButtonPressed) {
  KeyButton* five = key("5");
  KeyButton* open = key("(");
  ASSERT_TRUE(five && open);
  QTest::keyPress(&window_, Qt::Key_5);
  EXPECT_TRUE(five->isDown());
  QTest::keyRelease(&window_, Qt::Key_5);
  EXPECT_FALSE(five->isDown());

  QTest::keyPress(&window_, Qt::Key_ParenLeft, Qt::ShiftModifier);
  EXPECT_TRUE(open->isDown());
  QTest::keyRelease(&window_, Qt::Key_9);
  EXPECT_FALSE(open->isDown());
  EXPECT_EQ(text("Stbr"), "(1");
}

// After a clock tick every label holds exactly its control's text and colour.
TEST_F(MainWindowTest, PanelLabelsMirrorTheModel) {
  for (const char* k : {"3", "+", "(", "shift"}) click(k);
  window_.fire_t1();
  const Panel& panel = model_.panel();
  for (size_t i = 0; i < Panel::kCount; ++i) {
    const auto c = static_cast<PanelControl>(i);
    const std::string name(Panel::name(c));
    SCOPED_TRACE(name);
    QLabel* l = control(name.c_str());
    ASSERT_TRUE(l);
    QString expected = QString::fromStdString(panel.text(c));
    if (c == PanelControl::Stsig) expected.replace('s', QChar(0x03c3));
    EXPECT_EQ(l->text(), expected);
    EXPECT_EQ(l->palette().color(QPalette::WindowText), panel_colour(panel[c].colour));
  }
  EXPECT_EQ(text("StTime"), ":");
}

TEST(Screenshot, WritesTheMainWindowAsPng) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath("kvtf.png");
  QProcess kvtf;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  kvtf.setProcessEnvironment(env);
  kvtf.start(QStringLiteral(KVTF_EXECUTABLE), {QStringLiteral("--no-session"), QStringLiteral("--screenshot"), file});
  ASSERT_TRUE(kvtf.waitForFinished(60000)) << kvtf.errorString().toStdString();
  EXPECT_EQ(kvtf.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(kvtf.exitCode(), 0) << kvtf.readAllStandardError().toStdString();
  const QImage image(file, "PNG");
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(image.width(), 200);
  EXPECT_GT(image.height(), 200);
}

}  // namespace
}  // namespace kvtf
