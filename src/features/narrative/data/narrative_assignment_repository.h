#pragma once
// The support relationships of one project, stored in
// `character_support_relationships` and keyed by source, supported asset and
// novel within the project.
#include "features/narrative/domain/support_relationship.h"

#include <vector>

namespace zelk {

class ProjectDatabase;

class NarrativeAssignmentRepository {
 public:
  NarrativeAssignmentRepository(ProjectDatabase& database, QString projectId)
      : m_database(database), m_projectId(std::move(projectId)) {}

  ProjectDatabase& database() const { return m_database; }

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
  ProjectDatabase& m_database;
  QString m_projectId;
};

}  // namespace zelk
