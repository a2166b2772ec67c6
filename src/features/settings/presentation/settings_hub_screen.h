#pragma once
// The app's settings page: four sections (general, appearance, sidebar and
// workspace, about and diagnostics) with links to the theme, storage,
// projects and project diagnostics screens. The sidebar section and the
// diagnostics link depend on whether a project is open.
#include <QWidget>

#include <functional>
#include <optional>

namespace zelk {

class ProviderContainer;
class ProviderWatcher;
class SettingsListTile;
class SettingsSection;

class SettingsHubScreen final : public QWidget {
  Q_OBJECT

 public:
  // `push` opens a location on top of the hub. The container must outlive
  // the screen.
  SettingsHubScreen(ProviderContainer& providers, std::function<void(const QString&)> push,
                    QWidget* parent = nullptr);

  // "windows", "linux", "macos": the operating system as the runtime names it.
  static QString operatingSystem();

 private:
  void refresh();
  void rebuildSidebarRow(const std::optional<QString>& projectId);
  void rebuildAboutRows(bool projectOpen);

  ProviderWatcher* m_watcher;
  std::function<void(const QString&)> m_push;
  SettingsSection* m_sidebar;
  SettingsSection* m_about;
  SettingsListTile* m_sidebarStatus = nullptr;
  std::optional<QString> m_shownProject;
  bool m_built = false;
};

}  // namespace zelk
