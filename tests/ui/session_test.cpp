// The session on disk: saved and read back through the file; a damaged file moved aside
// with one message, once; a save killed at any moment leaving one whole session; the keeper
// saving after a change and not when saving is off; and kvtf itself restoring and saving,
// or with --no-session writing nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "calc/tform1.h"
#include "session_writer_states.h"
#include "ui/key_button.h"
#include "ui/main_window.h"
#include "ui/session_file.h"
#include "ui/session_keeper.h"
#include "tests/ui/test_host.h"

namespace kvtf {
namespace {

QByteArray read_all(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write_all(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// The files of a folder, by name.
QStringList files_in(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

TEST(SessionFile, SavesAndReadsBackThroughTheDisk) {
  QTemporaryDir dir;
  const SessionFile file(dir.filePath("deeper/kvtf/session.json"));  // folders made on the way
  EXPECT_FALSE(file.load().state);
  EXPECT_TRUE(file.load().problem.isEmpty());
  const SessionState s = writer_state(0);
  ASSERT_TRUE(file.save(s));
  const SessionFile::Loaded loaded = file.load();
  ASSERT_TRUE(loaded.state) << loaded.problem.toStdString();
  EXPECT_EQ(*loaded.state, s);
}

struct Damage {
  const char* what;
  QByteArray bytes;
};

TEST(SessionFile, ADamagedFileIsKeptAsideAndNamedOnce) {
  const QByteArray good = QByteArray::fromStdString(write_session(writer_state(1)));
  QByteArray broken = good;
  broken.replace("\"formula\":", "\"formula\"");  // a colon lost by hand
  const Damage rows[] = {
      {"truncated", good.left(good.size() / 3)},
      {"empty", QByteArray()},
      {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"hand-broken", broken},
  };
  for (const Damage& row : rows) {
    SCOPED_TRACE(row.what);
    QTemporaryDir dir;
    const QString path = dir.filePath("session.json");
    write_all(path, row.bytes);
    const SessionFile file(path);
    const SessionFile::Loaded loaded = file.load();
    EXPECT_FALSE(loaded.state);
    EXPECT_FALSE(loaded.problem.isEmpty());
    ASSERT_FALSE(loaded.kept_as.isEmpty());
    EXPECT_EQ(read_all(loaded.kept_as), row.bytes);  // every byte kept
    EXPECT_FALSE(QFile::exists(path));
    // The next save and the next start leave the kept file alone and say nothing more.
    ASSERT_TRUE(file.save(writer_state(0)));
    EXPECT_TRUE(file.load().problem.isEmpty());
    EXPECT_EQ(read_all(loaded.kept_as), row.bytes);
    EXPECT_EQ(files_in(dir.path()).size(), 2);
  }
}

// A second damaged file in the same second does not take the first one's name.
TEST(SessionFile, TwoDamagedFilesAreBothKept) {
  QTemporaryDir dir;
  const QString path = dir.filePath("session.json");
  write_all(path, "first");
  const QString first = SessionFile(path).load().kept_as;
  write_all(path, "second");
  const QString second = SessionFile(path).load().kept_as;
  EXPECT_NE(first, second);
  EXPECT_EQ(read_all(first), "first");
  EXPECT_EQ(read_all(second), "second");
}

// Killed in the middle of saving, at random moments: the file always holds one of the two
// sessions whole.
TEST(SessionFile, ASaveKilledAtAnyMomentLeavesTheOldFileOrTheNew) {
  QTemporaryDir dir;
  const QString path = dir.filePath("session.json");
  const std::string texts[] = {write_session(writer_state(0)), write_session(writer_state(1))};
  QRandomGenerator random(18);
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    QProcess writer;
    writer.start(QStringLiteral(KVTF_SESSION_WRITER), {path});
    ASSERT_TRUE(writer.waitForStarted(10000));
    ASSERT_TRUE(writer.waitForReadyRead(30000));
    QThread::usleep(random.bounded(20000));
    writer.kill();  // SIGKILL: no handler, no cleanup
    ASSERT_TRUE(writer.waitForFinished(10000));
    const std::string on_disk = read_all(path).toStdString();
    EXPECT_TRUE(on_disk == texts[0] || on_disk == texts[1]) << on_disk.size() << " bytes of neither";
    EXPECT_TRUE(SessionFile(path).load().state);
  }
}

// ---------------------------------------------------------------- the keeper

TEST(SessionKeeper, SavesAFewSecondsAfterAChangeAndNotWhenOff) {
  QTemporaryDir dir;
  const QString path = dir.filePath("session.json");
  TestHost host;
  TForm1 model(host);
  MainWindow window(model);
  SessionKeeper keeper(model, window, SessionFile(path));
  EXPECT_TRUE(keeper.restore().isEmpty());  // no file: nothing to say
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  for (const char* k : {"SB7", "SBA"}) QTest::mouseClick(window.findChild<KeyButton*>(k), Qt::LeftButton);
  EXPECT_FALSE(QFile::exists(path));  // not at once
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path); }, SessionKeeper::kDelayMs + 5000));
  const auto saved = SessionFile(path).load().state;
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->memories[0], 7);

  keeper.set_saving(false);
  QTest::mouseClick(window.findChild<KeyButton*>("SBB"), Qt::LeftButton);
  EXPECT_TRUE(keeper.save_now());
  EXPECT_EQ(SessionFile(path).load().state->memories[1], 0);  // B was not written
}

TEST(SessionKeeper, ADamagedFileStartsCleanWithOneMessage) {
  QTemporaryDir dir;
  const QString path = dir.filePath("session.json");
  write_all(path, "{\"format\": \"kvtf-session\", \"version\": 1, \"Xs\": [1, 2,");
  TestHost host;
  TForm1 model(host);
  MainWindow window(model);
  SessionKeeper keeper(model, window, SessionFile(path));
  const QString message = keeper.restore();
  EXPECT_TRUE(message.contains("could not be read")) << message.toStdString();
  EXPECT_TRUE(message.contains("session.json.damaged-")) << message.toStdString();
  window.show_notice(message);
  EXPECT_EQ(window.status_line()->text(), message);
  EXPECT_EQ(model.xsList().count(), 0);
  ASSERT_TRUE(keeper.save_now());  // a clean session beside the kept file
  EXPECT_EQ(files_in(dir.path()).size(), 2);
  SessionKeeper again(model, window, SessionFile(path));
  EXPECT_TRUE(again.restore().isEmpty());
}

// ---------------------------------------------------------------- kvtf itself

struct KvtfRun {
  int code;
  QString errors;
};

// kvtf --screenshot with its data and config folders in `home`.
KvtfRun run_kvtf(const QString& home, const QStringList& args) {
  QTemporaryDir pictures;
  QProcess kvtf;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_DATA_HOME", home + "/data");
  env.insert("XDG_CONFIG_HOME", home + "/config");
  kvtf.setProcessEnvironment(env);
  kvtf.start(QStringLiteral(KVTF_EXECUTABLE),
             QStringList{QStringLiteral("--screenshot"), pictures.filePath("shot.png")} + args);
  kvtf.waitForFinished(60000);
  return {kvtf.exitCode(), QString::fromUtf8(kvtf.readAllStandardError())};
}

TEST(KvtfSession, ARunRestoresTheLastOneAndSavesItself) {
  QTemporaryDir home;
  const QString session = home.filePath("data/kvtf/session.json");
  KvtfRun first = run_kvtf(home.path(), {"1", "/", "3", "=", "A"});
  ASSERT_EQ(first.code, 0) << first.errors.toStdString();
  KvtfRun second = run_kvtf(home.path(), {"2", "+", "A", "="});  // A recalled after the operator
  ASSERT_EQ(second.code, 0) << second.errors.toStdString();
  const auto state = SessionFile(session).load().state;
  ASSERT_TRUE(state);
  EXPECT_EQ(state->memories[0], 1.0L / 3);
  ASSERT_EQ(state->history.size(), 2u);
  EXPECT_EQ(state->history[1].text, "2 + A =");
  EXPECT_EQ(state->history[1].value, 2 + 1.0L / 3);
}

TEST(KvtfSession, NoSessionWritesNothing) {
  QTemporaryDir home;
  write_all(home.filePath("x"), "");  // the folder exists; nothing else may appear in it
  KvtfRun run = run_kvtf(home.path(), {"--no-session", "1", "/", "3", "=", "A"});
  ASSERT_EQ(run.code, 0) << run.errors.toStdString();
  EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"x"});
}

TEST(KvtfSession, ADamagedFileIsNamedOnceAndTheCalculatorStarts) {
  QTemporaryDir home;
  QDir().mkpath(home.filePath("data/kvtf"));
  const QString session = home.filePath("data/kvtf/session.json");
  write_all(session, QByteArray("\0\1\2garbage", 10));
  KvtfRun first = run_kvtf(home.path(), {"5", "A"});
  ASSERT_EQ(first.code, 0) << first.errors.toStdString();
  EXPECT_EQ(first.errors.count("could not be read"), 1) << first.errors.toStdString();
  const QStringList kept = QDir(home.filePath("data/kvtf")).entryList({"session.json.damaged-*"});
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(read_all(home.filePath("data/kvtf/" + kept[0])), QByteArray("\0\1\2garbage", 10));
  ASSERT_TRUE(SessionFile(session).load().state);
  KvtfRun second = run_kvtf(home.path(), {});
  EXPECT_EQ(second.code, 0);
  EXPECT_FALSE(second.errors.contains("could not be read")) << second.errors.toStdString();
}

TEST(KvtfSession, TheSettingTurnsSavingOff) {
  QTemporaryDir home;
  QDir().mkpath(home.filePath("config/kvtf"));
  write_all(home.filePath("config/kvtf/kvtf.conf"), "[session]\nremember=false\n");
  KvtfRun run = run_kvtf(home.path(), {"5", "A"});
  ASSERT_EQ(run.code, 0) << run.errors.toStdString();
  EXPECT_FALSE(QFile::exists(home.filePath("data/kvtf/session.json")));
}

}  // namespace
}  // namespace kvtf
