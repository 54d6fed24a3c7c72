// The session file on disk: where it lives (QStandardPaths::AppDataLocation, so
// XDG_DATA_HOME moves it), reading it with a damaged file moved aside, and writing it
// atomically (QSaveFile), so a crash or a full disk leaves the old file or the new one.
#pragma once

#include <QString>
#include <optional>

#include "calc/session_state.h"

namespace kvtf {

class SessionFile {
 public:
  // The file `path`; its folder is made when the first save needs it.
  explicit SessionFile(QString path) : path_(std::move(path)) {}
  // session.json in the application's data folder.
  static QString default_path();

  const QString& path() const { return path_; }

  struct Loaded {
    std::optional<SessionState> state;  // nothing: start clean
    // Set when a file was there but could not be read: what is wrong, and the name the
    // file was kept under beside the new one.
    QString problem;
    QString kept_as;
  };
  // No file: nothing, no problem. A file that cannot be read is renamed
  // "session.json.damaged-YYYYMMDD-hhmmss" (or copied, when it cannot be renamed), so the
  // next save does not overwrite it.
  Loaded load() const;

  // Writes the text whole or not at all; false with `error` set when it could not.
  bool save(const SessionState& state, QString* error = nullptr) const;
  bool save_text(const QByteArray& text, QString* error = nullptr) const;

  // Larger files are not ours: they are refused without being read.
  static constexpr qint64 kMaxBytes = 64 << 20;

 private:
  QString keep_aside() const;

  QString path_;
};

}  // namespace kvtf
