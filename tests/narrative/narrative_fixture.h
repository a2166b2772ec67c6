#pragma once
// A fresh project database in a temporary folder for the narrative and
// novel-workspace tests, and a capture of the narrative log.
#include "database/project/project_database.h"
#include "features/narrative/data/narrative_assignment_repository.h"
#include "support/async/blocking_wait.h"
#include "support/thrown.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelk::testing {

class NarrativeDatabaseTest : public ::testing::Test {
 protected:
  static inline const QString kProject = QStringLiteral("p1");

  void exec(const QString& sql) { database.execute(sql); }
  void addCharacter(const QString& id, const QString& name, const QString& project = kProject) {
    database.execute(QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) VALUES (?, ?, ?)"),
                     {id, project, name});
  }
  NarrativeAssignmentRepository assignments() { return NarrativeAssignmentRepository(database, kProject); }

  QTemporaryDir dir;
  ProjectDatabase database{dir.path() + QStringLiteral("/project.db")};
};

// The lines written to the narrative assignments category while alive.
class NarrativeLogCapture {
 public:
  NarrativeLogCapture() : m_previous(qInstallMessageHandler(&NarrativeLogCapture::handle)) { s_lines.clear(); }
  ~NarrativeLogCapture() { qInstallMessageHandler(m_previous); }
  QStringList lines() const { return s_lines; }

 private:
  static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (QLatin1String(context.category) == QLatin1String(narrativeAssignmentsLog().categoryName())) {
      s_lines << message;
    }
  }
  static inline QStringList s_lines;
  QtMessageHandler m_previous;
};

}  // namespace zelk::testing
