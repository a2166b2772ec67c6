/*
 * Builds the settings page and keeps two of its sections in step with the open project. The
 * constructor creates the fixed rows and the scroll area, then runs the first refresh; later
 * refreshes come through the provider watcher. refresh() rebuilds the project-dependent rows only
 * when the project changes, and otherwise just rewrites the texts of the sidebar status row. Links
 * leave the page by handing a location to the push callback.
 */
#include "features/settings/presentation/settings_hub_screen.h"

#include "core/platform/bootstrap_directories.h"
#include "core/platform/well_known_folders.h"
#include "core/state/provider_watcher.h"
#include "design_system/zelk_app_bar.h"
#include "features/settings/application/sidebar_module_flags.h"
#include "features/settings/presentation/settings_list_tile.h"
#include "features/settings/presentation/settings_section.h"
#include "project_store/persistence/project_session_controller.h"

#include <QLabel>
#include <QScrollArea>
#include <QSysInfo>
#include <QVBoxLayout>

namespace zelk {

namespace {

QString onOff(bool on) { return on ? QStringLiteral("Aktif") : QStringLiteral("Nonaktif"); }

// The folder lookup object is created once, while the path itself is resolved again on each call.
QString storageRoot() {
  static const StandardWellKnownFolders folders;
  return BootstrapDirectories::resolve(folders).stateDirectory;
}

}  // namespace

// Chosen at compile time. Android must be tested before Linux, because Qt defines Q_OS_LINUX on
// Android too.
QString SettingsHubScreen::operatingSystem() {
#if defined(Q_OS_WIN)
  return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("macos");
#elif defined(Q_OS_ANDROID)
  return QStringLiteral("android");
#elif defined(Q_OS_LINUX)
  return QStringLiteral("linux");
#else
  return QSysInfo::kernelType();
#endif
}

// The push callback must not be empty: the link rows call it without a check, and an empty
// std::function throws when called. The watcher's callback uses the sections, which are created
// after the watcher.
SettingsHubScreen::SettingsHubScreen(ProviderContainer& providers, std::function<void(const QString&)> push,
                                     QWidget* parent)
    : QWidget(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_push(std::move(push)),
      m_sidebar(new SettingsSection(QStringLiteral("Sidebar & Workspace"), false)),
      m_about(new SettingsSection(QStringLiteral("About & Diagnostics"), true)) {
  setObjectName(QStringLiteral("SettingsHubScreen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new ZelkAppBar(QStringLiteral("Settings")));

  auto* general = new SettingsSection(QStringLiteral("General"), false);
  general->setObjectName(QStringLiteral("settings-hub-general"));
  general->addRow(new SettingsListTile(
      QStringLiteral("language_outlined"), QStringLiteral("Bahasa UI"),
      QStringLiteral("Indonesia (beta). Paket lokalisasi bahasa lain masih direncanakan; pengaturan bahasa akan aktif "
                     "ketika lokalisasi tersedia.")));
  auto* appearance = new SettingsSection(QStringLiteral("Appearance"), false);
  appearance->setObjectName(QStringLiteral("settings-hub-appearance"));
  appearance->addRow(new SettingsListTile(
      QStringLiteral("dark_mode_outlined"), QStringLiteral("Theme"), QStringLiteral("Dark, Light, dan System."),
      [this] { m_push(QStringLiteral("/theme-settings")); }, true));
  m_sidebar->setObjectName(QStringLiteral("settings-hub-sidebar"));
  m_about->setObjectName(QStringLiteral("settings-hub-about"));

  auto* body = new QWidget;
  auto* list = new QVBoxLayout(body);
  list->setContentsMargins(0, 8, 0, 16);
  list->setSpacing(0);
  // The order of this list is the order on screen, and adding the sections to the layout gives
  // them to the body widget.
  for (SettingsSection* section : {general, appearance, m_sidebar, m_about}) list->addWidget(section);
  list->addStretch();
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(body);
  layout->addWidget(scroll, 1);
  // Comes last, since refresh() fills m_sidebar and m_about and needs both to exist.
  m_watcher->refreshNow();
}

// Example: with no project, the hint row is shown and the function returns early. When a project
// opens, both sections are rebuilt and the status row appears; when its flags arrive, the project
// is unchanged, so only the row's texts are replaced.
void SettingsHubScreen::refresh() {
  const std::optional<QString> projectId = m_watcher->watch(currentProjectIdProvider);
  // m_built covers the first run: with no project open, projectId equals the initially empty
  // m_shownProject, and the comparison alone would leave both sections without rows.
  if (!m_built || projectId != m_shownProject) {
    rebuildSidebarRow(projectId);
    rebuildAboutRows(projectId.has_value());
    m_shownProject = projectId;
    m_built = true;
  }
  // Past this point a project is open and its status row exists, so the flags are watched only for
  // a real project id.
  if (!projectId || m_sidebarStatus == nullptr) return;
  const AsyncValue<SidebarModuleFlags> flags = m_watcher->watch(sidebarModuleFlagsProvider(*projectId));
  // An error is shown only once no load is running. While a load runs after an error, the branches
  // below show a value if there is one, or else the loading text.
  if (flags.isError() && !flags.isLoading()) {
    m_sidebarStatus->setTexts(QStringLiteral("Preferensi modul tidak dapat dibaca"),
                              QStringLiteral("Atur ulang dari \"Configure sidebar modules\" di Explorer."));
  } else if (const SidebarModuleFlags* value = flags.valueOrNull()) {
    m_sidebarStatus->setTexts(QStringLiteral("Modul sidebar proyek ini"),
                              QStringLiteral("Wardrobe: ") + onOff(value->wardrobe) + QStringLiteral(", Weapons: ") +
                                  onOff(value->weapons) + QStringLiteral(", Story Items: ") +
                                  onOff(value->storyItems) +
                                  QStringLiteral(". Ubah dari \"Configure sidebar modules\" di Explorer."));
  } else {
    m_sidebarStatus->setTexts(QStringLiteral("Memuat preferensi modul..."), {});
  }
}

void SettingsHubScreen::rebuildSidebarRow(const std::optional<QString>& projectId) {
  // Clearing removes the row that m_sidebarStatus pointed to, so the pointer is reset at once;
  // refresh() takes null to mean that there is no status row.
  m_sidebar->clearRows();
  m_sidebarStatus = nullptr;
  if (!projectId) {
    m_sidebar->addRow(new SettingsListTile(
        QStringLiteral("folder_open_outlined"), QStringLiteral("Buka proyek untuk mengatur modul sidebar"),
        QStringLiteral("Preferensi modul Explorer (Wardrobe, Weapons, Story Items) tersimpan per proyek di "
                       "manifest/sidebar_modules.json. Buka proyek lewat halaman Projects, lalu atur dari \"Configure "
                       "sidebar modules\" di Explorer."),
        [this] { m_push(QStringLiteral("/projects")); }));
    return;
  }
  // Starts with the loading text and is kept in m_sidebarStatus, so refresh() can change its texts
  // later without building a new row.
  m_sidebarStatus = new SettingsListTile(QStringLiteral("tune"), QStringLiteral("Memuat preferensi modul..."));
  m_sidebarStatus->setObjectName(QStringLiteral("settings-hub-sidebar-status"));
  m_sidebar->addRow(m_sidebarStatus);
}

// Clears and refills the whole section, although only the last row depends on projectOpen.
// Switching from one open project to another also comes through here and gives the same set of
// rows.
void SettingsHubScreen::rebuildAboutRows(bool projectOpen) {
  m_about->clearRows();
  m_about->addRow(new SettingsListTile(QStringLiteral("info_outline"), QStringLiteral("Versi"),
                                       QStringLiteral("1.2.0-rc.3")));
  m_about->addRow(new SettingsListTile(QStringLiteral("devices_outlined"), QStringLiteral("Platform"),
                                       operatingSystem()));
  // The state folder resolves at once and never fails, so the row never
  // needs its loading text here.
  auto* storage = new SettingsListTile(QStringLiteral("storage_outlined"), QStringLiteral("Storage diagnostik"),
                                       storageRoot());
  storage->setObjectName(QStringLiteral("settings-hub-storage-diagnostics"));
  // Lets the user select the path with the mouse in order to copy it.
  storage->subtitleLabel()->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_about->addRow(storage);
  m_about->addRow(new SettingsListTile(
      QStringLiteral("folder_copy_outlined"), QStringLiteral("Lokasi penyimpanan kustom"),
      QStringLiteral("Set, relink, dan uji lokasi penyimpanan proyek."),
      [this] { m_push(QStringLiteral("/settings/storage-locations")); }, true));
  // The diagnostics page concerns the active project, so its link is left out when none is open.
  if (projectOpen) {
    m_about->addRow(new SettingsListTile(
        QStringLiteral("monitor_heart_outlined"), QStringLiteral("Diagnostik proyek"),
        QStringLiteral("Buka kesehatan proyek aktif."), [this] { m_push(QStringLiteral("/project-diagnostics")); },
        true));
  }
}

}  // namespace zelk
