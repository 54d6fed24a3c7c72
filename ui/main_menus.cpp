/*
 * Builds the Edit, View and Help menus on the main window's bar and connects each action to the
 * model or the window. Each lambda uses the window as its context object, so the connections end
 * when the window is destroyed; the model must outlive the window. Actions that change the model
 * directly (copy, paste and the matrix windows) call render afterwards so the panel shows the
 * result. The returned struct only points to menus that the menu bar owns.
 */
#include "ui/main_menus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "calc/calculator_windows.h"
#include "calc/key_id.h"
#include "calc/tform1.h"
#include "ui/main_window.h"

namespace kvtf {
namespace {

// Every entry gets a shortcut and an object name, so it can be found by name. The name is read as
// Latin-1, which suits plain ASCII literals.
QAction* add(QMenu* menu, const QString& text, const QKeySequence& shortcut, const char* object_name) {
  QAction* action = menu->addAction(text);
  action->setShortcut(shortcut);
  action->setObjectName(QString::fromLatin1(object_name));
  return action;
}

}  // namespace

MainMenus add_main_menus(MainWindow& window, TForm1& model) {
  MainMenus menus;
  QMenuBar* bar = window.menuBar();
  // Raw pointers are copied into the lambdas below; the connections never copy the window or the
  // model.
  MainWindow* w = &window;
  TForm1* m = &model;

  menus.edit = bar->addMenu(QStringLiteral("&Edit"));
  // Copy may change the model's state, so the panel is rendered afterwards.
  QObject::connect(add(menus.edit, QStringLiteral("&Copy"), QKeySequence::Copy, "ActionCopy"), &QAction::triggered, w,
                   [w, m] {
                     m->copy();
                     w->render();
                   });
  QObject::connect(add(menus.edit, QStringLiteral("&Paste"), QKeySequence::Paste, "ActionPaste"), &QAction::triggered,
                   w, [w, m] {
                     m->paste();
                     w->render();
                   });

  menus.view = bar->addMenu(QStringLiteral("&View"));
  // open_window renders after the dialog closes, so this lambda and the help entries need no
  // render of their own.
  QObject::connect(add(menus.view, QStringLiteral("&History"), QKeySequence(QStringLiteral("Ctrl+H")), "ActionHistory"),
                   &QAction::triggered, w, [w] { w->open_window(window_name::kHistory); });
  QObject::connect(add(menus.view, QStringLiteral("&Plot"), QKeySequence(QStringLiteral("Ctrl+P")), "ActionPlot"),
                   &QAction::triggered, w, [w] { w->open_plot(); });
  // The data window opens as the Data key opens it; the matrix windows as their key does,
  // but not while a task reads the lists the linear-system window may write.
  QObject::connect(add(menus.view, QStringLiteral("&Data"), QKeySequence(QStringLiteral("Ctrl+D")), "ActionData"),
                   &QAction::triggered, w, [w] { w->press(KeyId::Data); });
  // When the model reports its worker busy, the action only beeps and nothing opens. Otherwise the
  // model opens the window by name, and render runs once it returns.
  auto matrix_window = [w, m](std::string_view name) {
    if (m->workerBusy()) {
      QApplication::beep();
      return;
    }
    m->openWindow(name);
    w->render();
  };
  QObject::connect(add(menus.view, QStringLiteral("&Matrix calculator"), QKeySequence(QStringLiteral("Ctrl+M")),
                       "ActionMatrix"),
                   &QAction::triggered, w, [matrix_window] { matrix_window(window_name::kMatrix); });
  QObject::connect(add(menus.view, QStringLiteral("&Linear system"), QKeySequence(QStringLiteral("Ctrl+L")),
                       "ActionLinearSystem"),
                   &QAction::triggered, w, [matrix_window] { matrix_window(window_name::kLinearSystem); });

  menus.help = bar->addMenu(QStringLiteral("&Help"));
  // F1 is the function-mode key: the help windows take Ctrl with it.
  QObject::connect(add(menus.help, QStringLiteral("&Keys, functions and data"), QKeySequence(QStringLiteral("Ctrl+F1")),
                       "ActionDataHelp"),
                   &QAction::triggered, w, [w] { w->open_window(window_name::kDataHelp); });
  QObject::connect(add(menus.help, QStringLiteral("&Defining functions"), QKeySequence(QStringLiteral("Ctrl+F2")),
                       "ActionFunctionHelp"),
                   &QAction::triggered, w, [w] { w->open_window(window_name::kFunctionHelp); });
  QObject::connect(add(menus.help, QStringLiteral("Keyboard &map"), QKeySequence(QStringLiteral("Ctrl+K")),
                       "ActionKeyboardHelp"),
                   &QAction::triggered, w, [w] { w->open_window(window_name::kKeyboardHelp); });
  menus.help->addSeparator();
  QObject::connect(
      add(menus.help, QStringLiteral("&About KVT-F"), QKeySequence(QStringLiteral("Ctrl+F12")), "ActionAbout"),
      &QAction::triggered, w, [w] {
        // The text is rich text (it uses <b>), so the version is HTML-escaped; a '<' or '&' in it
        // is shown as written instead of being read as markup.
        QMessageBox::about(w, QStringLiteral("About KVT-F"),
                           QStringLiteral("<b>KVT-F</b> %1<br>Scientific and programmable calculator.")
                               .arg(QApplication::applicationVersion().toHtmlEscaped()));
      });
  return menus;
}

}  // namespace kvtf
