// The store rebuilds stored commands only of the types it is handed; the
// app hands over its features' types at start.
#include "app/bootstrap/app_command_types.h"
#include "core/state/provider_container.h"
#include "database/project/project_database.h"
#include "project_store/commands/command_type_registry.h"
#include "project_store/persistence/project_session_services.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

// Builds a registry per call, so the two containers' types cannot mix, and fills it through the
// registrar the container provides. Sorting makes the result independent of the order of
// registration.
QStringList typesRegisteredBy(ProviderContainer& providers, ProjectDatabase& database, const QString& root) {
  CommandTypeRegistry registry;
  const CommandTypeRegistrar registrar = providers.read(projectCommandTypesProvider);
  const ProjectPackage package(QStringLiteral("p-1"), root + QStringLiteral("/p-1.zelkproject"));
  // The provider may yield an empty registrar; calling that would throw, so the registry then
  // simply stays empty.
  if (registrar) {
    registrar(registry, ProjectSessionScope{database, package.projectId(), ProjectPaths::withRoot(root), package});
  }
  QStringList types = registry.types();
  types.sort();
  return types;
}

TEST(AppCommandTypes, SessionsRebuildTheFeaturesCommandsOnlyWithTheAppsOverride) {
  QTemporaryDir dir;
  // Construction touches nothing on disk.
  ProjectDatabase database(dir.path() + QStringLiteral("/database/project.db"));

  ProviderContainer store;
  // Without the override no type is known, not even a built-in one.
  EXPECT_EQ(typesRegisteredBy(store, database, dir.path()), QStringList());

  ProviderContainer app(std::vector<ProviderOverride>{appCommandTypesOverride()});
  // The list is compared with a sorted result, so a new command type belongs at its alphabetical
  // place, not at the end.
  EXPECT_EQ(typesRegisteredBy(app, database, dir.path()),
            (QStringList{QStringLiteral("character.identity.update"), QStringLiteral("character.rename"),
                         QStringLiteral("character.update"), QStringLiteral("relation.create"),
                         QStringLiteral("relation.delete"),
                         QStringLiteral("timeline.clip.move")}));
}

}  // namespace
}  // namespace zelk
