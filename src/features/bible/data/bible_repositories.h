#pragma once
// The project bible's three tables as domain models: bible entries, the
// eras of the bible timeline and factions. Each repository holds only the
// database; saves insert or replace the whole row and are not commands.
#include "database/project/project_database_handle.h"
#include "features/bible/domain/bible_models.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelk {

class ProjectDatabase;

class BibleRepository {
 public:
  explicit BibleRepository(ProjectDatabase& database) : m_database(database) {}
  // By title (the database's text order). A row whose type, canon status
  // or tags cannot be read fails the whole listing.
  std::vector<BibleEntry> listEntries(const QString& projectId);
  void saveEntry(const BibleEntry& entry);

 private:
  ProjectDatabaseHandle m_database;
};

class BibleTimelineRepository {
 public:
  explicit BibleTimelineRepository(ProjectDatabase& database) : m_database(database) {}
  // By order index.
  std::vector<TimelineEraModel> listEras(const QString& projectId);
  // The era with that id, of any project: at most one.
  std::vector<TimelineEraModel> listErasById(const QString& id);
  void saveEra(const TimelineEraModel& era);

 private:
  ProjectDatabaseHandle m_database;
};

class FactionRepository {
 public:
  explicit FactionRepository(ProjectDatabase& database) : m_database(database) {}
  // By name.
  std::vector<FactionModel> listForProject(const QString& projectId);
  // The faction with that asset id, of any project.
  std::optional<FactionModel> get(const QString& assetId);
  void save(const FactionModel& faction);
  // The first faction whose trimmed, lower-cased name equals the trimmed,
  // lower-cased name; inner white space counts as it is.
  std::optional<FactionModel> findByName(const QString& projectId, const QString& name);

 private:
  ProjectDatabaseHandle m_database;
};

}  // namespace zelk
