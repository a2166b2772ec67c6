#pragma once
// A new project database in a temporary folder, for the data-access object
// tests: rows are seeded with plain statements (most satellite tables have
// no insert bundle) and stored rows can be read back with the sqlite3 shell.
#include "database/project/project_database.h"
#include "support/sqlite_shell.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zelk::testing {

class DaoTest : public ::testing::Test {
 protected:
  void SetUp() override { m_database = openProjectDatabase(file()); }

  QString file() const { return m_folder.path() + QStringLiteral("/project.db"); }
  ProjectDatabase& database() { return *m_database; }
  // Plain statements notify no watcher; fine for seeding.
  void seed(const QString& sql) { m_database->execute(sql); }
  QString shell(const QString& sql) const { return sqliteShell(file(), sql); }

  QTemporaryDir m_folder;
  std::unique_ptr<ProjectDatabase> m_database;
};

// The ids (or any text) of a list of rows, in list order.
template <class Row, class Get>
QStringList mapped(const std::vector<Row>& rows, Get get) {
  QStringList out;
  for (const Row& row : rows) out << get(row);
  return out;
}

template <class Row>
QStringList idsOf(const std::vector<Row>& rows) {
  return mapped(rows, [](const Row& row) { return row.id(); });
}

}  // namespace zelk::testing
