#pragma once
// The cast of one novel: its assigned characters that still exist, most
// important first, then by name.
#include "database/project/project_database_handle.h"
#include "features/narrative/domain/narrative_assignment.h"

#include <QString>

#include <vector>

namespace zelk {

class ProjectDatabase;

struct StoryCastEntry {
  QString characterId;
  QString displayName;
  NarrativeAssignment assignment;
  QString biography;
  QString personality;
};

class StoryCastLoader {
 public:
  StoryCastLoader(ProjectDatabase& database, QString projectId)
      : m_database(database), m_projectId(std::move(projectId)) {}

  // One read of the assignments and one of the characters, whatever the
  // cast's size. Major, supporting, minor, unspecified; equal importance
  // by lower-cased name in code-unit order.
  std::vector<StoryCastEntry> load(const QString& novelWorkspaceId) const;

 private:
  ProjectDatabaseHandle m_database;
  QString m_projectId;
};

}  // namespace zelk
