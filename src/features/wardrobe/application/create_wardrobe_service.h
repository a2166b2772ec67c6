#pragma once
// Creates a wardrobe item with its default rows and its folder tree inside the open
// package (see production_asset_creation.h for the order and the clean-up).
#include "database/project/project_database_handle.h"
#include <QString>

namespace zelk {

class Clock;
class ProjectDatabase;
class ProjectPackage;

class CreateWardrobeService {
 public:
  // The folder under `<package>/assets` that holds one folder per asset.
  static QString assetsFolder();

  CreateWardrobeService(ProjectDatabase& database, const ProjectPackage& package, const Clock& clock)
      : m_database(database), m_package(package), m_clock(clock) {}

  // The new asset's id.
  QString create(const QString& name, const QString& projectId);

 private:
  ProjectDatabaseHandle m_database;
  const ProjectPackage& m_package;
  const Clock& m_clock;
};

}  // namespace zelk
