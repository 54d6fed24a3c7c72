// Starts the desktop calculator: the Qt host, the TForm1 model and its main window, with
// the session of the last run restored and kept (not with --no-session, nor when the
// setting "Remember the session" is off).
// With --screenshot FILE [--window NAME] [KEY...] it presses the named keys (as kvtf-cli
// keys names them), renders the main window, or the named window opened after the keys,
// into a PNG and exits instead of running. Windows that keys open meanwhile close at once.
#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <memory>

#include "calc/key_arguments.h"
#include "calc/key_id.h"
#include "calc/tform1.h"
#include "ui/app_icon.h"
#include "ui/calculator_windows.h"
#include "ui/main_window.h"
#include "ui/palettes.h"
#include "ui/qt_host.h"
#include "ui/session_keeper.h"

namespace {

// The settings file (the application's config folder), apart from the session: it says
// whether there is a session to read at all.
QSettings settings() {
  return QSettings(QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                       .filePath(QStringLiteral("kvtf.conf")),
                   QSettings::IniFormat);
}

constexpr const char* kRememberKey = "session/remember";

QString window_list() {
  QStringList names;
  for (std::string_view n : kvtf::calculator_window_names())
    names << QString::fromUtf8(n.data(), qsizetype(n.size()));
  return names.join(QStringLiteral(", "));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kvtf"));
  QApplication::setApplicationDisplayName(QStringLiteral("KVT-F"));
  QApplication::setApplicationVersion(QStringLiteral(KVTF_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("org.kvtf.kvtf"));
  QApplication::setWindowIcon(kvtf::app_icon());

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("KVT-F scientific and programmable calculator"));
  parser.addHelpOption();
  const QCommandLineOption screenshot(
      QStringLiteral("screenshot"), QStringLiteral("Render the main window into FILE (PNG) and exit."),
      QStringLiteral("FILE"));
  parser.addOption(screenshot);
  const QCommandLineOption window_option(
      QStringLiteral("window"),
      QStringLiteral("With --screenshot: render the window NAME (%1), opened after the keys.").arg(window_list()),
      QStringLiteral("NAME"));
  parser.addOption(window_option);
  const QCommandLineOption no_session(QStringLiteral("no-session"),
                                      QStringLiteral("Start clean and save nothing."));
  parser.addOption(no_session);
  const QCommandLineOption palette_option(
      QStringLiteral("palette"), QStringLiteral("light or dark instead of the system's palette (system)."),
      QStringLiteral("NAME"), QStringLiteral("system"));
  parser.addOption(palette_option);
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("keys"),
                               QStringLiteral("Keys to press before the screenshot."),
                               QStringLiteral("[KEY...]"));
  parser.process(app);
  if (!kvtf::apply_palette(app, parser.value(palette_option))) {
    qCritical("kvtf: --palette takes light, dark or system, not %s", qPrintable(parser.value(palette_option)));
    return 1;
  }

  kvtf::QtHost host;
  kvtf::TForm1 model(host);
  kvtf::MainWindow window(model);
  host.set_dialog_parent(&window);
  QObject::connect(&host, &kvtf::QtHost::ui_work_done, &window, &kvtf::MainWindow::render);


  std::unique_ptr<kvtf::SessionKeeper> keeper;
  if (!parser.isSet(no_session)) {
    const bool remember = settings().value(QLatin1String(kRememberKey), true).toBool();
    QAction* remember_action = window.menus().edit->addAction(QStringLiteral("&Remember the session"));
    remember_action->setObjectName(QStringLiteral("ActionRememberSession"));
    remember_action->setCheckable(true);
    remember_action->setChecked(remember);
    window.menus().edit->insertSeparator(remember_action);
    keeper = std::make_unique<kvtf::SessionKeeper>(model, window, kvtf::SessionFile(kvtf::SessionFile::default_path()));
    keeper->set_saving(remember);
    if (remember) {
      const QString notice = keeper->restore();
      if (!notice.isEmpty()) {
        qWarning("kvtf: %s", qPrintable(notice));
        window.show_notice(notice);
      }
    }
    QObject::connect(remember_action, &QAction::toggled, keeper.get(), [&keeper](bool on) {
      settings().setValue(QLatin1String(kRememberKey), on);
      keeper->set_saving(on);
      keeper->save_now();
    });
    QObject::connect(&host, &kvtf::QtHost::ui_work_done, keeper.get(), &kvtf::SessionKeeper::schedule);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, keeper.get(), [&keeper] { keeper->save_now(); });
  }

  if (!parser.isSet(screenshot)) {
    host.set_window_opener([&window](std::string_view name) { window.open_window(name); });
    window.show();
    return app.exec();
  }

  const QString file = parser.value(screenshot);
  const std::string target = parser.value(window_option).toStdString();
  const auto names = kvtf::calculator_window_names();
  if (parser.isSet(window_option) && std::find(names.begin(), names.end(), target) == names.end()) {
    qCritical("kvtf: no window %s (windows: %s)", target.c_str(), qPrintable(window_list()));
    return 1;
  }
  // Until the keys are pressed, a window opens and closes at once; then the target window
  // is rendered instead of shown.
  bool rendering = false;
  bool saved = false;
  host.set_window_opener([&](std::string_view name) {
    if (!rendering || name != target) return;
    const std::unique_ptr<QDialog> dialog = kvtf::make_calculator_window(model, name, &window);
    if (!dialog) return;
    dialog->show();
    QApplication::processEvents();
    saved = dialog->grab().save(file, "PNG");
  });

  window.fire_t1();  // the clock shows the time instead of its start-up zeros
  window.show();
  for (const QString& name : parser.positionalArguments()) {
    if (!kvtf::apply_key_argument(model, name.toStdString())) {
      qCritical("kvtf: unknown key %s", qPrintable(name));
      return 1;
    }
    window.render();
    // A key that started a task waits for it, so the picture shows its result.
    while (model.workerBusy()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  }
  QApplication::processEvents();
  if (parser.isSet(window_option)) {
    rendering = true;
    // The calculator's own windows open as their keys open them; the others directly.
    if (!model.openWindow(target)) host.open_window(target);
  } else {
    saved = window.grab().save(file, "PNG");
  }
  if (!saved) {
    qCritical("kvtf: cannot write %s", qPrintable(file));
    return 1;
  }
  if (keeper && !keeper->save_now()) return 1;
  return 0;
}
