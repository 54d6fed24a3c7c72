/*
 * Finds, reads and atomically writes the session JSON. load parses the text with read_session and,
 * on any failure, sets the file aside through keep_aside so later saves cannot overwrite it. save
 * serialises with write_session and hands the text to save_text.
 */
#include "ui/session_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace kvtf {

QString SessionFile::default_path() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
      .filePath(QStringLiteral("session.json"));
}

SessionFile::Loaded SessionFile::load() const {
  Loaded loaded;
  QFile file(path_);
  // A missing file gives an empty Loaded with no state, problem or kept_as, and the caller starts
  // clean without a message.
  if (!file.exists()) return loaded;
  QString problem;
  // The size is checked before opening. kMaxBytes >> 20 puts 64 in the message.
  if (file.size() > kMaxBytes) {
    problem = QStringLiteral("the file is larger than %1 MiB").arg(kMaxBytes >> 20);
  } else if (!file.open(QIODevice::ReadOnly)) {
    problem = file.errorString();
  } else {
    const QByteArray text = file.readAll();
    file.close();
    // On success the file stays in place. On failure read.error becomes the problem text.
    SessionRead read = read_session(std::string_view(text.constData(), size_t(text.size())));
    if (read.state) {
      loaded.state = std::move(read.state);
      return loaded;
    }
    problem = QString::fromStdString(read.error);
  }
  // A file that is too large, cannot be opened or cannot be parsed is set aside.
  loaded.problem = problem;
  loaded.kept_as = keep_aside();
  return loaded;
}

// A name beside the file that no earlier damaged file holds.
QString SessionFile::keep_aside() const {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
  QString target = path_ + QStringLiteral(".damaged-") + stamp;
  // If the stamped name is taken, STAMP-2, STAMP-3 and so on are tried until one is free.
  for (int n = 2; QFileInfo::exists(target); ++n)
    target = path_ + QStringLiteral(".damaged-") + stamp + QStringLiteral("-%1").arg(n);
  // Renaming is tried first. A copy leaves the original in place, and an empty result means
  // neither worked.
  if (QFile::rename(path_, target)) return target;
  if (QFile::copy(path_, target)) return target;
  return {};
}

bool SessionFile::save(const SessionState& state, QString* error) const {
  return save_text(QByteArray::fromStdString(write_session(state)), error);
}

bool SessionFile::save_text(const QByteArray& text, QString* error) const {
  const QFileInfo info(path_);
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(info.absolutePath())) {
    if (error) *error = QStringLiteral("cannot make the folder %1").arg(info.absolutePath());
    return false;
  }
  // QSaveFile writes a new file beside the old one and renames it over the old one only
  // when every byte has reached the disk.
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
    if (error) *error = file.errorString();
    // Cancelling discards the partial new file, so the old file stays as it was.
    file.cancelWriting();
    return false;
  }
  return true;
}

}  // namespace kvtf
