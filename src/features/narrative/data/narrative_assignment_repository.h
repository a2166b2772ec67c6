#pragma once
// The narrative assignments and support relationships of one project,
// stored in `character_narrative_assignments` (keyed by novel and character)
// and `character_support_relationships` (keyed by source, supported asset and
// novel within the project).
#include "database/project/project_database_handle.h"
#include "features/narrative/domain/narrative_assignment.h"
#include "features/narrative/domain/support_relationship.h"

#include <QLoggingCategory>

#include <optional>

#include <vector>

namespace zelk {

class ProjectDatabase;

// Where the tolerant reading of assignment rows reports what it skipped.
Q_DECLARE_LOGGING_CATEGORY(narrativeAssignmentsLog)

class NarrativeAssignmentRepository {
 public:
  NarrativeAssignmentRepository(ProjectDatabase& database, QString projectId)
      : m_database(database), m_projectId(std::move(projectId)) {}

  ProjectDatabase& database() const { return m_database; }

  // Inserts the assignment, or updates every column of the row with its key.
  // No roles and unspecified values are stored as NULL.
  void saveAssignment(const NarrativeAssignment& assignment);
  std::optional<NarrativeAssignment> getAssignment(const QString& characterId, const QString& novelWorkspaceId);
  // In the database's order. Unknown role pieces are skipped and unknown
  // importance or point of view tokens read as unspecified, each reported
  // on narrativeAssignmentsLog; a blank key fails the list.
  std::vector<NarrativeAssignment> listAssignments();
  void removeAssignment(const QString& characterId, const QString& novelWorkspaceId);
  // The character's assignments, then the support rows it gives or
  // receives, in every novel. No transaction of its own: the character's
  // deletion runs it inside its own.
  void deleteForCharacter(const QString& characterId);

  // Ordered by novel id, then supported id. A row with an unknown type,
  // duration or status, or a blank key, fails the whole list.
  std::vector<SupportRelationship> listSupports(const QString& sourceCharacterId);
  // Inserts the relationship, or updates the row with its key.
  void saveSupport(const SupportRelationship& relationship);
  // Deletes the old key's row and saves the new one in one transaction.
  void replaceSupport(const SupportRelationship& previous, const SupportRelationship& next);
  void removeSupport(const QString& sourceCharacterId, const QString& storyNovelWorkspaceId,
                     const QString& supportedId);

 private:
  ProjectDatabaseHandle m_database;
  QString m_projectId;
};

}  // namespace zelk
