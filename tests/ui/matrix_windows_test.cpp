// The matrix windows as a user meets them: opened from the keypad of the real main window,
// a matrix typed into the dialog, its buttons clicked, results read from its widgets; the
// linear-system window's roots reach Xs on closing. Also `kvtf --screenshot --window`.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "calc/linear_system_window.h"
#include "calc/tform1.h"
#include "numeric/math_lib.h"
#include "ui/key_button.h"
#include "ui/linear_system_dialog.h"
#include "ui/main_window.h"
#include "tests/ui/test_host.h"

// Lets gtest print QString values in failure messages as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kvtf {
namespace {

// Runs a real MainWindow over a TForm1 model. Its TestHost collects message boxes, opened window
// names and clipboard text for the tests to check.
class MatrixWindowsTest : public ::testing::Test {
 protected:
  MatrixWindowsTest() : model_(host_), window_(model_) {
    host_.window = &window_;
    window_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }
  // Choosing a method in the dialog changes TMathLib's process-wide LinearMethod. The value saved
  // at construction is put back here so later tests start from it.
  ~MatrixWindowsTest() override { TMathLib::SetParameter(MathParam::LinearMethod, saved_method_); }

  // Key buttons are found by the object name "SB" plus the key name. ASSERT_TRUE returns only from
  // click_key, so the calling test goes on after a missing button.
  void click_key(const char* name) {
    auto* b = window_.findChild<KeyButton*>(QStringLiteral("SB") + QString::fromLatin1(name));
    ASSERT_TRUE(b) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }

  // Clicks the key; `act` runs in the modal dialog it opens, which must be closed by then.
  void in_window(const char* key, const std::function<void(QDialog&)>& act) {
    // Clicking the key opens a modal dialog whose event loop blocks click_key until it closes. The
    // zero-delay timer fires inside that loop, so act runs while the dialog is the active modal
    // widget. ran then shows whether the timer found a dialog at all.
    bool ran = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      ran = true;
      act(*dialog);
      // Rejecting a dialog that act left open lets the blocked click return, so the test cannot
      // hang.
      if (dialog->isVisible()) {
        ADD_FAILURE() << "the window is still open";
        dialog->reject();
      }
    });
    click_key(key);
    EXPECT_TRUE(ran);
  }

  template <class W>
  static W* child(QDialog& d, const char* name) {
    // Returns null with a recorded failure when no child has that name. click then skips the
    // click.
    auto* w = d.findChild<W*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
  }
  static void click(QDialog& d, const char* name) {
    if (auto* b = child<QAbstractButton>(d, name)) QTest::mouseClick(b, Qt::LeftButton);
  }
  // Types the lines into the box as keys, Return between them.
  static void type_lines(QPlainTextEdit* box, const std::vector<const char*>& lines) {
    // Focus comes first so keyClicks reach the box. Return goes only between lines, so {"1 2 3",
    // "4 5"} becomes "1 2 3\n4 5" with no trailing newline.
    box->setFocus();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i) QTest::keyClick(box, Qt::Key_Return);
      QTest::keyClicks(box, QString::fromLatin1(lines[i]));
    }
  }
  QString panel(const char* name) {
    auto* l = window_.findChild<QLabel*>(QString::fromLatin1(name));
    // A missing label reads as an empty string.
    return l ? l->text() : QString();
  }

  TestHost host_;
  TForm1 model_;
  MainWindow window_;
  // Declared after window_, this initialiser runs before any test body, capturing the parameter
  // before a dialog can change it.
  long double saved_method_ = TMathLib::Parameter(MathParam::LinearMethod);
};

TEST_F(MatrixWindowsTest, LinearSystemSolvesAndItsRootsGoToXs) {
  in_window("lse", [](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("KVTFS2  ->  LSE  (AX=B)"));
    EXPECT_TRUE(child<QRadioButton>(d, "RBG")->isChecked());
    // x+y+z=6, 2y+5z=-4, 2x+5y-z=27 has roots 5, 3, -2. L1's -21 is the coefficient matrix's
    // determinant: 1*(-2-25) - 1*(0-10) + 1*(0-4).
    type_lines(child<QPlainTextEdit>(d, "MA"), {"1 1 1 = 6", "0 2 5 = -4", "2 5 -1 = 27"});
    click(d, "RBJ");
    click(d, "BS");
    EXPECT_EQ(child<QPlainTextEdit>(d, "MR")->toPlainText(), QStringLiteral("5\n3\n-2"));
    EXPECT_EQ(child<QLabel>(d, "L1")->text(), QStringLiteral("-21"));
    click(d, "CBX");
    click(d, "BC");
  });
  EXPECT_EQ(TMathLib::Parameter(MathParam::LinearMethod), MathParam::GaussJordan);
  EXPECT_EQ(model_.xsList().count(), 3);
  EXPECT_EQ(panel("StS"), QStringLiteral("Xs:3"));
  EXPECT_TRUE(host_.messages.empty());

  // A later opening with Roots->Ys copies the same roots; its boxes start empty.
  in_window("lse", [](QDialog& d) {
    EXPECT_EQ(child<QPlainTextEdit>(d, "MR")->toPlainText(), QString());
    EXPECT_FALSE(child<QCheckBox>(d, "CBX")->isChecked());
    click(d, "CBY");
    d.reject();  // closed by the title bar's button
  });
  // Closing by reject still copies the roots from the first solve, though the result box was
  // cleared.
  EXPECT_EQ(model_.ysList().count(), 3);
  EXPECT_EQ(panel("StSy"), QStringLiteral("Ys:3"));
}

TEST_F(MatrixWindowsTest, LinearSystemReportsBadInputAndPastesAtTheCaret) {
  host_.clipboard = "4 5 = 6\n";
  in_window("lse", [this](QDialog& d) {
    auto* ma = child<QPlainTextEdit>(d, "MA");
    // Rows without "=" make the matrix unreadable, so BS reports and leaves MR empty.
    type_lines(ma, {"1 2 3", "4 5"});
    click(d, "BS");
    EXPECT_EQ(host_.messages, std::vector<std::string>{"Error at input of matrix"});
    EXPECT_EQ(child<QPlainTextEdit>(d, "MR")->toPlainText(), QString());
    EXPECT_EQ(ma->toPlainText(), QStringLiteral("1 2 3\n4 5"));  // the text stays
    ma->setPlainText(QStringLiteral("1 2 = 3\n"));
    // Puts the caret after the trailing newline so Button1 pastes the clipboard's row there.
    ma->moveCursor(QTextCursor::End);
    click(d, "Button1");
    EXPECT_EQ(ma->toPlainText(), QStringLiteral("1 2 = 3\n4 5 = 6\n"));
    click(d, "BS");
    // x+2y=3, 4x+5y=6: determinant 5-8 = -3, x = (15-12)/-3 = -1, y = (6-12)/-3 = 2.
    EXPECT_EQ(child<QPlainTextEdit>(d, "MR")->toPlainText(), QStringLiteral("-1\n2"));
    EXPECT_EQ(child<QLabel>(d, "L1")->text(), QStringLiteral("-3"));
    click(d, "BC");
  });
  EXPECT_TRUE(model_.xsList().empty());  // no box checked
}

TEST_F(MatrixWindowsTest, HelpOpensOverTheWindow) {
  QString help;
  in_window("lse", [&](QDialog& d) {
    // BH opens a second modal over the dialog. This timer fires in the help window's loop, records
    // its object name and rejects it so click(d, "BH") returns.
    QTimer::singleShot(0, [&] {
      auto* h = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(h);
      help = h->objectName();
      h->reject();
    });
    click(d, "BH");
    click(d, "BC");
  });
  EXPECT_EQ(help, QStringLiteral("HelpLSE"));
  // The host records window names in opening order.
  EXPECT_EQ(host_.windows, (std::vector<std::string>{"lse", "lse-help"}));
}

TEST_F(MatrixWindowsTest, MatrixCalculatorMultipliesAndReportsWithoutChanging) {
  // With F shown, the same key opens the matrix calculator instead.
  click_key("shift");
  in_window("lse", [this](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("KVTFS -> Matrix calculations"));
    type_lines(child<QPlainTextEdit>(d, "MA"), {"1 2", "3 4"});
    type_lines(child<QPlainTextEdit>(d, "MB"), {"5;6", "7;8"});
    click(d, "MM");
    // MB's ';' separators read like spaces. Row one is 1*5+2*7=19 and 1*6+2*8=22; each entry is
    // followed by " ; ".
    EXPECT_EQ(child<QPlainTextEdit>(d, "MC")->toPlainText(), QStringLiteral("19 ; 22 ; \n43 ; 50 ; "));
    click(d, "Button5");
    // 1*4 - 2*3 = -2, the determinant of A.
    EXPECT_EQ(child<QLabel>(d, "LD")->text(), QStringLiteral("-2"));
    click(d, "RB_B");
    click(d, "Button3");
    // With B chosen, 5+8 = 13, its trace.
    EXPECT_EQ(child<QLabel>(d, "LT")->text(), QStringLiteral("13"));
    QTest::keyClicks(child<QLineEdit>(d, "E_C"), QStringLiteral("2.5"));
    click(d, "Button8");
    EXPECT_EQ(host_.messages, std::vector<std::string>{"Only integer degree"});
    EXPECT_EQ(child<QPlainTextEdit>(d, "MB")->toPlainText(), QStringLiteral("5;6\n7;8"));
    click(d, "Button1");
    EXPECT_EQ(host_.clipboard, "19 ; 22 ; \n43 ; 50 ; ");
    click(d, "xchAB");
    // Exchanging twice leaves A as typed.
    click(d, "xchAB");
    EXPECT_EQ(child<QPlainTextEdit>(d, "MA")->toPlainText(), QStringLiteral("1 2\n3 4"));
    click(d, "BC");
  });
  EXPECT_EQ(panel("StFH"), QStringLiteral(" "));  // the shift returns after the window
}

QImage screenshot(const QStringList& args, int* exit_code, QString* errors) {
  QTemporaryDir dir;
  const QString file = dir.filePath("kvtf.png");
  QProcess kvtf;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  kvtf.setProcessEnvironment(env);
  kvtf.start(QStringLiteral(KVTF_EXECUTABLE),
             QStringList{QStringLiteral("--no-session"), QStringLiteral("--screenshot"), file} + args);
  kvtf.waitForFinished(60000);
  *exit_code = kvtf.exitCode();
  *errors = QString::fromUtf8(kvtf.readAllStandardError());
  return QImage(file, "PNG");
}

// The picture is the linear-system dialog: its size is the dialog's own.
TEST(WindowScreenshot, RendersTheNamedWindow) {
  const long double saved_method = TMathLib::Parameter(MathParam::LinearMethod);
  int code = -1;
  QString errors;
  // The keys may open the window too: it closes at once, and the named one is rendered.
  const QImage image = screenshot({QStringLiteral("--window"), QStringLiteral("lse"), QStringLiteral("lse")}, &code, &errors);
  EXPECT_EQ(code, 0) << errors.toStdString();
  ASSERT_FALSE(image.isNull());
  // Builds the same dialog in-process over a fresh TFLSE. processEvents lets it lay out after
  // show, so its grabbed size can be compared with the image.
  std::vector<long double> kept;
  TestHost host;
  TFLSE model(host, kept);
  LinearSystemDialog dialog(model);
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(image.size(), dialog.grab().size());
  TMathLib::SetParameter(MathParam::LinearMethod, saved_method);
}

TEST(WindowScreenshot, UnknownWindowIsAnError) {
  int code = -1;
  QString errors;
  const QImage image = screenshot({QStringLiteral("--window"), QStringLiteral("plotter")}, &code, &errors);
  // An unknown window name exits with code 1, names the window on stderr and writes no PNG.
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(errors.contains(QStringLiteral("no window plotter"))) << errors.toStdString();
  EXPECT_TRUE(image.isNull());
}

}  // namespace
}  // namespace kvtf
