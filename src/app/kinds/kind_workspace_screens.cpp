/*
 * Fills the table of callbacks through which the workspace panel opens, retargets and feeds the
 * screens of the asset kinds. Kinds other than story need just a constructor call, while a story
 * goes through storyWorkspace, which ties one screen to the open project session with a long set
 * of callbacks. The coroutines before it do the work behind those callbacks: they hold the session
 * or services by shared pointer while they wait for the database gate or a dialog, then read or
 * write. Flows that add creatures, characters or novels have a provider invalidated afterwards, so
 * that the lists are read again.
 */
#include "app/kinds/kind_workspace_screens.h"

#include "core/async/launch_action.h"
#include "core/platform/file_dialogs.h"
#include "core/state/provider_container.h"
#include "core/time/project_clock_provider.h"
#include "database/project/daos/character_dao.h"
#include "database/sql/fold_gate_pass.h"
#include "design_system/notice_host.h"
#include "features/assets/presentation/asset_favorite_button.h"
#include "features/bible/application/lore_creation_services.h"
#include "features/character/application/character_providers.h"
#include "features/character/presentation/character_deletion_flow.h"
#include "features/character/presentation/character_workspace_screen.h"
#include "features/creatures/presentation/creature_workspace_screen.h"
#include "features/environment/presentation/environment_workspace_screen.h"
#include "features/explorer/presentation/create_explorer_asset.h"
#include "features/narrative/application/story_cast_loader.h"
#include "features/novel_workspaces/application/novel_workspace_services.h"
#include "features/novel_workspaces/application/workspace_archive_actions.h"
#include "features/novel_workspaces/presentation/workspace_archive_dialogs.h"
#include "features/novel_workspaces/presentation/workspace_character_pick_dialog.h"
#include "features/production_assets/presentation/supporting_asset_workspace_screen.h"
#include "features/story/application/create_story_service.h"
#include "features/story/application/open_scenes.h"
#include "features/story/data/story_repository_impl.h"
#include "features/story/presentation/story_workspace_screen.h"
#include "features/wardrobe/presentation/wardrobe_workspace_screen.h"
#include "features/weapon/presentation/weapon_workspace_screen.h"
#include "features/workspace/application/workspace_centre_providers.h"
#include "features/workspace/presentation/workspace_stand_in_page.h"
#include "features/workspace_contract/application/explorer_create_services.h"
#include "features/workspace_contract/application/explorer_list_providers.h"
#include "features/workspace_contract/application/workspace_section_controller.h"
#include "features/worldbuilding/presentation/worldbuilding_body.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/typed_draft_words.h"
#include "project_store/selection/selection_controller.h"

#include <QPointer>

namespace zelk {

namespace {

QString standInTitle(WorkspaceScreen screen) {
  switch (screen) {
    case WorkspaceScreen::character: return QStringLiteral("Character Workspace");
    case WorkspaceScreen::wardrobe: return QStringLiteral("Wardrobe Workspace");
    case WorkspaceScreen::weapon: return QStringLiteral("Weapon Workspace");
    case WorkspaceScreen::supportingAsset: return QStringLiteral("Supporting Asset Workspace");
    case WorkspaceScreen::environment: return QStringLiteral("Environment Workspace");
    case WorkspaceScreen::creature: return QStringLiteral("Creature Workspace");
    case WorkspaceScreen::story: return QStringLiteral("Story Workspace");
    // Any screen without a case of its own shares this title.
    default: return QStringLiteral("Worldbuilding Workspace");
  }
}

QWidget* standIn(WorkspaceScreen screen) { return new WorkspaceStandInPage(workspaceScreenName(screen), standInTitle(screen)); }

// The explorer's creation flow with a fixed type; the creature count of the
// empty state is read again once it finished, whatever it created.
QCoro::Task<void> createFromEmptyState(QWidget* context, ProviderContainer* providers, AssetType type) {
  co_await createExplorerAsset(context, *providers, type);
  // The session is read after the creation has finished, so the count that gets invalidated
  // belongs to the project open at that moment, not to the one open when the flow began.
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = providers->read(projectSessionProvider);
  // Two tests are needed: the provider must hold a value, and the shared pointer inside that value
  // must not be null.
  if (sessions.hasValue() && *sessions.valueOrNull()) {
    const QString projectId = (*sessions.valueOrNull())->manifest().projectId();
    providers->invalidate(workspaceCreatureCountProvider(projectId));
  }
}

// The novel's rows once the fold's gate lets them in; the session is the
// one open when the creation began.
QCoro::Task<QString> createNovelInSession(ProviderContainer* providers, QString projectId, QString title) {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = providers->read(projectSessionProvider);
  const std::shared_ptr<ProjectSession> session = sessions.hasValue() ? *sessions.valueOrNull() : nullptr;
  // The open session must belong to the requested project, or the novel would be written into
  // another project's database. The exception reaches the caller through the awaited task.
  if (!session || session->manifest().projectId() != projectId) {
    throw StateError(QStringLiteral("No active project session"));
  }
  const ExplorerCreateServices services = providers->read(explorerCreateServicesProvider);
  // The pass is a named local so that it lives until the coroutine ends and covers the write that
  // follows. As an unnamed temporary it would be destroyed before the rows were written.
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
  co_return services.stories->createNovelWithFirstChapter(session->database(), session->package(), projectId, title);
}

// The session is taken by value, so the coroutine keeps its own reference while it waits at the
// gate. The clock is a borrowed pointer and has to outlive that wait.
QCoro::Task<LoreEntityRef> createLoreEntityIn(std::shared_ptr<ProjectSession> session, QString projectId,
                                              const Clock* clock, QString name) {
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
  co_return CreateLoreEntityService(*clock).create(session->database(), name, projectId);
}

// The service and the session stay alive until the row is written.
QCoro::Task<QString> createChapterIn(std::shared_ptr<ProjectSession> session,
                                     std::shared_ptr<CreateStoryService> creation, QString storyId, int number,
                                     QString title) {
  // Awaiting here, instead of returning the inner task directly, is what keeps both shared
  // pointers in this coroutine's frame until the inner task is done; the database reference passed
  // along depends on the session.
  co_return co_await creation->createChapterGated(session->database(), std::move(storyId), number, std::move(title));
}

QCoro::Task<QString> createSceneIn(std::shared_ptr<ProjectSession> session, std::shared_ptr<CreateStoryService> creation,
                                   QString storyId, QString chapterId, int number, QString title) {
  co_return co_await creation->createSceneGated(session->database(), std::move(storyId), std::move(chapterId), number,
                                                std::move(title));
}

QCoro::Task<std::vector<StoryCastEntry>> loadStoryCast(std::shared_ptr<ProjectSession> session, QString projectId,
                                                       QString storyId) {
  // Nothing is awaited: the load runs to its end in this one statement, and the coroutine form
  // just gives the result the task type that the loadCast callback hands back.
  co_return StoryCastLoader(session->database(), projectId).load(storyId);
}

void noticeFor(QWidget* context, const QString& text) {
  // The notice is dropped silently when the context is null or no host is found for it, so callers
  // can pass a widget that has gone in the meantime as a null pointer.
  if (NoticeHost* host = context != nullptr ? NoticeHost::of(context) : nullptr) {
    host->show(text, std::chrono::milliseconds(4000));
  }
}

// The dialogs object is held by value for as long as the user takes to pick a file. An empty
// result means that there is no file to go on with.
QCoro::Task<std::optional<QString>> pickWorkspaceArchive(std::shared_ptr<FileDialogs> dialogs, QWidget* context) {
  std::vector<FileTypeGroup> groups;
  groups.push_back(FileTypeGroup{QStringLiteral("Zelk Talvenor novel workspace"), QStringList{"zelkworkspace"}});
  co_return co_await dialogs->pickFile(context, std::move(groups));
}

QCoro::Task<std::optional<QString>> representationOf(std::shared_ptr<const WorkspaceArchivePreflight> preflight) {
  // A missing preflight gives no representation, the same answer as a preflight that has none to
  // report.
  co_return preflight ? preflight->characterRepresentation() : std::nullopt;
}

QCoro::Task<std::optional<WorkspaceImportOptions>> chooseImportOptions(
    QWidget* context, std::shared_ptr<const WorkspaceArchivePreflight> preflight) {
  // The lambda copies the shared pointer, so the dialog can ask for the representation after this
  // function has returned. Each call of it starts a new task.
  return showWorkspaceImportOptionsDialog(context, [preflight] { return representationOf(preflight); });
}

// A restore adds links and may add characters: the lists that show them
// read again.
QCoro::Task<WorkspaceRestoreResult> importAndRefresh(std::shared_ptr<WorkspaceImportActions> actions,
                                                     std::shared_ptr<NovelWorkspaceServices> services,
                                                     ProviderContainer* providers, QString projectId, QString file,
                                                     WorkspaceImportOptions options,
                                                     std::shared_ptr<const WorkspaceArchivePreflight> preflight) {
  // The open's settle takes away every staging folder it finds, this
  // import's own among them were it to run meanwhile.
  if (services) co_await services->untilImportsSettled();
  // Runs after the wait above when there are services; without them the import starts at once.
  const WorkspaceRestoreResult result = co_await actions->run(file, options, preflight);
  // A skipped import leaves the caches as they are. Otherwise the projection cache is cleared
  // before the character provider is invalidated, so whatever reads again because of the provider
  // no longer finds the old projections.
  if (!result.skipped) {
    if (services) services->clearProjectionCache();
    // The explorer's character list watches this same provider, so it is refreshed as well.
    providers->invalidate(characterControllerProvider(projectId));
  }
  co_return result;
}

// The project's characters in a pick dialog, then the link; nothing when
// there is none to pick, the pick is cancelled or the link fails.
QCoro::Task<std::optional<WorkspaceProjection>> linkCharacterToNovel(std::shared_ptr<ProjectSession> session,
                                                                     std::shared_ptr<NovelWorkspaceServices> services,
                                                                     QString projectId, QWidget* context,
                                                                     QString novelId) {
  // The widget may be destroyed while the pick dialog or the link creation is awaited. The guarded
  // pointer then becomes null, and noticeFor turns the late notice into nothing instead of
  // touching a deleted widget.
  const QPointer<QWidget> anchor = context;
  std::vector<std::pair<QString, QString>> characters;
  for (const db::Character& c : CharacterDao(session->database()).getAllCharacters(projectId)) {
    // Each pair is id first, then the name to show; the pick comes back as a single string that is
    // used below as the character's id.
    characters.emplace_back(c.assetId(), c.displayName());
  }
  if (characters.empty()) {
    noticeFor(anchor, QStringLiteral("Belum ada karakter. Buat karakter dulu dari Explorer."));
    co_return std::nullopt;
  }
  const std::optional<QString> picked = co_await pickWorkspaceCharacter(anchor, characters);
  if (!picked) co_return std::nullopt;
  const QString characterId = *picked;
  try {
    // Just this step is guarded. An exception from the projection read at the end is not turned
    // into a notice but passes on to the caller.
    co_await services->linkCreation().create(characterId, novelId);
  } catch (const std::exception&) {
    // C++ does not allow co_await inside a catch handler, so what is done here has to stay
    // synchronous.
    noticeFor(anchor, QStringLiteral("Link gagal dibuat. Coba lagi."));
    co_return std::nullopt;
  }
  // Read after the link has been created, so the projection handed back to the screen comes from
  // the state that includes it.
  co_return co_await services->reader().forNovel(novelId);
}

// The story workspace over the open session, built anew each time: the
// repository and the journal keep the session alive for the final save.
QWidget* storyWorkspace(ProviderContainer& providers, QString storyId, QString section,
                        std::function<void(QString)> selectSection, const WorkspaceNavigation& navigation) {
  StoryWorkspaceInputs inputs;
  inputs.storyId = std::move(storyId);
  inputs.section = std::move(section);
  // The callback may be empty, and calling an empty std::function throws, so it is tested before
  // each call.
  inputs.onSelectSection = [selectSection](const QString& label) {
    if (selectSection) selectSection(label);
  };
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = providers.read(projectSessionProvider);
  const std::shared_ptr<ProjectSession> session = sessions.hasValue() ? *sessions.valueOrNull() : nullptr;
  // Without a session the screen is still built, but with nothing more than the story id, the
  // section and the section callback set; whatever is assigned in this block keeps its default.
  if (session) {
    const Clock* clock = providers.read(projectClockProvider);
    const QString projectId = session->manifest().projectId();
    inputs.clock = clock;
    // The custom deleter carries a copy of the session pointer. The repository is deleted while
    // that copy still exists, so the database it was given outlives it; the journal below is tied
    // to the session in the same way.
    inputs.repository = std::shared_ptr<StoryRepositoryImpl>(
        new StoryRepositoryImpl(session->database(), projectId, *clock),
        [session](StoryRepositoryImpl* repository) { delete repository; });
    inputs.draftJournal = std::shared_ptr<DurableDraftJournal>(
        new DurableDraftJournal(session->package().recoveryDirectory() + QStringLiteral("/draft-journal"),
                                session->package().root()),
        [session](DurableDraftJournal* journal) { delete journal; });
    inputs.exportDirectory = session->package().exportDirectory();
    inputs.packageRoot = session->package().root();
    // Weak: a screen that outlives its session must not keep it open.
    const std::weak_ptr<ProjectSession> weakSession = session;
    inputs.registerFlush = [weakSession](std::function<QCoro::Task<void>()> flush, std::function<bool()> unsaved) {
      const std::shared_ptr<ProjectSession> open = weakSession.lock();
      // Once the session has gone, the caller receives a default subscription and the callbacks
      // are dropped without being registered.
      return open ? open->registerFlush(std::move(flush), std::move(unsaved)) : StreamSubscription();
    };
    inputs.registerUnsavedTexts = [weakSession](std::function<std::vector<std::pair<QString, QString>>()> describe) {
      const std::shared_ptr<ProjectSession> open = weakSession.lock();
      if (!open) return StreamSubscription();
      return open->registerUnsavedTexts([describe = std::move(describe)] {
        std::vector<std::pair<QString, QString>> texts = describe();
        // The screen's targets get a prefix before the session sees them: "s7" becomes
        // "scene-draft/s7". The hold, release and take callbacks below build the same key, so the
        // prefix has to change in all four places together, or a held text would no longer be
        // found under its scene.
        for (auto& [target, text] : texts) target = QStringLiteral("scene-draft/") + target;
        return texts;
      });
    };
    inputs.unsavedEditsChanged = [weakSession] {
      if (const std::shared_ptr<ProjectSession> open = weakSession.lock()) open->unsavedEditsChanged();
    };
    inputs.holdUnkeptDraft = [weakSession](QString sceneId, QString content,
                                           std::function<QCoro::Task<void>()> save) {
      const std::shared_ptr<ProjectSession> open = weakSession.lock();
      // False when the session has gone: nothing holds the text then, and it remains with the
      // caller. Otherwise the session's own answer is passed on, and it receives the save callback
      // together with the text.
      return open && open->holdUnkeptEdit({QStringLiteral("scene-draft/") + sceneId, std::move(content), std::move(save)});
    };
    // Suppose the screen left "abc" and a later hold put "abcd" under the same target. Releasing
    // "abc" compares the two, finds them different and leaves "abcd" held; had the held text still
    // been "abc", it would be taken out and discarded.
    inputs.releaseHeldDraft = [weakSession](QString sceneId, QString content) {
      const std::shared_ptr<ProjectSession> open = weakSession.lock();
      const QString target = QStringLiteral("scene-draft/") + sceneId;
      // Only the text this screen left: a newer one is not its to drop.
      if (open && open->heldEdit(target) == content) open->takeHeldEdit(target);
    };
    inputs.takeHeldDraft = [weakSession](QString sceneId) -> std::optional<QString> {
      const std::shared_ptr<ProjectSession> open = weakSession.lock();
      // A session that has gone answers like one that holds nothing for this scene.
      return open ? open->takeHeldEdit(QStringLiteral("scene-draft/") + sceneId) : std::nullopt;
    };
    // The story id is copied into the lambda because inputs is moved into the screen at the end of
    // this function; a reference to its member would not survive that. The open scene is
    // remembered per project and story, and sceneOpened below writes under the same pair of keys.
    inputs.lastOpenScene = [&providers, projectId, story = inputs.storyId] {
      return providers.notifier(openScenesProvider)->of(projectId, story);
    };
    inputs.sceneOpened = [&providers, projectId, story = inputs.storyId](const QString& sceneId) {
      providers.notifier(openScenesProvider)->set(projectId, story, sceneId);
    };
    inputs.typedWords = [&providers](const QString& sceneId, std::optional<std::int64_t> words) {
      providers.notifier(typedDraftWordsProvider)->set(sceneId, words);
    };
    // One service is shared by the chapter and scene callbacks. Each call passes the shared
    // pointer on into its coroutine, so a creation still under way does not depend on the screen
    // that started it.
    auto creation = std::make_shared<CreateStoryService>(*clock);
    const QString story = inputs.storyId;
    inputs.createChapter = [session, creation, story](int number, QString title) {
      return createChapterIn(session, creation, story, number, std::move(title));
    };
    inputs.createScene = [session, creation, story](QString chapterId, int number, QString title) {
      return createSceneIn(session, creation, story, std::move(chapterId), number, std::move(title));
    };
    inputs.loadLoreCatalog = [session, projectId] {
      return CreateLoreEntityService::loadCatalog(session->database(), projectId);
    };
    inputs.createLoreEntity = [session, projectId, clock](QString name) {
      return createLoreEntityIn(session, projectId, clock, std::move(name));
    };
    inputs.loadCast = [session, projectId](QString story) { return loadStoryCast(session, projectId, story); };
    // Stays null when the provider throws a StateError. Any other exception leaves this function,
    // and no screen is built.
    std::shared_ptr<NovelWorkspaceServices> services;
    try {
      services = providers.read(novelWorkspaceServicesProvider);
    } catch (const StateError&) {
      // A session with other services: no linked-characters card.
    }
    auto exportActions = std::make_shared<WorkspaceExportActions>(session, *clock);
    auto importActions = std::make_shared<WorkspaceImportActions>(session->package(), session->database());
    inputs.chooseExportOptions = [](QWidget* context) { return showWorkspaceExportOptionsDialog(context); };
    // The session is captured next to the actions object although the body does not name it, so it
    // stays alive for as long as this callback exists.
    inputs.exportWorkspace = [session, exportActions](QString id, WorkspaceExportOptions options, QString folder) {
      return exportActions->run(std::move(id), options, std::move(folder));
    };
    const std::shared_ptr<FileDialogs> dialogs = providers.read(fileDialogsProvider);
    inputs.pickImportArchive = [dialogs](QWidget* context) { return pickWorkspaceArchive(dialogs, context); };
    // The import actions were built from the package and the database alone, not from the session
    // pointer. Capturing the session here, and again in importWorkspace, keeps the owner of both
    // alive along with the callback.
    inputs.preflightArchive = [session, importActions](QString file) { return importActions->preflight(std::move(file)); };
    inputs.chooseImportOptions = chooseImportOptions;
    {
      ProviderContainer* container = &providers;
      // The services may be null here: importAndRefresh then skips the wait for settled imports
      // and the clearing of the projection cache, but still imports and invalidates the
      // characters.
      inputs.importWorkspace = [session, importActions, services, container, projectId](
                                   QString file, WorkspaceImportOptions options,
                                   std::shared_ptr<const WorkspaceArchivePreflight> preflight) {
        return importAndRefresh(importActions, services, container, projectId, std::move(file), options,
                                std::move(preflight));
      };
    }
    // Both callbacks stay unset without services, so neither of them has to test the pointer when
    // it is called.
    if (services) {
      inputs.loadProjection = [services](QString novelId) { return services->reader().forNovel(std::move(novelId)); };
      inputs.linkCharacterToNovel = [session, services, projectId](QWidget* context, QString novelId) {
        return linkCharacterToNovel(session, services, projectId, context, std::move(novelId));
      };
    }
    // Passed on as it was given: a navigation without this callback leaves it unset on the screen
    // too.
    inputs.onOpenSceneTimeline = navigation.openScene;
    ProviderContainer* container = &providers;
    inputs.onOpenCharacter = [container, projectId](const QString& characterId) {
      // The section is activated before the selection changes, so that whatever reacts to the new
      // selection already finds the character's Profile section active.
      container->notifier(workspaceSectionProvider)->activate(WorkspaceKind::character, QStringLiteral("Profile"));
      container->notifier(selectionProvider)->select(SelectionModel{characterId, AssetType::character, projectId});
    };
  }
  return new StoryWorkspaceScreen(std::move(inputs));
}

}  // namespace

// The navigation is copied into the callback that needs it, so the returned table does not depend
// on the caller's object.
WorkspaceScreens defaultWorkspaceScreens(WorkspaceNavigation navigation) {
  WorkspaceScreens screens;
  screens.worldbuildingBody = [](ProviderContainer& providers, std::optional<QString> assetId, AssetType type,
                                  QString section) -> QWidget* {
    return new WorldbuildingBody(providers, std::move(assetId), type, std::move(section));
  };
  screens.retargetWorldbuildingBody = [](QWidget* body, std::optional<QString> assetId, AssetType type,
                                         QString section) {
    // The cast gives null for a null body as well as for a widget of another class. False tells
    // the caller that this body was not retargeted; nothing has been changed in that case.
    auto* world = qobject_cast<WorldbuildingBody*>(body);
    if (world == nullptr) return false;
    world->setTarget(std::move(assetId), type, std::move(section));
    return true;
  };
  screens.assetWorkspace = [navigation](ProviderContainer& providers, WorkspaceScreen screen, QString assetId,
                              QString section, std::function<void(QString)> selectSection) -> QWidget* {
    if (screen == WorkspaceScreen::character) {
      return new CharacterWorkspaceScreen(providers, std::move(assetId), std::move(section));
    }
    if (screen == WorkspaceScreen::story) {
      // Of the kinds here, the story is the one that uses the section callback and the navigation;
      // the other constructors get the providers, the id and the section.
      return storyWorkspace(providers, std::move(assetId), std::move(section), std::move(selectSection),
                            navigation);
    }
    if (screen == WorkspaceScreen::weapon) return new WeaponWorkspaceScreen(providers, std::move(assetId), std::move(section));
    if (screen == WorkspaceScreen::wardrobe) return new WardrobeWorkspaceScreen(providers, std::move(assetId), std::move(section));
    if (screen == WorkspaceScreen::creature) {
      return new CreatureWorkspaceScreen(providers, std::move(assetId), std::move(section));
    }
    if (screen == WorkspaceScreen::environment) {
      return new EnvironmentWorkspaceScreen(providers, std::move(assetId), std::move(section));
    }
    if (screen == WorkspaceScreen::supportingAsset) {
      return new SupportingAssetWorkspaceScreen(providers, std::move(assetId), std::move(section));
    }
    // The seven screens that have a case in standInTitle are all handled above, so a page built
    // here carries that function's default title.
    return standIn(screen);
  };
  screens.retargetAssetWorkspace = [](QWidget* body, WorkspaceScreen screen, QString assetId, QString section) {
    auto* story = qobject_cast<StoryWorkspaceScreen*>(body);
    // A story screen is reused for the same story alone, because storyWorkspace has bound its
    // repository and callbacks to one id. For asset "a1" the body must be named "story-a1"; with
    // any other name the answer is false, and the body is left untouched.
    if (screen != WorkspaceScreen::story || story == nullptr ||
        story->objectName() != QStringLiteral("story-") + assetId) {
      return false;
    }
    story->setSection(section);
    return true;
  };
  screens.createAsset = [](QWidget* context, ProviderContainer& providers, AssetType type) {
    // The callback returns nothing, so the coroutine is handed to launchAction instead of being
    // awaited here. The refresh of the creature count is part of that coroutine and follows the
    // creation.
    async::launchAction(context, QStringLiteral("Create asset"), createFromEmptyState(context, &providers, type));
  };
  screens.createNovel = [](ProviderContainer& providers, QString projectId, QString title) {
    return createNovelInSession(&providers, std::move(projectId), std::move(title));
  };
  // createNovelInSession invalidates nothing itself, so this has to be called after the novel's
  // rows are written for the story explorer to read its list again.
  screens.novelCreated = [](ProviderContainer& providers, const QString& projectId) {
    providers.invalidate(storyExplorerProvider(projectId));
  };
  screens.deleteCharacter = deleteCharacterWithReview;
  screens.favoriteButton = [](ProviderContainer& providers, const QString& characterId) -> QWidget* {
    return new AssetFavoriteButton(providers, characterId, 17, true);
  };
  return screens;
}

}  // namespace zelk
