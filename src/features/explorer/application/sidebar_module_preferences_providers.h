#pragma once
// The module preferences of a project as the explorer and the settings hub
// read them: the open project's stored or recommended value, the built-in
// default for any other id. Read once per project and session; a save or
// the explorer's retry invalidates it.
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "features/explorer/application/project_sidebar_module_preferences.h"

#include <QString>

namespace zelk {

class ProjectSidebarModulePreferencesService;

const ProjectSidebarModulePreferencesService* sidebarModulePreferencesService(Ref ref);

inline const Provider<const ProjectSidebarModulePreferencesService*> projectSidebarModulePreferencesServiceProvider{
    "projectSidebarModulePreferencesServiceProvider", sidebarModulePreferencesService};

QCoro::Task<ProjectSidebarModulePreferences> loadProjectSidebarModulePreferences(Ref ref, QString projectId);

inline const FutureProviderFamily<ProjectSidebarModulePreferences, QString> projectSidebarModulePreferencesProvider{
    "projectSidebarModulePreferencesProvider", loadProjectSidebarModulePreferences};

}  // namespace zelk
