// The data and function windows in Qt: the Data key asks for the window, the memos show the
// lists, Save stores what the user typed and reports the rest, the caret moves the position
// label, and "Define function" opens the function window whose definitions the formula uses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "calc/tform1.h"
#include "ui/data_dialog.h"
#include "ui/key_button.h"
#include "ui/main_window.h"
#include "ui/calculator_windows.h"
#include "tests/ui/test_host.h"

namespace kvtf {
namespace {

template <class T>
T* child(QWidget& parent, const char* name) {
  T* w = parent.findChild<T*>(QString::fromLatin1(name));
  EXPECT_TRUE(w) << name;
  return w;
}

TEST(DataDialog, SavesTheMemosAndReportsWhatIsNotANumber) {
  TestHost host;
  TForm1 model(host);
  MainWindow window(model);
  QTest::mouseClick(window.findChild<KeyButton*>("SB4"), Qt::LeftButton);
  QTest::mouseClick(window.findChild<KeyButton*>("SBXsE"), Qt::LeftButton);
  QTest::mouseClick(window.findChild<KeyButton*>("SBdata"), Qt::LeftButton);
  EXPECT_EQ(host.windows, std::vector<std::string>{"data"});

  auto dialog = make_calculator_window(model, "data", &window);
  ASSERT_TRUE(dialog);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  EXPECT_EQ(dialog->windowTitle(), "KVTFS2  ->  Data (F, Xs, Ys)");
  auto* mx = child<QPlainTextEdit>(*dialog, "MX");
  EXPECT_EQ(mx->toPlainText(), "4\n");

  mx->setPlainText("1,5\n2\nabc");
  mx->setFocus();
  QTest::keyClick(mx, Qt::Key_Down);
  EXPECT_EQ(child<QLabel>(*dialog, "MXLabel")->text(), "Xs[1]");
  child<QLineEdit>(*dialog, "EA")->setText("2,5");
  child<QPlainTextEdit>(*dialog, "MF")->setPlainText("x^2\n");
  QTest::mouseClick(child<QPushButton>(*dialog, "BS"), Qt::LeftButton);

  EXPECT_EQ(host.messages, std::vector<std::string>{"Not a number:Xs[2]:    abc"});
  ASSERT_EQ(model.xsList().count(), 2);
  EXPECT_EQ(model.xsList()[0], 1.5L);
  EXPECT_EQ(model.parameter(0), 2.5L);
  EXPECT_EQ(model.formulaText(), "x^2");

  // The function window from the data window: its definitions reach the formula.
  QTimer::singleShot(0, [&] {
    auto* functions = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(functions);
    EXPECT_EQ(functions->windowTitle(), "Define function");
    child<QPlainTextEdit>(*functions, "MA")->setPlainText("uif2(x,y)=x*y\nuih(x)=x+");
    QTest::mouseClick(child<QPushButton>(*functions, "BS"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(*functions, "BC"), Qt::LeftButton);
  });
  QTest::mouseClick(child<QPushButton>(*dialog, "Button1"), Qt::LeftButton);
  EXPECT_EQ(host.messages.back(), "Syntax error\r\n\"uih(x)=x+\"");
  EXPECT_EQ(model.definitions().size(), 2u);

  child<QPlainTextEdit>(*dialog, "MF")->setPlainText("uif2(x,3)");
  QTest::mouseClick(child<QPushButton>(*dialog, "BS"), Qt::LeftButton);
  QTest::mouseClick(child<QPushButton>(*dialog, "BC"), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  QTest::mouseClick(window.findChild<KeyButton*>("SB2"), Qt::LeftButton);
  QTest::mouseClick(window.findChild<KeyButton*>("SBfx"), Qt::LeftButton);
  EXPECT_EQ(window.findChild<QLabel*>("StV")->text().toStdString(), "6.");
}

}  // namespace
}  // namespace kvtf
