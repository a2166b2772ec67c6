#pragma once
// One project's characters in its database, behind the character DAOs and
// the narrative assignments. No state of its own beyond its references; each
// call goes to the database on the calling (UI) thread.
#include "database/project/project_database_handle.h"
#include "core/async/stop_flag.h"
#include "features/character/domain/character_model.h"

#include <QStringList>
#include <qcoro/qcorotask.h>
#include <functional>
#include <vector>

namespace zelk {

class Clock;
class ProjectDatabase;

class CharacterRepository {
 public:
  // `packageRoot` is the root of the open package, where the character
  // folders live whatever the package folder is called or wherever it is kept.
  CharacterRepository(ProjectDatabase& database, QString projectId, QString packageRoot, const Clock& clock)
      : m_database(database), m_projectId(std::move(projectId)), m_packageRoot(std::move(packageRoot)),
        m_clock(clock) {}

  ProjectDatabase& database() const { return m_database; }
  const QString& projectId() const { return m_projectId; }

  // One statement; in the order the database returns the rows.
  std::vector<CharacterModel> getCharacters();
  // Any project's character with that id.
  std::optional<CharacterModel> getCharacter(const QString& id);
  // Replaces the whole row and renames the asset, in one transaction; an
  // unknown id writes nothing.
  void updateCharacter(const CharacterModel& model);
  std::optional<CharacterIdentityProfile> getIdentity(const QString& id);
  // Inserts or replaces the profile; no transaction of its own.
  void updateIdentity(const CharacterIdentityProfile& profile);
  std::vector<CharacterReference> getReferences(const QString& id);
  QStringList getTags(const QString& id);
  // Always the three layers; a missing row gives an empty state.
  CharacterScopeStates getScopeStates(const QString& id);

  // Deletes the rows in one transaction, then the character's folder off the
  // UI thread (links removed, never followed). An id that is not one plain
  // path component, or whose folder would lie outside `assets/characters`,
  // keeps its folder step skipped; the rows go all the same.
  QCoro::Task<void> deleteCharacter(QString id);
  void deleteCharacterRows(const QString& id);
  // The folder step of the delete alone, for a caller that deleted the rows
  // inside a transaction of its own.
  QCoro::Task<void> removeCharacterFolder(QString id);
  // The folders a delete killed between its commit and its folder step
  // left: each folder of `assets/characters` whose character has no row
  // any more goes. Run beside the session from its open: the folders are
  // listed on a worker first and the rows read after, so a character made
  // meanwhile (rows before folder) keeps its folder; `afterListing` runs on
  // the UI thread between the two. Ends without removing anything when
  // `stop` is raised.
  static QCoro::Task<void> removeFoldersOfGoneCharacters(ProjectDatabase& database, QString packageRoot,
                                                         async::StopFlag stop,
                                                         std::function<void()> afterListing = {});

 private:
  ProjectDatabaseHandle m_database;
  QString m_projectId;
  QString m_packageRoot;
  const Clock& m_clock;
};

}  // namespace zelk
