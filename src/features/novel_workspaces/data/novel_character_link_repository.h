#pragma once
// The novel-character links of one project, in `novel_character_links`.
// Every statement is limited to the project's rows.
#include "database/project/project_database_handle.h"
#include "features/novel_workspaces/domain/novel_character_link.h"

#include <vector>

namespace zelk {

class ProjectDatabase;

class NovelCharacterLinkRepository {
 public:
  NovelCharacterLinkRepository(ProjectDatabase& database, QString projectId)
      : m_database(database), m_projectId(std::move(projectId)) {}

  // Creation time ascending, times in UTC. A row with an unknown link mode
  // ("Unsupported persisted link mode: …") or a broken field fails the list.
  std::vector<NovelCharacterLink> listForNovel(const QString& novelWorkspaceId) const;
  // By the character workspace column, not the character id.
  std::vector<NovelCharacterLink> listForCharacter(const QString& characterWorkspaceId) const;
  // A plain insert: an existing link id fails with the constraint error.
  NovelCharacterLink create(const NovelCharacterLink& link);
  // True when a row was deleted.
  bool unlink(const QString& linkId);

  ProjectDatabase& database() const { return m_database; }

 private:
  ProjectDatabaseHandle m_database;
  QString m_projectId;
};

}  // namespace zelk
