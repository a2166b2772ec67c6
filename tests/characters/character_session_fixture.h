#pragma once
// Characters over real packages opened through the real session controller,
// with the app's command types and novel-workspace services, as the app
// opens a project.
#include "app/bootstrap/app_command_types.h"
#include "app/bootstrap/app_workspace_services.h"
#include "features/character/application/character_portrait_importer.h"
#include "features/character/application/create_character_service.h"
#include "features/character/application/lore_link_retargeting.h"
#include "features/character/data/character_repository.h"
#include "features/novel_workspaces/application/novel_workspace_services.h"
#include "project_store/commands/command_bus.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "support/sqlite_shell.h"
#include "workspace/explorer_fixture.h"

#include <QSet>

namespace zelk::testing {

// Records what a rename asks of the lore links; names in `taken` are
// already some link's target.
class RecordingLoreLinks final : public LoreLinkRetargeting {
 public:
  QCoro::Task<int> retargetOccurrences(LoreLinkRetarget request) override {
    retargets << request.from + QStringLiteral(" → ") + request.to + QStringLiteral(" in ") + request.projectId;
    co_return 0;
  }
  QCoro::Task<bool> isLinkTarget(LoreLinkTargetQuery query) override {
    asked << query.name;
    co_return taken.contains(query.name);
  }

  QStringList retargets;
  QStringList asked;
  QSet<QString> taken;
};

// Stores the chosen file's path as the thumbnail, or fails with `failure`.
class FakePortraitImporter final : public CharacterPortraitImporter {
 public:
  QCoro::Task<QString> importFromFile(ProviderContainer& providers, QString assetId, QString source) override {
    if (!failure.isEmpty()) throw StateError(failure);
    const AsyncValue<std::shared_ptr<ProjectSession>> sessions = providers.read(projectSessionProvider);
    (*sessions.valueOrNull())->database().execute(QStringLiteral("UPDATE assets SET thumbnail_path = ? WHERE id = ?"), {source, assetId});
    co_return source;
  }
  QString failure;
};

class CharacterSessionTest : public ExplorerTest {
 protected:
  ProjectSessionManager::Setup characterSetup() {
    ProjectSessionManager::Setup s = setup();
    s.registerCommandTypes = registerAppCommandTypes;
    s.createWorkspaceServices = createNovelWorkspaceServices;
    return s;
  }

  // As ExplorerTest::restart, with the app's session contributions.
  void restartWithCharacters(std::vector<ProviderOverride> extra = {}) {
    window.reset();
    manager = std::make_shared<ScriptedManager>(characterSetup());
    extra.push_back(projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())));
    extra.push_back(projectSessionManagerProvider.overrideWithValue(manager));
    extra.push_back(openProjectPackageFromSession());
    container = std::make_unique<ProviderContainer>(std::move(extra));
  }

  // A new project, opened.
  std::shared_ptr<ProjectSession> openNewProject(std::vector<ProviderOverride> extra = {}) {
    package = createPackage();
    restartWithCharacters(std::move(extra));
    return open(package.projectId());
  }

  std::shared_ptr<ProjectSession> session() {
    const AsyncValue<std::shared_ptr<ProjectSession>> sessions = container->read(projectSessionProvider);
    return sessions.valueOrNull() != nullptr ? *sessions.valueOrNull() : nullptr;
  }
  CommandBus& bus() { return session()->mutationRuntime().bus(); }
  std::shared_ptr<CharacterRepository> repository() {
    return std::make_shared<CharacterRepository>(session()->database(), package.projectId(), package.root(),
                                                 m_clock);
  }

  QString createCharacter(const QString& name) {
    return CreateCharacterService(m_clock).create(session()->database(), session()->package(), name,
                                                  package.projectId());
  }
  CharacterModel character(const QString& id) { return *repository()->getCharacter(id); }

  // What the sqlite3 shell prints for `sql` against the open project's file.
  QString shell(const QString& sql) { return sqliteShell(package.databaseFile(), sql).trimmed(); }

  ProjectPackage package{QString(), QString()};
};

}  // namespace zelk::testing
