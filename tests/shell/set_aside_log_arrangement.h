#pragma once
// A project whose last open found a log of a copy of it beside its
// database and set it aside: the copy (with the log's record) was worked
// on (by default in three commits) and killed, and its log and record were brought in
// beside the original, as a folder sync does.
#include "support/killed_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zelk::testing {

inline void bringInACopysLog(const QString& databaseFile, const QString& scratch,
                             const QStringList& statements = {
                                 QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('c1', 'p1', 'one')"),
                                 QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('c2', 'p1', 'two')"),
                                 QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('c3', 'p1', 'three')")}) {
  const QString copy = scratch + QStringLiteral("/copy/project.db");
  QDir().mkpath(QFileInfo(copy).absolutePath());
  QFile::remove(copy);
  QFile::copy(databaseFile, copy);
  QFile::copy(databaseFile + QStringLiteral(".log-owner"), copy + QStringLiteral(".log-owner"));
  runKilledSession(copy, statements);
  for (const QString& side : {QStringLiteral("-wal"), QStringLiteral(".log-owner")}) {
    QFile::remove(databaseFile + side);
    QFile::copy(copy + side, databaseFile + side);
  }
}

}  // namespace zelk::testing
