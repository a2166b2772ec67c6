// The screenshot tour: every route of the table opened offscreen in the light
// and the dark theme, one PNG each in $ZELK_TOUR_DIR (a temporary folder when
// unset), followed by the states of the frame screens that no route reaches
// on its own. A route fails the tour when it throws, ends on the router's
// failure page or draws next to nothing.
//
// Extending it: a route whose pattern has a new ":name" needs a sample value
// in sampleParameters(); data a screen shows comes from the fixture (the
// projects root holds one project, "Saga"); a state worth a picture becomes
// a TourScene in scenes().
#include "app/bootstrap/bootstrap_gate.h"
#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/router_error_page.h"
#include "app/router/router_view.h"
#include "app/shell/zelk_app_shell.h"
#include "app/shell/zelk_mobile_shell.h"
#include "core/diagnostics/error_hooks.h"
#include "core/persistence/project_session_lock.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"
#include "dashboard/dashboard_fixture.h"
#include "features/dashboard/presentation/cover_image_view.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/projects/presentation/create_project_screen.h"
#include "features/projects/presentation/poster/blueprint_poster.h"
#include "features/projects/presentation/project_list_screen.h"
#include "features/projects/presentation/project_overview_poster.h"
#include "projects/overview_seed.h"
#include "features/settings/presentation/settings_hub_screen.h"
#include "features/settings/presentation/settings_section.h"
#include "features/settings/presentation/storage_locations_screen.h"
#include "shell/shell_fixture.h"
#include "core/persistence/project_trash_service.h"
#include "core/security/presentation/project_lock_screen.h"
#include "core/security/presentation/security_settings_screen.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/daos/character_dao.h"
#include "database/project/project_database.h"
#include "features/project_resilience/application/project_resilience_controller.h"
#include "features/project_resilience/data/project_resilience_repository.h"
#include "features/project_resilience/presentation/project_resilience_workspace_screen.h"
#include "features/task_center/presentation/project_task_center_screen.h"
#include "core/selection/selection_controller.h"
#include "features/workspace/presentation/global_search_sheet.h"
#include "support/temp_folders.h"
#include "features/workspace/application/layout_controller.h"
#include "features/workspace/presentation/save_layout_preset_dialog.h"
#include "features/workspace/presentation/workspace_layout_shell.h"
#include "features/workspace/presentation/worldbuilding_body.h"
#include "database/project/tables/asset_relations.h"
#include "database/project/tables/bible_entries.h"
#include "database/project/tables/environments.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/tables/character_references.h"
#include "design_system/zelk_qt_style.h"
#include "features/inspector/application/inspector_providers.h"
#include "features/inspector/presentation/inspector_fit.h"
#include "features/inspector/presentation/reference_inspector_panel.h"
#include "features/inspector/presentation/relation_section.h"
#include "features/inspector/presentation/support_relationship_section.h"
#include "features/narrative/data/narrative_assignment_repository.h"
#include "features/workspace/presentation/inspector_panel.h"
#include "database/project/tables/character_identity_profiles.h"
#include "database/project/tables/characters.h"
#include "database/project/tables/wardrobes.h"
#include "database/project/tables/weapons.h"
#include "features/workspace/application/workspace_section_controller.h"
#include "features/workspace/presentation/workspace_panel.h"
#include "features/explorer/presentation/create_explorer_asset.h"
#include "features/explorer/presentation/sidebar_modules_dialog.h"
#include "features/workspace/application/focus_explorer_asset.h"
#include "support/sqlite_shell.h"
#include <QTest>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QAbstractButton>

#include <iostream>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::waitUntil;
using testing::writeTextFile;

constexpr QSize kWindowSize(1280, 720);
// Below this share of pixels that differ from the most common colour, a
// picture counts as an empty area.
constexpr double kMinimumInkShare = 0.001;

struct TourScene {
  QString name;
  std::function<QWidget*()> make;
  // The scene is ready to be taken when this holds.
  std::function<bool(QWidget*)> ready = [](QWidget*) { return true; };
  // Runs once the picture is taken.
  std::function<void()> after = [] {};
};

// Every second pixel of every second line is enough to tell a page from an
// empty area, and keeps the tour quick.
double inkShare(const QImage& image) {
  QHash<QRgb, int> counts;
  int total = 0;
  for (int y = 0; y < image.height(); y += 2) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); x += 2, ++total) ++counts[line[x]];
  }
  int most = 0;
  for (int count : counts) most = std::max(most, count);
  return total == 0 ? 0 : double(total - most) / total;
}

QString slug(const QString& text) {
  QString out;
  for (const QChar c : text) out += c.isLetterOrNumber() ? c : QChar('-');
  while (out.startsWith('-')) out.remove(0, 1);
  return out.isEmpty() ? QStringLiteral("root") : out;
}


class Tour : public testing::ShellTest {
 protected:
  Tour() {
    if (qEnvironmentVariableIsSet("ZELK_TOUR_DIR")) {
      m_folder = qEnvironmentVariable("ZELK_TOUR_DIR");
    } else {
      m_temporary.setAutoRemove(false);
      m_folder = m_temporary.path();
    }
    m_project = createPackage().projectId();
  }
  ~Tour() override { ZelkThemeContext::instance().reset(); }

  // Every app shell on screen has finished opening its project.
  bool settled(QWidget* root) {
    for (ZelkAppShell* shell : root->findChildren<ZelkAppShell*>()) {
      if (!shell->projectId()) continue;
      if (std::holds_alternative<ProjectOpening>(shell->state())) return false;
      if (std::holds_alternative<ProjectOpenIdle>(shell->state()) && openProjectId() != shell->projectId()) {
        return false;
      }
    }
    return true;
  }

  QMap<QString, QString> sampleParameters() const {
    return {{QStringLiteral("projectId"), m_project}, {QStringLiteral("id"), QStringLiteral("sample-asset")}};
  }

  // A location the pattern matches, or an error text.
  std::optional<QString> sampleLocation(const QString& pattern, QString& error) const {
    QStringList segments = pattern.split('/');
    for (QString& segment : segments) {
      if (!segment.startsWith(':')) continue;
      const QString name = segment.mid(1);
      if (!sampleParameters().contains(name)) {
        error = QStringLiteral("no sample value for :") + name;
        return std::nullopt;
      }
      segment = sampleParameters().value(name);
    }
    return segments.join('/');
  }

  // Worldbuilding: a world with factions, eras, lore, places and relations,
  // shown as all boards and as the sheet of one faction and one era.
  static void seedWorld(ProjectDatabase& database, const QString& projectId) {
    const DateTime when = DateTime::utcFromFields(2024, 3, 1);
    const auto asset = [&](const QString& id, const QString& name, AssetType type) {
      database.insertOnConflictUpdate(
          db::AssetsCompanion::insert(id, projectId, name, assetTypeName(type), when, when));
    };
    const std::pair<const char*, const char*> factions[] = {
        {"Salt Guild", "Trade binds every harbour"}, {"Ashen Choir", "What burns is made pure"},
        {"Tide Keepers", "The sea remembers"}, {"Iron Court of the Northern Reaches", "Order through steel"}};
    int n = 0;
    for (const auto& [name, ideology] : factions) {
      const QString id = QStringLiteral("world-faction-%1").arg(++n);
      asset(id, QString::fromUtf8(name), AssetType::faction);
      auto row = db::FactionsCompanion::insert(id, projectId, QString::fromUtf8(name));
      row.ideology = QString::fromUtf8(ideology);
      database.insertOnConflictUpdate(row);
    }
    const std::pair<const char*, const char*> eras[] = {{"Age of Embers", "The first fires of the valley"},
                                                        {"The Long Night", "Seven winters without a sun"},
                                                        {"Dawn Republic", ""}};
    n = 0;
    for (const auto& [name, description] : eras) {
      auto row = db::TimelineErasCompanion::insert(QStringLiteral("world-era-%1").arg(n + 1), projectId,
                                                   QString::fromUtf8(name), n);
      row.description = QString::fromUtf8(description);
      row.startLabel = std::optional<QString>(QStringLiteral("Year %1").arg(n * 300));
      row.endLabel = std::optional<QString>(QStringLiteral("Year %1").arg(n * 300 + 299));
      database.insertOnConflictUpdate(row);
      ++n;
    }
    const std::pair<const char*, const char*> people[] = {{"world-mira", "Mira Solenne"}, {"world-kael", "Kael Dunmarrow"}};
    for (const auto& [id, name] : people) {
      asset(QString::fromUtf8(id), QString::fromUtf8(name), AssetType::character);
      database.insertOnConflictUpdate(
          db::CharactersCompanion::insert(QString::fromUtf8(id), projectId, QString::fromUtf8(name)));
    }
    const std::pair<const char*, const char*> places[] = {{"Saltspire Harbor", "city"}, {"Glass Dunes", "desert"}};
    n = 0;
    for (const auto& [name, type] : places) {
      const QString id = QStringLiteral("world-place-%1").arg(++n);
      asset(id, QString::fromUtf8(name), AssetType::environment);
      auto row = db::EnvironmentsCompanion::insert(id, projectId, QString::fromUtf8(name));
      row.environmentType = QString::fromUtf8(type);
      database.insertOnConflictUpdate(row);
    }
    auto lore = db::BibleEntriesCompanion::insert(QStringLiteral("world-lore-1"), projectId, QStringLiteral("lore"),
                                                  QStringLiteral("The Drowned Crown"), when, when);
    lore.content = QStringLiteral("A crown lost to the tide the night the harbour burned.");
    database.insertOnConflictUpdate(lore);
    const std::tuple<const char*, const char*, const char*> relations[] = {
        {"world-mira", "world-kael", "ally_of"}, {"world-kael", "world-faction-4", "member_of"}};
    n = 0;
    for (const auto& [source, target, type] : relations) {
      auto row = db::AssetRelationsCompanion::insert(QStringLiteral("world-relation-%1").arg(++n),
                                                     QString::fromUtf8(source), QString::fromUtf8(target),
                                                     QString::fromUtf8(type));
      row.projectId = projectId;
      database.insertOnConflictUpdate(row);
    }
  }
  std::function<QWidget*()> worldScene(QString section, std::optional<QString> assetId, AssetType type) {
    return [this, section, assetId, type, world = createPackage().projectId()] {
      const auto session = blockingWait(container->notifier(projectSessionProvider)->openProject(world));
      seedWorld(session->database(), world);
      return new WorldbuildingBody(*container, assetId, type, section);
    };
  }
  static std::function<bool(QWidget*)> worldShows(QString name) {
    return [name](QWidget* root) {
      auto* body = qobject_cast<WorldbuildingBody*>(root);
      return body != nullptr && !body->isLoading() && body->findChild<QWidget*>(name) != nullptr;
    };
  }

  // A novel with a drafted scene, two characters, a faction and four eras.
  static void seedOverviewSample(ProjectDatabase& database, const QString& projectId) {
    testing::OverviewSeed seed(database, projectId);
    const QString story = seed.story();
    seed.beat(seed.scene(story, seed.chapter(story)), QStringLiteral("Kabut turun di lembah Talvenor."));
    for (const char* name : {"Ilse Varn", "Wren of the Salt Roads"}) seed.character(name, 1);
    seed.faction(QStringLiteral("Salt Guild"));
    for (int era = 1; era <= 4; ++era) seed.era(QStringLiteral("Age %1").arg(era), era);
  }
  // The poster counts the sample's words. Its page is shown through a
  // graphics view, outside the widget tree.
  static bool posterWordsShown(ProjectOverviewPoster* overview) {
    auto* poster = overview != nullptr ? overview->poster() : nullptr;
    auto* words = poster ? poster->page()->findChild<QWidget*>(QStringLiteral("overview-progress-words")) : nullptr;
    return words != nullptr && words->accessibleName() != QLatin1String("0");
  }

  std::vector<TourScene> scenes() {
    const auto shellIn = [this](const QString& id, const char* kind) {
      return [this, id, kind](QWidget* root) {
        auto* shell = qobject_cast<ZelkAppShell*>(root);
        return shell != nullptr && shell->projectId() == id && [&] {
          const ProjectOpenState& state = shell->state();
          if (QLatin1String(kind) == "opening") return std::holds_alternative<ProjectOpening>(state);
          if (QLatin1String(kind) == "locked") return std::holds_alternative<ProjectOpenLocked>(state);
          return std::holds_alternative<ProjectOpenFailed>(state);
        }();
      };
    };
    const QString loading = createPackage().projectId();
    const QString locked = createPackage().projectId();
    const QString failed = createPackage().projectId();
    manager->holds.insert(loading, Completer<void>());
    manager->locked.insert(locked);
    manager->failures.insert(failed, [] { return std::make_exception_ptr(ProjectSessionBusyException("held")); });
    const auto shellOpen = [this](const QString& id, bool withSheet) {
      return [this, id, withSheet](QWidget* root) {
        auto* shell = root->findChild<ZelkAppShell*>();
        if (shell == nullptr) shell = qobject_cast<ZelkAppShell*>(root);
        if (shell == nullptr || !std::holds_alternative<ProjectOpenIdle>(shell->state()) || openProjectId() != id) {
          return false;
        }
        auto* mobile = root->findChild<ZelkMobileShell*>();
        if (!withSheet || mobile == nullptr || mobile->moreSheet() != nullptr) return true;
        mobile->showMoreActions();
        auto* tools = mobile->moreSheet()->findChild<QAbstractButton*>("mobile-more-optional-tools");
        if (tools != nullptr) tools->click();
        return false;
      };
    };
    const auto narrow = [](std::function<QWidget*()> make) {
      return [make]() -> QWidget* {
        auto* frame = new QWidget;
        frame->setFixedSize(412, 720);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(make());
        return frame;
      };
    };
    const auto shellFor = [this](const QString& id) {
      return [this, id]() -> QWidget* { return new ZelkAppShell(*container, *router, {}, {}, id); };
    };
    return {
        {"bootstrap-safe",
         [] { return new BootstrapGate({StartupMode::safe, 2, false}, [] { return nullptr; }, [] {}); }},
        {"bootstrap-recovery",
         [] { return new BootstrapGate({StartupMode::recovery, 4, true}, [] { return nullptr; }, [] {}); }},
        // Released at once: the controller opens one project at a time.
        {"app-shell-loading", shellFor(loading), shellIn(loading, "opening"),
         [this, loading] { manager->holds.value(loading).complete(); }},
        {"app-shell-locked", shellFor(locked), shellIn(locked, "locked")},
        {"app-shell-failed", shellFor(failed), shellIn(failed, "failed")},
        // Project screens: the list with projects and empty, the form, the overview poster with data.
        {"projects-list", [this] { return new ProjectListScreen(*container, {}); }},
        {"projects-empty",
         [empty = std::make_shared<std::pair<QTemporaryDir, std::unique_ptr<ProviderContainer>>>()] {
           empty->second = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
               projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(empty->first.path()))});
           return new ProjectListScreen(*empty->second, {});
         }},
        {"project-create", [this] { return new CreateProjectScreen(*container, {}); }},
        {"project-overview",
         [this, overview = createPackage().projectId()] {
           const auto session = blockingWait(container->notifier(projectSessionProvider)->openProject(overview));
           seedOverviewSample(session->database(), overview);
           return new ProjectOverviewPoster(*container);
         },
         [](QWidget* root) { return posterWordsShown(qobject_cast<ProjectOverviewPoster*>(root)); }},
        // The resilience centre, the task centre and the security screens.
        {"resilience-backups", centreScene(ProjectResilienceView::backups), centreScanned},
        {"resilience-diagnostics", centreScene(ProjectResilienceView::diagnostics), centreScanned},
        {"resilience-storage", centreScene(ProjectResilienceView::storage), centreScanned},
        {"resilience-trash", centreScene(ProjectResilienceView::trash), centreScanned},
        {"task-centre", centreScene(std::nullopt)},
        {"lock-screen-refused",
         [] { return new ProjectLockScreen("Saga", QStringLiteral("Passphrase salah. Coba lagi."), {}); },
         [](QWidget*) { return true; },
         [this] { blockingWait(container->notifier(projectSessionProvider)->closeProject()); }},
        {"security-settings", [] { return new SecuritySettingsScreen; }},
        {"resilience-no-project",
         [this] { return new ProjectResilienceWorkspaceScreen(*container, ProjectResilienceView::trash); }},
        {"task-centre-no-project", [this] { return new ProjectTaskCenterScreen(*container); }},
        // The shells around the open project's workspace: wide, narrow, and
        // narrow with the More sheet and its optional tools open.
        {"desktop-shell-workspace", shellFor(m_project), shellOpen(m_project, false)},
        {"mobile-shell-workspace", narrow(shellFor(m_project)), shellOpen(m_project, false)},
        {"mobile-shell-more-sheet", narrow(shellFor(m_project)), shellOpen(m_project, true)},
        // Workspace tabs of three selected assets, and the project search
        // sheet with hits and with none.
        {"workspace-tabs", shellFor(m_project), workspaceWith(QString())},
        {"global-search-results", shellFor(m_project), workspaceWith(QStringLiteral("ar"))},
        {"global-search-none", shellFor(m_project), workspaceWith(QStringLiteral("zzz"))},
        // The workspace layout: both panels as strips, the explorer's peek, and the preset save prompt.
        {"layout-focus-mode", shellFor(m_project), layoutArranged(shellOpen(m_project, false), [this](QWidget*) {
           // Set on one call, seen on the next: a restore in between sets it again.
           const bool done = container->read(layoutProvider).isFocusMode();
           if (!done) container->notifier(layoutProvider)->toggleFocusMode();
           return done;
         }), [this] { container->notifier(layoutProvider)->setLayout(PanelLayout::defaults()); }},
        {"layout-peek", shellFor(m_project), layoutArranged(shellOpen(m_project, false), [this](QWidget* shell) {
           const bool done = qobject_cast<WorkspaceLayoutShell*>(shell)->peekSide().has_value();
           container->notifier(layoutProvider)->collapseLeft();
           auto* strip = shell->findChild<QWidget*>(QStringLiteral("collapsed-panel-explorer"));
           if (!done && strip != nullptr && strip->isVisible()) {
             QTest::mouseClick(strip, Qt::LeftButton, {}, strip->rect().center());
           }
           return done;
         }), [this] { container->notifier(layoutProvider)->setLayout(PanelLayout::defaults()); }},
        {"layout-preset-save-dialog", [] {
           auto* frame = new QWidget;
           auto* column = new QVBoxLayout(frame);
           auto* dialog = new SaveLayoutPresetDialog;
           dialog->setWindowFlags(Qt::Widget);
           dialog->field()->setText(QStringLiteral("Wide writing"));
           column->addWidget(dialog, 0, Qt::AlignCenter);
           return frame;
         }},
        // Settings: the hub with a project open, and the storage screen after a probe.
        {"settings-hub-with-project",
         [] {
           auto providers = std::make_shared<ProviderContainer>(
               std::vector<ProviderOverride>{currentProjectIdProvider.overrideWithValue(QStringLiteral("saga"))});
           auto* hub = new SettingsHubScreen(*providers, [](const QString&) {});
           hub->findChild<SettingsSection*>(QStringLiteral("settings-hub-sidebar"))->setExpanded(true);
           QObject::connect(hub, &QObject::destroyed, [providers] {});
           return hub;
         }},
        // Dashboard: a library of sample projects on a wide window (every
        // card), and a fresh install without any project.
        {"dashboard-sample-projects", [] { return dashboardScene(true, QSize(1920, 1080)); }, dashboardCoversShown},
        {"dashboard-no-projects", [] { return dashboardScene(false, kWindowSize); }, dashboardCoversShown},
        // The inspector column for each kind of selection, and the relation
        // and support sections the character workspace embeds.
        {"inspector-empty", inspectorScene(QString(), AssetType::character), inspectorShown, clearSelection},
        {"inspector-character", inspectorScene("tour-i-c1", AssetType::character),
         [this](QWidget* root) {
           // The details (dates, tags, versions) arrive after the first picture.
           const auto details = container->read(characterInspectorDetailsProvider(QStringLiteral("tour-i-c1")));
           return details.hasValue() && !details.isLoading() && inspectorShown(root);
         },
         clearSelection},
        {"inspector-weapon", inspectorScene("tour-i-w1", AssetType::weapon), inspectorShown, clearSelection},
        {"inspector-wardrobe", inspectorScene("tour-i-d1", AssetType::wardrobe), inspectorShown, clearSelection},
        {"inspector-item", inspectorScene("tour-i-p1", AssetType::prop), inspectorShown, clearSelection},
        {"inspector-asset-row", inspectorScene("tour-i-f1", AssetType::faction), inspectorShown, clearSelection},
        {"character-relationship-sections", relationshipSectionsScene()},
        // The workspace's centre pane: no project, the overview with its
        // poster, the planning form, each empty state and a character.
        {"workspace-centre-no-project", [] { return paneWithoutProject(); }},
        {"workspace-centre-overview", paneScene({}), panePosterShown},
        {"workspace-centre-planning", paneScene([this](const QString&) {
           container->notifier(workspaceSectionProvider)->activate(WorkspaceKind::novel, QStringLiteral("Planning"));
         }),
         [](QWidget*) { return true; },
         [this] {
           container->notifier(workspaceSectionProvider)->activate(WorkspaceKind::novel, QStringLiteral("Manuscript"));
         }},
        {"workspace-centre-create-character", paneFocused(AssetType::character)},
        {"workspace-centre-create-location", paneFocused(AssetType::environment)},
        {"workspace-centre-creature-empty", paneFocused(AssetType::creature),
         [](QWidget* root) { return root->findChild<QWidget*>(QStringLiteral("creature-empty-create")) != nullptr; }},
        {"workspace-centre-character", paneScene([this](const QString& project) {
           const auto session = *container->read(projectSessionProvider).valueOrNull();
           const QString ilse = session->database().characterDao().getAllCharacters(project).front().assetId();
           container->notifier(selectionProvider)->select(SelectionModel{ilse, AssetType::character, project});
         }),
         [](QWidget* root) {
           auto* remove = root->findChild<QWidget*>(QStringLiteral("workspace-header-delete"));
           return remove != nullptr && remove->isEnabled();
         },
         [this] { container->notifier(selectionProvider)->clear(); }},
        {"storage-locations-probed",
         [this]() -> QWidget* {
           auto* screen = new StorageLocationsScreen(*container);
           screen->findChild<QLineEdit*>(QStringLiteral("storage-probe-field"))->setText(QDir::tempPath());
           screen->findChild<QPushButton*>(QStringLiteral("storage-probe-run"))->click();
           return screen;
         }},
        {"world-boards", worldScene(QStringLiteral("Overview"), std::nullopt, AssetType::faction),
         worldShows(QStringLiteral("world-board-Relationship Map"))},
        {"world-faction-sheet",
         worldScene(QStringLiteral("Faction"), QStringLiteral("world-faction-2"), AssetType::faction),
         worldShows(QStringLiteral("faction-sheet-world-faction-2"))},
        {"world-era-sheet", worldScene(QStringLiteral("Timeline"), QStringLiteral("world-era-2"), AssetType::timeline),
         worldShows(QStringLiteral("era-sheet-world-era-2"))},
        {"world-relationships", worldScene(QStringLiteral("Relationships"), std::nullopt, AssetType::faction),
         worldShows(QStringLiteral("world-board-Relationship Map"))},
        {"world-locations-empty", [this] {
           const QString empty = createPackage().projectId();
           blockingWait(container->notifier(projectSessionProvider)->openProject(empty));
           return new WorldbuildingBody(*container, std::nullopt, AssetType::environment, QStringLiteral("Locations"));
         }, worldShows(QStringLiteral("world-board-first-slot-Locations"))},
        // The explorer over a project with one of everything, a character
        // selected; the module and create dialogs.
        {"explorer-sample-project", [shell = shellFor(explorerSampleProject())] { return shell(); },
         [this](QWidget* root) {
           if (root->findChild<QWidget*>(QStringLiteral("explorer-row-tour-c2")) == nullptr) return false;
           if (!container->read(selectionProvider)) {
             container->notifier(selectionProvider)
                 ->select(SelectionModel{QStringLiteral("tour-c2"), AssetType::character, *openProjectId()});
             focusExplorerAsset(*container, AssetType::character);
             return false;
           }
           return true;
         },
         [this] { blockingWait(container->notifier(projectSessionProvider)->closeProject()); }},
        {"explorer-sidebar-modules-dialog", [] {
           ProjectSidebarModulePreferences current;
           current.weapons = true;
           return dialogScene(new SidebarModulesDialog(current, nullptr));
         }},
        {"explorer-create-asset-dialog", [] {
           auto* dialog = new CreateExplorerAssetDialog(std::nullopt, nullptr);
           auto* type = dialog->findChild<QComboBox*>(QStringLiteral("create-asset-type"));
           type->setCurrentIndex(type->findText(QStringLiteral("Creature / Companion")));
           dialog->findChild<QLineEdit*>(QStringLiteral("create-asset-name"))->setText(QStringLiteral("Naga Api"));
           return dialogScene(dialog);
         }},
    };
  }

  // The inspector scenes' project, opened (and on first use seeded with a
  // character, a weapon, a wardrobe item, a prop, a faction, a story and
  // their relations) before each scene.
  void openInspectorSample() {
    if (m_inspectorProject.isEmpty()) m_inspectorProject = createPackage().projectId();
    const auto session = blockingWait(container->notifier(projectSessionProvider)->openProject(m_inspectorProject));
    ProjectDatabase& database = session->database();
    if (database.assetDao().getById(QStringLiteral("tour-i-c1"))) return;
    const QString project = m_inspectorProject;
    const DateTime created = DateTime::localFromFields(2025, 3, 7, 10);
    const char* const assets[][4] = {
        {"tour-i-c1", "Ilse Varn", "character", "Scout of the salt roads."},
        {"tour-i-c2", "Wren of the Salt Roads", "character", ""},
        {"tour-i-w1", "Tidebreaker", "weapon", ""},
        {"tour-i-d1", "Storm Cloak", "wardrobe", ""},
        {"tour-i-p1", "Brass Compass", "prop", "Points to the nearest tide, not to the north."},
        {"tour-i-f1", "Salt Guild", "faction", "Traders who keep the coast roads open in winter."},
        {"tour-i-s1", "The Salt Roads", "story", ""},
    };
    for (const auto& [id, name, type, description] : assets) {
      auto row = db::AssetsCompanion::insert(id, project, name, type, created, created.addMicroseconds(172800000000LL));
      row.description = QString::fromUtf8(description);
      row.version = QStringLiteral("1.2.0");
      database.insert(row);
    }
    auto character = db::CharactersCompanion::insert("tour-i-c1", project, "Ilse Varn");
    character.alias = QStringLiteral("Scout");
    character.gender = QStringLiteral("Female");
    character.age = std::optional<std::int64_t>(31);
    character.heightCm = std::optional<double>(172.5);
    database.insert(character);
    database.insert(db::CharactersCompanion::insert("tour-i-c2", project, "Wren of the Salt Roads"));
    auto identity = db::CharacterIdentityProfilesCompanion::insert("tour-i-c1");
    identity.faceLock = true;
    identity.bodyLock = true;
    identity.notes = QStringLiteral("Salt-white streak in her hair; a scar across the left brow. Always wears the "
                                    "storm cloak on the road.");
    database.insertOnConflictUpdate(identity);
    for (const char* tag : {"protagonist", "scout", "coastal"}) {
      database.execute(QStringLiteral("INSERT INTO asset_tags (asset_id, tag) VALUES ('tour-i-c1', ?)"), {tag});
    }
    database.insert(db::CharacterReferencesCompanion::insert("tour-i-r1", "tour-i-c1", "face", "refs/ilse.png"));
    auto weapon = db::WeaponsCompanion::insert("tour-i-w1", project, "Tidebreaker");
    weapon.weaponType = QStringLiteral("Glaive");
    weapon.primaryMaterial = QStringLiteral("Sea-iron");
    weapon.energyType = QStringLiteral("Tidal");
    weapon.coreType = QStringLiteral("Pearl core");
    weapon.lengthMm = std::optional<double>(1850);
    database.insert(weapon);
    for (const auto& [id, name, isDefault] : {std::tuple{"tour-i-wv1", "Training", false},
                                              std::tuple{"tour-i-wv2", "Storm-forged", true}}) {
      auto variant = db::WeaponVariantsCompanion::insert(id, "tour-i-w1", name);
      variant.isDefault = isDefault;
      database.insert(variant);
    }
    auto wardrobe = db::WardrobesCompanion::insert("tour-i-d1", project, "Storm Cloak");
    wardrobe.category = QStringLiteral("Outerwear");
    wardrobe.primaryMaterial = QStringLiteral("Oiled wool");
    wardrobe.fabric = QStringLiteral("Double weave");
    wardrobe.fit = QStringLiteral("Loose");
    wardrobe.style = QStringLiteral("Coastal");
    database.insert(wardrobe);
    database.insert(db::WardrobeVariantsCompanion::insert("tour-i-dv1", "tour-i-d1", "Winter"));
    for (const auto& [id, source, target, type] :
         {std::tuple{"tour-i-r1", "tour-i-c1", "tour-i-w1", "uses"}, std::tuple{"tour-i-r2", "tour-i-c1", "tour-i-d1", "wears"},
          std::tuple{"tour-i-r3", "tour-i-w1", "tour-i-f1", "created_by"},
          std::tuple{"tour-i-r4", "tour-i-c2", "tour-i-c1", "ally_of"}}) {
      auto relation = db::AssetRelationsCompanion::insert(id, source, target, type);
      relation.projectId = project;
      database.insert(relation);
    }
    NarrativeAssignmentRepository supports(database, project);
    supports.saveSupport({"tour-i-c1", "tour-i-c2", "tour-i-s1", SupportType::mentor, SupportDuration::permanent,
                          SupportStatus::active});
    supports.saveSupport({"tour-i-c1", "tour-i-f1", "tour-i-s1", SupportType::informant, SupportDuration::recurring,
                          SupportStatus::unspecified});
  }

  // The inspector column as the workspace's right pane shows it, 280 wide.
  std::function<QWidget*()> inspectorScene(const QString& id, AssetType type) {
    return [this, id, type]() -> QWidget* {
      openInspectorSample();
      if (id.isEmpty()) {
        container->notifier(selectionProvider)->clear();
      } else {
        container->notifier(selectionProvider)->select(SelectionModel{id, type, m_inspectorProject});
      }
      auto* frame = new QWidget;
      frame->setFixedSize(280, 720);
      auto* layout = new QVBoxLayout(frame);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(new InspectorPanel(*container));
      return frame;
    };
  }

  std::function<void()> clearSelection = [this] { container->notifier(selectionProvider)->clear(); };

  // Ready once the inspector shows its data, not a loading state.
  static bool inspectorShown(QWidget* root) {
    if (auto* panel = root->findChild<ReferenceInspectorPanel*>()) {
      for (const InspectorProperty& property : panel->visibleProperties()) {
        if (property.value == QStringLiteral("Loading")) return false;
      }
      return true;
    }
    return root->findChild<InspectorFit*>() != nullptr || root->findChild<QWidget*>("empty-inspector") != nullptr;
  }

  std::function<QWidget*()> relationshipSectionsScene() {
    return [this]() -> QWidget* {
      openInspectorSample();
      auto* frame = new QWidget;
      frame->setFixedSize(460, 360);
      frame->setAttribute(Qt::WA_StyledBackground, true);
      setSurfaceRole(frame, QStringLiteral("panel"));
      auto* layout = new QVBoxLayout(frame);
      layout->setContentsMargins(20, 20, 20, 20);
      layout->setSpacing(20);
      layout->addWidget(new RelationSection(*container, QStringLiteral("tour-i-c1")));
      layout->addWidget(new SupportRelationshipSection(*container, QStringLiteral("tour-i-c1")));
      layout->addStretch(1);
      return frame;
    };
  }

  // The centre pane over a project with a novel, two characters, a faction
  // and four eras; `arrange` sets the selection or section it shows.
  std::function<QWidget*()> paneScene(std::function<void(const QString&)> arrange) {
    return [this, arrange]() -> QWidget* {
      if (m_paneProject.isEmpty()) m_paneProject = createPackage().projectId();
      const QString project = m_paneProject;
      const auto session = blockingWait(container->notifier(projectSessionProvider)->openProject(project));
      if (session->database().assetDao().countByProject(project) == 0) seedOverviewSample(session->database(), project);
      container->notifier(selectionProvider)->clear();
      container->notifier(workspaceIntentProvider)->set(std::nullopt);
      if (arrange) arrange(project);
      return new WorkspacePanel(*container);
    };
  }
  std::function<QWidget*()> paneFocused(AssetType type) {
    return paneScene([this, type](const QString& project) {
      container->notifier(selectionProvider)->focusWorkspace(project, type);
    });
  }
  static bool panePosterShown(QWidget* root) { return posterWordsShown(root->findChild<ProjectOverviewPoster*>()); }
  static QWidget* paneWithoutProject() {
    auto folder = std::make_shared<QTemporaryDir>();
    auto providers = std::make_shared<ProviderContainer>(std::vector<ProviderOverride>{
        projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(folder->path()))});
    auto* panel = new WorkspacePanel(*providers);
    QObject::connect(panel, &QObject::destroyed, [providers, folder] {});
    return panel;
  }
  QString m_paneProject;


  // A project holding an asset of every kind the explorer lists, with
  // every optional group on; its id.
  QString explorerSampleProject() {
    const ProjectPackage package = createPackage();
    const QString id = package.projectId();
    QStringList sql;
    const char* const assets[][3] = {
        {"tour-s1", "Lintang Senja", "story"},      {"tour-c1", "Ilse Varn", "character"},
        {"tour-c2", "Wren of the Salt Roads", "character"}, {"tour-c3", "Arlo Penn", "character"},
        {"tour-k1", "Moss Hound", "creature"},      {"tour-k2", "Tamsin", "creature"},
        {"tour-e1", "Harbour of Arrow Reeds", "environment"}, {"tour-e2", "Saltglass Dunes", "environment"},
        {"tour-w1", "Storm Cloak", "wardrobe"},     {"tour-a1", "Drake Scale Mail", "armor"},
        {"tour-x1", "Tide Compass", "accessory"},   {"tour-v1", "Reedblade", "weapon"},
        {"tour-p1", "Sealed Letter", "prop"}};
    for (const auto& [asset, name, type] : assets) {
      sql << QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                            "VALUES ('%1', '%2', '%3', '%4', 0, 0);")
                 .arg(QLatin1String(asset), id, QLatin1String(name), QLatin1String(type));
    }
    sql << QStringLiteral("INSERT INTO stories (asset_id, project_id, title, genre) VALUES ('tour-s1', '%1', "
                          "'Lintang Senja', 'Epic Fantasy');").arg(id);
    for (const char* character : {"tour-c1", "tour-c2", "tour-c3"}) {
      sql << QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) SELECT id, project_id, name "
                            "FROM assets WHERE id = '%1';").arg(QLatin1String(character));
    }
    sql << QStringLiteral("INSERT INTO creatures (asset_id, project_id, name, category) VALUES ('tour-k1', '%1', "
                          "'Moss Hound', 'animal'), ('tour-k2', '%1', 'Tamsin', 'companion');").arg(id);
    sql << QStringLiteral("INSERT INTO environments (asset_id, project_id, name) VALUES ('tour-e1', '%1', "
                          "'Harbour of Arrow Reeds'), ('tour-e2', '%1', 'Saltglass Dunes');").arg(id);
    sql << QStringLiteral("INSERT INTO wardrobes (asset_id, project_id, name) VALUES ('tour-w1', '%1', "
                          "'Storm Cloak');").arg(id);
    sql << QStringLiteral("INSERT INTO weapons (asset_id, project_id, name) VALUES ('tour-v1', '%1', "
                          "'Reedblade');").arg(id);
    sql << QStringLiteral("INSERT INTO props (asset_id, project_id, name, category) VALUES ('tour-p1', '%1', "
                          "'Sealed Letter', 'other');").arg(id);
    testing::sqliteShell(package.databaseFile(), sql.join(QLatin1Char('\n')));
    return id;
  }

  // A dialog drawn inside a plain frame, as the app shows it over a window.
  static QWidget* dialogScene(QDialog* dialog) {
    auto* frame = new QWidget;
    auto* column = new QVBoxLayout(frame);
    dialog->setWindowFlags(Qt::Widget);
    dialog->setAutoFillBackground(true);
    column->addWidget(dialog, 0, Qt::AlignCenter);
    return frame;
  }

  // Ready once the open workspace shows three named tabs and, with a query,
  // the search sheet has run it.
  std::function<bool(QWidget*)> workspaceWith(const QString& query) {
    auto step = std::make_shared<int>(0);
    return [this, query, step](QWidget* root) {
      const auto value = container->read(projectSessionProvider);
      const std::shared_ptr<ProjectSession> session = value.valueOrNull() ? *value.valueOrNull() : nullptr;
      if (session == nullptr || root->findChild<QWidget*>(QStringLiteral("top-bar-search")) == nullptr) return false;
      if (*step == 0) {
        const char* const assets[][3] = {{"tour-c1", "Ilse Varn", "character"},
                                         {"tour-e1", "Harbour of Arrow Reeds", "environment"},
                                         {"tour-p1", "Tidal Arcana", "powerSystem"},
                                         {"tour-c2", "Wren of the Salt Roads", "character"}};
        for (const auto& [id, name, type] : assets) {
          session->database().execute(
              QStringLiteral("INSERT OR IGNORE INTO assets (id, project_id, name, type, created_at, updated_at) "
                             "VALUES (?, ?, ?, ?, 0, 0)"),
              {id, m_project, name, type});
        }
        for (const auto& [id, name, type] : assets) {
          if (QLatin1String(id) == "tour-c2") continue;
          container->notifier(selectionProvider)
              ->select(SelectionModel{id, *assetTypeFromName(QString::fromUtf8(type)), m_project});
        }
        *step = 1;
        return false;
      }
      if (query.isEmpty()) return true;
      auto* sheet = root->findChild<GlobalSearchSheet*>();
      if (*step == 1) {
        root->findChild<QAbstractButton*>(QStringLiteral("top-bar-search"))->click();
        *step = 2;
        return false;
      }
      if (sheet == nullptr) return false;
      if (*step == 2) {
        sheet->field()->setText(query);
        root->findChild<QPushButton*>(QStringLiteral("global-search-button"))->click();
        *step = 3;
        return false;
      }
      // Nothing found leaves the prompt: a few turns for the search to end.
      return !sheet->hits().isEmpty() || ++*step > 8;
    };
  }

  // Ready once the shell's project is open and `arrange`, run on its layout shell, says the layout is set.
  static std::function<bool(QWidget*)> layoutArranged(std::function<bool(QWidget*)> open,
                                                     std::function<bool(QWidget*)> arrange) {
    return [open, arrange](QWidget* root) {
      WorkspaceLayoutShell* shell = nullptr;
      for (auto* candidate : root->findChildren<WorkspaceLayoutShell*>()) {
        if (candidate->isVisible()) shell = candidate;
      }
      return open(root) && shell != nullptr && arrange(shell);
    };
  }

  // The dashboard over its own providers: sample projects with painted
  // covers (or none), an offline session, no AI keys and held carousel timers.
  static QWidget* dashboardScene(bool withProjects, QSize size) {
    struct Library {
      QTemporaryDir folder;
      std::shared_ptr<testing::ListedProjects> listed = std::make_shared<testing::ListedProjects>();
      testing::FakeTimerSource timers;
      std::unique_ptr<ProviderContainer> providers;
    };
    auto library = std::make_shared<Library>();
    if (withProjects) {
      const char* names[] = {"The Salt Roads", "Ashes of Talvenor", "Lanterns Under Ice", "Kabut di Lembah",
                             "The Glass Orchard"};
      for (int i = 0; i < 5; ++i) {
        const QString id = QStringLiteral("sample-%1").arg(i);
        const QString package = library->folder.filePath(id + QStringLiteral(".zelkproject"));
        QDir().mkpath(package);
        std::optional<QString> cover;
        if (i != 3) {
          QImage image(400, 600, QImage::Format_RGB32);
          QPainter painter(&image);
          QLinearGradient gradient(0, 0, 400, 600);
          gradient.setColorAt(0, QColor::fromHsv(30 + i * 70, 120, 210));
          gradient.setColorAt(1, QColor::fromHsv(200 + i * 40, 180, 70));
          painter.fillRect(image.rect(), gradient);
          painter.setPen(QColor(255, 255, 255, 220));
          painter.setFont(QFont(QString(), 28, QFont::Bold));
          painter.drawText(image.rect().adjusted(30, 0, -30, -160), Qt::AlignCenter | Qt::TextWordWrap,
                           QString::fromUtf8(names[i]));
          painter.end();
          image.save(package + QStringLiteral("/cover.png"));
          cover = QStringLiteral("cover.png");
        }
        library->listed->projects.push_back(testing::listedProject(
            id, QString::fromUtf8(names[i]), 20 - i, cover, package,
            i == 0 ? QStringLiteral("A salt merchant's daughter maps the roads her mother vanished on.") : QString()));
      }
    }
    library->providers = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(library->folder.filePath("root"))),
        initialAuthSessionProvider.overrideWithValue(std::optional<AuthSession>(AuthSession::offline())),
        projectRepositoryProvider.overrideWithValue(library->listed),
        dashboardCredentialStoreProvider.overrideWithValue(std::make_shared<testing::InMemoryCredentialStore>()),
        heroCarouselTimerSourceProvider.overrideWithValue(&library->timers),
    });
    auto* frame = new QWidget;
    frame->setFixedSize(size);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DashboardScreen(*library->providers, {}));
    QObject::connect(frame, &QObject::destroyed, [library] {});
    return frame;
  }
  static bool dashboardCoversShown(QWidget* root) {
    const QList<CoverImageView*> views = root->findChildren<CoverImageView*>();
    return !views.isEmpty() && std::all_of(views.begin(), views.end(), [](CoverImageView* view) {
      return !view->isVisible() || view->showsImage() || view->showsFallbackImage();
    });
  }

  // A resilience view (the task centre without one) over a project with two
  // backups, a trashed file and an orphan.
  std::function<QWidget*()> centreScene(std::optional<ProjectResilienceView> view) {
    return [this, view]() -> QWidget* {
      if (m_centreProject.isEmpty()) m_centreProject = createPackage().projectId();
      const std::shared_ptr<ProjectSession> session =
          blockingWait(container->notifier(projectSessionProvider)->openProject(m_centreProject));
      if (resilienceRepositoryOf(session->database()).backupsFor(m_centreProject).empty()) {
        const QString root = session->package().root();
        writeTextFile(root + "/assets/images/stray.png", QByteArray(2048, 's'));
        writeTextFile(root + "/assets/images/kept.png", QByteArray(4096, 'k'));
        blockingWait(ProjectTrashService(session->package()).moveToTrash(root + "/assets/images/kept.png"));
        for (int i = 0; i < 2; ++i) blockingWait(ProjectResilienceController(session).createBackup());
      }
      if (!view) return new ProjectTaskCenterScreen(*container);
      return new ProjectResilienceWorkspaceScreen(*container, *view);
    };
  }
  static bool centreScanned(QWidget* widget) {
    auto* screen = qobject_cast<ProjectResilienceWorkspaceScreen*>(widget);
    return screen != nullptr && screen->snapshot().has_value() && !screen->isBusy();
  }
  QString m_centreProject;

  // Saves the picture; an empty string when it is fine, else what is wrong.
  QString take(QWidget* widget, const QString& theme, const QString& name) {
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(m_folder + '/' + theme);
    if (!image.save(m_folder + '/' + theme + '/' + name + ".png")) return QStringLiteral("the picture was not saved");
    if (inkShare(image) < kMinimumInkShare) return QStringLiteral("an empty area");
    return {};
  }

  QString m_folder;
  QTemporaryDir m_temporary;
  QString m_inspectorProject;
  QString m_project;
};

TEST_F(Tour, EveryRouteAndFrameStateInLightAndDark) {
  AppRouteContext context;
  context.providers = container.get();
  std::cout << "Tour pictures: " << m_folder.toStdString() << std::endl;
  for (const auto& [theme, data] : {std::pair{QStringLiteral("light"), lightTheme(ZelkThemeVariant::zelkPurple)},
                                    std::pair{QStringLiteral("dark"), darkTheme(ZelkThemeVariant::zelkPurple)}}) {
    ZelkThemeContext::instance().apply(data);
    const std::vector<AppRoute> table = appRoutes(context);
    for (std::size_t index = 0; index < table.size(); ++index) {
      const QString pattern = table[index].pattern.text();
      SCOPED_TRACE((theme + ' ' + pattern).toStdString());
      QString error;
      const std::optional<QString> location = sampleLocation(pattern, error);
      ASSERT_TRUE(location.has_value()) << error.toStdString();

      AppRouterConfig config;
      config.routes = appRoutes(context);
      config.initialLocation = *location;
      AppRouter tourRouter(std::move(config));
      RouterView view;
      view.resize(kWindowSize);
      try {
        view.setRouter(&tourRouter);
        view.show();
        ASSERT_TRUE(waitUntil([&] { return settled(&view); }));
        testing::drainEvents();
      } catch (...) {
        ADD_FAILURE() << "threw: " << errorText(std::current_exception()).toStdString();
        continue;
      }
      ASSERT_NE(tourRouter.currentPage(), nullptr);
      EXPECT_FALSE(tourRouter.currentPage()->isFailure()) << tourRouter.currentPage()->error.toStdString();
      QWidget* page = view.currentPageWidget();
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(qobject_cast<RouterErrorPage*>(page), nullptr);
      const QString name = QStringLiteral("%1-%2").arg(index + 1, 3, 10, QChar('0')).arg(slug(pattern));
      const QString problem = take(&view, theme, name);
      EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
      view.setRouter(nullptr);
    }
    // The state being shown is settled before the next theme, so every scene
    // starts afresh.
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
  }

  for (const auto& [theme, data] : {std::pair{QStringLiteral("light"), lightTheme(ZelkThemeVariant::zelkPurple)},
                                    std::pair{QStringLiteral("dark"), darkTheme(ZelkThemeVariant::zelkPurple)}}) {
    ZelkThemeContext::instance().apply(data);
    for (const TourScene& scene : scenes()) {
      SCOPED_TRACE((theme + ' ' + scene.name).toStdString());
      std::unique_ptr<QWidget> widget(scene.make());
      widget->resize(kWindowSize);
      widget->show();
      ASSERT_TRUE(waitUntil([&] { return scene.ready(widget.get()); }));
      testing::drainEvents();
      const QString problem = take(widget.get(), theme, QStringLiteral("scene-") + scene.name);
      EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
      scene.after();
    }
    manager->holds.clear();
  }
}

}  // namespace
}  // namespace zelk
