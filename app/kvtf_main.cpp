// Starts the desktop calculator: the Qt host, the TForm1 model and its main window.
// With --screenshot FILE [--window NAME] [KEY...] it presses the named keys (as kvtf-cli
// keys names them), renders the main window or the named window into a PNG and exits
// instead of running.
#include <QApplication>
#include <QCommandLineParser>
#include <QPixmap>

#include "calc/key_id.h"
#include "calc/tform1.h"
#include "ui/main_window.h"
#include "ui/qt_host.h"
#include "ui/windows.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kvtf"));
  QApplication::setApplicationDisplayName(QStringLiteral("KVT-F"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("KVT-F scientific and programmable calculator"));
  parser.addHelpOption();
  const QCommandLineOption screenshot(
      QStringLiteral("screenshot"), QStringLiteral("Render the main window into FILE (PNG) and exit."),
      QStringLiteral("FILE"));
  parser.addOption(screenshot);
  const QCommandLineOption window_option(
      QStringLiteral("window"),
      QStringLiteral("With --screenshot: render the window NAME (%1) after the keys.")
          .arg(QString::fromLatin1(kvtf::window_names())),
      QStringLiteral("NAME"));
  parser.addOption(window_option);
  parser.addPositionalArgument(QStringLiteral("keys"),
                               QStringLiteral("Keys to press before the screenshot."),
                               QStringLiteral("[KEY...]"));
  parser.process(app);

  kvtf::QtHost host;
  kvtf::TForm1 model(host);
  kvtf::MainWindow window(model);
  host.set_dialog_parent(&window);
  QObject::connect(&host, &kvtf::QtHost::ui_work_done, &window, &kvtf::MainWindow::render);
  const auto open = [&](std::string_view name) {
    kvtf::open_window(name, model, host, &window);
    window.render();
  };
  host.set_window_opener(open);
  QObject::connect(&window, &kvtf::MainWindow::window_requested, &window,
                   [&](const QString& name) { open(name.toStdString()); });

  if (parser.isSet(screenshot)) {
    window.fire_t1();  // the clock shows the time instead of its start-up zeros
    window.show();
    for (const QString& name : parser.positionalArguments()) {
      const auto key = kvtf::key_by_name(name.toStdString());
      if (!key) {
        qCritical("kvtf: unknown key %s", qPrintable(name));
        return 1;
      }
      window.press(*key);
      // A key that started a task waits for it, so the picture shows its result.
      while (model.workerBusy()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    QApplication::processEvents();
    QWidget* shown = &window;
    std::unique_ptr<QDialog> other;
    if (parser.isSet(window_option)) {
      other = kvtf::make_window(parser.value(window_option).toStdString(), model, host, &window);
      if (!other) {
        qCritical("kvtf: unknown window %s (known: %s)", qPrintable(parser.value(window_option)),
                  kvtf::window_names());
        return 1;
      }
      other->show();
      QApplication::processEvents();
      shown = other.get();
    }
    const QString file = parser.value(screenshot);
    if (!shown->grab().save(file, "PNG")) {
      qCritical("kvtf: cannot write %s", qPrintable(file));
      return 1;
    }
    return 0;
  }

  window.show();
  return app.exec();
}
