#pragma once
// Loads and saves a project's sidebar module preferences. Stateless; one
// constant instance serves every caller.
#include "features/explorer/application/project_sidebar_module_preferences.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectDatabase;
class ProjectPackage;

class ProjectSidebarModulePreferencesService {
 public:
  static const ProjectSidebarModulePreferencesService& instance();

  static QString fileOf(const ProjectPackage& package);

  // The file's value when it holds a valid document; otherwise (missing,
  // not JSON, invalid) the recommendation from the project's stories,
  // weapons, wardrobes and props, which is not written. A file larger than a
  // state file can be, or not a regular file, is set aside unread. Other
  // read errors and database errors are raised.
  QCoro::Task<ProjectSidebarModulePreferences> load(ProjectDatabase& database, ProjectPackage package,
                                                    QString projectId) const;
  // Replaces the file through the atomic write; fails with the file
  // system's error.
  QCoro::Task<void> save(ProjectPackage package, ProjectSidebarModulePreferences preferences) const;

 private:
  ProjectSidebarModulePreferencesService() = default;
};

}  // namespace zelk
