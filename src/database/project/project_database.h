#pragma once
// The database of one project package (`database/project.db`): one
// connection through the SQL layer, one accessor per table in registry order
// (`projectMetadata()`, `assets()`, ..., each the same object on every
// call), the data-access objects, the migration strategy, and the opening
// sequence.
//
// Construction touches nothing on disk. The first statement opens the file
// (creating it and its folder when missing), migrates it to version 62 and
// stores that version. A closed database is never reopened; build a new one.
// Everything runs on the UI thread; opening and migrating are local work and
// run synchronously.
#include "database/project/migrations/project_migration.h"
#include "database/project/project_database_handle.h"
#include "database/project/tables/project_tables.h"
#include "database/sql/bound_table.h"
#include "database/sql/database.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>

namespace zelk {

class AssetDao;
class CharacterDao;
class CharacterModeDao;
class EnvironmentDao;
class ReferenceDao;
class RelationDao;
class StoryDao;
class TimelineDao;
class WardrobeDao;
class WeaponDao;

class ProjectDatabase : public sql::Database, public db::ProjectTables {
 public:
  static constexpr int kSchemaVersion = kProjectSchemaVersion;

  explicit ProjectDatabase(QString path);
  ~ProjectDatabase() override;

  // Runs on every open and creation: the index set-up (whose first statement
  // opens and migrates the file) and the "schemaVersion" row.
  void initialize();
  // The 15 secondary indexes, "IF NOT EXISTS", in their fixed order.
  void createIndexes();

  // Maintenance statements, written once for every caller. The file is in
  // write-ahead-log mode while open; a checkpoint folds the log into it as
  // far as no reader (a copy under way) still needs, and never waits for
  // one. It runs on a worker's connection of its own, as its flushes wait
  // on the disk.
  enum class Checkpoint { Full, Truncate };
  QCoro::Task<void> checkpointWal(Checkpoint mode);
  // "PRAGMA quick_check": sound when it gives a single row whose first value
  // is "ok"; problems (more rows) or a query that fails count as not sound.
  bool quickCheck();

  // The data-access objects, each built on first read and kept for the
  // database's life; building one touches nothing on disk. They issue their
  // statements through this database, so inside a transaction of either
  // they use the same connection and notify the same watchers.
  AssetDao& assetDao();
  CharacterDao& characterDao();
  CharacterModeDao& characterModeDao();
  RelationDao& relationDao();
  WardrobeDao& wardrobeDao();
  WeaponDao& weaponDao();
  EnvironmentDao& environmentDao();
  StoryDao& storyDao();
  TimelineDao& timelineDao();
  ReferenceDao& referenceDao();
  // An object of a higher layer kept per database, such as a feature's
  // repository over its tables: built over this database on first read and
  // kept for its life, so the database names no feature.
  template <class T>
  T& attached() {
    std::shared_ptr<void>& slot = m_attached[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>(*this);
    return *static_cast<T*>(slot.get());
  }

 private:
  std::unique_ptr<AssetDao> m_assetDao;
  std::unique_ptr<CharacterDao> m_characterDao;
  std::unique_ptr<CharacterModeDao> m_characterModeDao;
  std::unique_ptr<RelationDao> m_relationDao;
  std::unique_ptr<WardrobeDao> m_wardrobeDao;
  std::unique_ptr<WeaponDao> m_weaponDao;
  std::unique_ptr<EnvironmentDao> m_environmentDao;
  std::unique_ptr<StoryDao> m_storyDao;
  std::unique_ptr<TimelineDao> m_timelineDao;
  std::unique_ptr<ReferenceDao> m_referenceDao;
  std::unordered_map<std::type_index, std::shared_ptr<void>> m_attached;
  // Shared with every handle; emptied when the database goes.
  std::shared_ptr<ProjectDatabase*> m_self = std::make_shared<ProjectDatabase*>(this);

  friend class ProjectDatabaseHandle;
};

// The stored `user_version` of the file, read through a read-only connection
// of its own that never writes and never migrates: none when no file exists
// or the query fails (a file that is not a database), 0 for a file whose
// version was never set. A failure to open the file read-only is thrown as
// it is.
std::optional<int> readProjectDatabaseSchemaVersion(const QString& path);

// Builds the database over `path` and initialises it; no checks of its own.
std::unique_ptr<ProjectDatabase> openProjectDatabase(const QString& path);

// Initialises the database and hands it back open; when that fails, closes
// it and rethrows the error.
ProjectDatabase& initializeDatabaseOrClose(ProjectDatabase& database);

// Creates and initialises a new database file (and its folder) and closes
// it. A failure closes it all the same and is rethrown.
void createProjectDatabase(const QString& path);

}  // namespace zelk
