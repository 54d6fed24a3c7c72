// The Edit, View and Help menus, the clipboard through the real Qt clipboard (Ctrl+C,
// Ctrl+V on the main window), the history window (lines, a value back into the display,
// copies) and a formula's compile error shown in the status line and marked on the
// formula line.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "calc/tform1.h"
#include "ui/calculator_windows.h"
#include "ui/history_window.h"
#include "ui/key_button.h"
#include "ui/main_window.h"
#include "ui/qt_host.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kvtf {
namespace {

// The main window over a calculator whose host is the real Qt host, with the real clipboard.
class EditTest : public ::testing::Test {
 protected:
  EditTest() : model_(host_), window_(model_) {
    host_.set_dialog_parent(&window_);
    host_.set_window_opener([this](std::string_view name) { window_.open_window(name); });
    window_.show();
    QApplication::setActiveWindow(&window_);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
  }
  ~EditTest() override { QGuiApplication::clipboard()->clear(); }

  void click(const char* names) {
    for (const QString& n : QString::fromLatin1(names).split(' ')) {
      auto* b = window_.findChild<KeyButton*>("SB" + n);
      ASSERT_TRUE(b) << n.toStdString();
      QTest::mouseClick(b, Qt::LeftButton);
    }
  }
  void typed(const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(&window_, *c);
  }
  QString label(const char* name) { return window_.findChild<QLabel*>(name)->text(); }

  QtHost host_;
  TForm1 model_;
  MainWindow window_;
};

TEST_F(EditTest, CtrlCAndCtrlVGoThroughTheClipboard) {
  click("2 + 3 * 4 =");
  QTest::keyClick(&window_, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "14");

  QGuiApplication::clipboard()->setText("2,5\n");
  QTest::keyClick(&window_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(label("StV"), "2.5");
  click("* 2 =");
  EXPECT_EQ(label("StV"), "5.");

  // In the formula line: the formula goes out and comes in.
  QTest::keyClick(&window_, Qt::Key_F1);
  QGuiApplication::clipboard()->setText("x^2+1\nsecond line");
  QTest::keyClick(&window_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(label("LF"), "x^2+1");
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(&window_, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "x^2+1");
  QTest::keyClick(&window_, Qt::Key_Return);
  click("3 fx");
  EXPECT_EQ(label("StV"), "10.");
}

TEST_F(EditTest, TheMenusOfferEveryWindowWithItsOwnShortcut) {
  const MainMenus& menus = window_.menus();
  auto texts = [](QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) out << a->text().remove('&');
    return out;
  };
  EXPECT_EQ(texts(menus.edit), (QStringList{"Copy", "Paste"}));
  EXPECT_EQ(texts(menus.view), (QStringList{"History", "Plot", "Data", "Matrix calculator", "Linear system"}));
  EXPECT_EQ(texts(menus.help), (QStringList{"Keys, functions and data", "Defining functions", "Keyboard map", "About KVT-F"}));
  QSet<QKeySequence> seen;
  for (QMenu* menu : {menus.edit, menus.view, menus.help}) {
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      SCOPED_TRACE(a->text().toStdString());
      EXPECT_FALSE(a->shortcut().isEmpty());
      EXPECT_FALSE(seen.contains(a->shortcut()));
      seen.insert(a->shortcut());
      // The calculator's own keys stay its own: F1..F4, Enter, digits and the rest.
      EXPECT_TRUE(a->shortcut()[0].keyboardModifiers() & Qt::ControlModifier);
    }
  }
}

// Each View entry opens its window over the main window; it is closed again here.
TEST_F(EditTest, ViewEntriesOpenTheirWindows) {
  const std::pair<Qt::Key, QString> rows[] = {
      {Qt::Key_H, "History"},
      {Qt::Key_D, "KVTFS2  ->  Data (F, Xs, Ys)"},
      {Qt::Key_M, "KVTFS -> Matrix calculations"},
      {Qt::Key_L, "KVTFS2  ->  LSE  (AX=B)"},
      {Qt::Key_K, "Help"},
  };
  for (const auto& [key, title] : rows) {
    SCOPED_TRACE(title.toStdString());
    QApplication::setActiveWindow(&window_);  // as a window manager does when a dialog closes
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    QString seen;
    QTimer::singleShot(0, [&seen] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      seen = modal->windowTitle();
      modal->close();
    });
    QTest::keyClick(&window_, key, Qt::ControlModifier);
    EXPECT_EQ(seen, title);
  }
}

TEST_F(EditTest, TheHistoryWindowShowsTheLinesAndGivesAValueBack) {
  click("1 / 3 =");
  click("2 + 3 * 4 =");
  HistoryWindow history(model_, &window_);
  history.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&history));
  QListWidget* list = history.list();
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), QString::fromUtf8("1 \u00f7 3 = 0.33333333333333"));
  EXPECT_EQ(list->item(1)->text(), QString::fromUtf8("2 + 3 \u00d7 4 = 14"));
  EXPECT_EQ(list->currentRow(), 1);  // the newest

  // Ctrl+C copies every chosen line; one line goes without a line end.
  list->selectAll();
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QString::fromUtf8("1 \u00f7 3 = 0.33333333333333\n2 + 3 \u00d7 4 = 14\n"));
  list->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("2 + 3 \u00d7 4 = 14"));
  QGuiApplication::clipboard()->clear();
  history.findChild<QPushButton*>("BCopyAll")->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text().count('\n'), 2);

  // Enter takes the chosen value, with all its digits, and closes the window.
  list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(history.result(), QDialog::Accepted);
  EXPECT_FALSE(history.isVisible());
  window_.render();
  EXPECT_EQ(label("StV"), "0.33333333333333");
  EXPECT_EQ(model_.regX(), 1.0L / 3);
  click("* 3 =");
  EXPECT_EQ(label("StV"), "1.");
}

TEST_F(EditTest, AnEmptyHistorySaysSo) {
  HistoryWindow history(model_, &window_);
  EXPECT_EQ(history.list()->count(), 0);
  EXPECT_FALSE(history.findChild<QLabel*>("Empty")->isHidden());
  EXPECT_FALSE(history.findChild<QPushButton*>("BUse")->isEnabled());
}

TEST_F(EditTest, ACompileErrorIsNamedInTheStatusLineAndMarkedOnTheFormulaLine) {
  QTest::keyClick(&window_, Qt::Key_F1);
  typed("2*foo(x)");
  QTest::keyClick(&window_, Qt::Key_Return);
  EXPECT_EQ(label("StV"), "TRANSLATION ERROR");
  EXPECT_EQ(window_.status_line()->text(), "UNKNOWN FUNCTION: foo");
  QLabel* lf = window_.findChild<QLabel*>("LF");
  EXPECT_EQ(lf->textFormat(), Qt::RichText);
  EXPECT_TRUE(lf->text().contains("2*<span")) << lf->text().toStdString();
  EXPECT_TRUE(lf->text().contains(">foo</span>(x)")) << lf->text().toStdString();

  // Corrected: the mark and the message go.
  QTest::keyClick(&window_, Qt::Key_Escape);
  for (int i = 0; i < 6; ++i) QTest::keyClick(&window_, Qt::Key_Backspace);
  typed("sin(x)");
  EXPECT_EQ(window_.status_line()->text(), "");
  EXPECT_EQ(lf->textFormat(), Qt::PlainText);
  EXPECT_EQ(lf->text(), "2*sin(x)");
  QTest::keyClick(&window_, Qt::Key_Return);
  EXPECT_EQ(label("StV"), " 0.");
}

// A formula with "<" is shown as text, marked or not.
TEST_F(EditTest, TheMarkedFormulaLineShowsItsTextAsWritten) {
  QTest::keyClick(&window_, Qt::Key_F1);
  QGuiApplication::clipboard()->setText("if(x<1,  &qq, 2)");
  QTest::keyClick(&window_, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(&window_, Qt::Key_Return);
  QLabel* lf = window_.findChild<QLabel*>("LF");
  ASSERT_EQ(lf->textFormat(), Qt::RichText) << window_.status_line()->text().toStdString();
  QTextDocument shown;
  shown.setHtml(lf->text());
  EXPECT_EQ(shown.toPlainText(), "if(x<1,  &qq, 2)");
}

}  // namespace
}  // namespace kvtf
