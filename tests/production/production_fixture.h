#pragma once
// An open project whose rows are seeded straight into its tables, and a
// way to list the folders an asset got.
#include "workspace/inspector_fixture.h"

#include <QDirIterator>

namespace zelk::testing {

class ProductionTest : public InspectorProjectTest {
 protected:
  ProjectDatabase& database() { return session->database(); }
  void seed(const QString& sql, const std::vector<sql::SqlValue>& values = {}) { database().execute(sql, values); }
  QString shell(const QString& sql) { return query(*package, sql); }

  // Every folder and file under `folder`, relative and sorted.
  static QStringList tree(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
  }
};

}  // namespace zelk::testing
