#pragma once
// A project database worked on, and a copy of it worked on further in a
// session that was killed: the copy's log, beside the project under the
// name a set-aside log gets, holds what the copy changed.
#include "database/project/project_database.h"
#include "support/killed_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace zelk::testing {

struct LoggedCopy {
  QString database;
  QString log;
};

inline LoggedCopy loggedCopy(const QString& root, const QStringList& inProject, const QStringList& inLog) {
  const QString file = root + QStringLiteral("/p/database/project.db");
  QDir().mkpath(QFileInfo(file).absolutePath());
  createProjectDatabase(file);
  runClosedSession(file, inProject);
  const QString copy = root + QStringLiteral("/copy/project.db");
  QDir().mkpath(QFileInfo(copy).absolutePath());
  QFile::remove(copy);
  EXPECT_TRUE(QFile::copy(file, copy));
  runKilledSession(copy, inLog);
  const QString log = file + QStringLiteral("-wal.unfitting-1");
  QFile::remove(log);
  EXPECT_TRUE(QFile::copy(copy + QStringLiteral("-wal"), log));
  return {file, log};
}

// A scene and its draft, as the story workspace stores them.
inline QStringList sceneWithDraft(const QString& id, const QString& title, const QString& draft) {
  const auto quoted = [](QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
  return {QStringLiteral("INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, created_at, "
                         "updated_at) VALUES (%1, 'st1', 'c1', %2, 1, 0, 0)")
              .arg(quoted(id), quoted(title)),
          QStringLiteral("INSERT INTO scene_beats (id, scene_id, beat_type, content) VALUES (%1, %2, 'draft', %3)")
              .arg(quoted(id + QStringLiteral("_draft")), quoted(id), quoted(draft))};
}

}  // namespace zelk::testing
