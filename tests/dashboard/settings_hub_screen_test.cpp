// The settings hub without and with an open project: its sections, where its
// rows lead and what the sidebar row says of the project's modules.
#include "core/state/provider_container.h"
#include "features/settings/application/sidebar_module_flags.h"
#include "features/settings/presentation/settings_hub_screen.h"
#include "features/settings/presentation/settings_list_tile.h"
#include "features/settings/presentation/settings_section.h"
#include "project_store/persistence/project_session_controller.h"
#include "shell/shell_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::waitUntil;

// Drives the settings hub through simulated clicks and reads back its tiles and the locations it
// asks to open. Each test builds a Hub, whose provider overrides decide whether a project is open
// and how its module flags arrive: held back, delivered or failing. Sections are found by object
// name and rows by their title text, so both are part of what the tests fix. Navigation is only
// recorded, in a list that the screen's callback appends to.
QCoro::Task<SidebarModuleFlags> flagsOf(SharedFuture<SidebarModuleFlags> flags) { co_return co_await flags; }

QCoro::Task<SidebarModuleFlags> unreadableFlags(Ref, QString) {
  // The co_return below is never reached, but it makes this function a coroutine, so the error is
  // kept in the task and surfaces when that is awaited instead of being thrown at the call.
  throw StateError(QStringLiteral("sidebar_modules.json unreadable"));
  co_return SidebarModuleFlags{};
}

// A shown hub screen with its own container. The screen keeps using the container and the pushed
// list, so both are declared before it: they are built first and destroyed last.
struct Hub {
  explicit Hub(std::vector<ProviderOverride> overrides)
      : providers(std::move(overrides)),
        screen(providers, [this](const QString& location) { pushed << location; }) {
    screen.resize(700, 1000);
    screen.show();
    testing::drainEvents();
  }

  SettingsSection* section(const char* key) { return screen.findChild<SettingsSection*>(QString::fromUtf8(key)); }

  // Titles in the order findChildren returns them, including rows of a collapsed section, since
  // the search does not look at visibility. The key must name an existing section, as the result
  // is used without a null check.
  QStringList titles(const char* key) {
    QStringList out;
    for (SettingsListTile* tile : section(key)->body()->findChildren<SettingsListTile*>()) {
      out << tile->titleLabel()->text();
    }
    return out;
  }

  // The first row with exactly this title, or null if the section has none. The section itself
  // must exist.
  SettingsListTile* tile(const char* key, const QString& title) {
    for (SettingsListTile* tile : section(key)->body()->findChildren<SettingsListTile*>()) {
      if (tile->titleLabel()->text() == title) return tile;
    }
    return nullptr;
  }

  ProviderContainer providers;
  QStringList pushed;
  SettingsHubScreen screen;
};

TEST(SettingsHub, WithoutAProjectOffersTheWayToProjects) {
  Hub hub({});
  QStringList expanded;
  for (const char* key : {"settings-hub-general", "settings-hub-appearance", "settings-hub-sidebar",
                          "settings-hub-about"}) {
    // Stops the test on a missing section, because the next line and the helpers dereference it.
    ASSERT_NE(hub.section(key), nullptr) << key;
    if (hub.section(key)->isExpanded()) expanded << key;
  }
  EXPECT_EQ(expanded, QStringList{"settings-hub-about"});
  EXPECT_EQ(hub.titles("settings-hub-about"),
            QStringList({"Versi", "Platform", "Storage diagnostik", "Lokasi penyimpanan kustom"}));
  EXPECT_EQ(hub.tile("settings-hub-about", "Platform")->subtitleLabel()->text(), QStringLiteral("linux"));
  EXPECT_FALSE(hub.tile("settings-hub-about", "Storage diagnostik")->subtitleLabel()->text().isEmpty());

  // Rows without an action lead nowhere; the others push their screen.
  struct Case {
    const char* section;
    QString title;
    QStringList pushed;
  };
  const std::vector<Case> cases = {
      {"settings-hub-about", "Versi", {}},
      {"settings-hub-general", "Bahasa UI", {}},
      {"settings-hub-about", "Lokasi penyimpanan kustom", {"/settings/storage-locations"}},
      {"settings-hub-appearance", "Theme", {"/theme-settings"}},
      {"settings-hub-sidebar", "Buka proyek untuk mengatur modul sidebar", {"/projects"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    // Each row is judged by its own pushes alone, so an empty expected list really means that the
    // click led nowhere.
    hub.pushed.clear();
    // Only the about section starts open. The others are expanded and the pending events run
    // first, so that the row is laid out when the click is sent to it.
    hub.section(c.section)->setExpanded(true);
    testing::drainEvents();
    SettingsListTile* row = hub.tile(c.section, c.title);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(hub.pushed, c.pushed);
  }
}

TEST(SettingsHub, WithAProjectShowsItsModulesAndDiagnostics) {
  // Declared before the hub, since the override refers to it and may be called for as long as the
  // hub lives.
  Completer<SidebarModuleFlags> flags;
  Hub hub({currentProjectIdProvider.overrideWithValue(QStringLiteral("saga")),
           sidebarModuleFlagsProvider.overrideWith([&flags](Ref, QString) { return flagsOf(flags.future()); })});
  EXPECT_EQ(hub.titles("settings-hub-about"), QStringList({"Versi", "Platform", "Storage diagnostik",
                                                           "Lokasi penyimpanan kustom", "Diagnostik proyek"}));
  QTest::mouseClick(hub.tile("settings-hub-about", "Diagnostik proyek"), Qt::LeftButton);
  EXPECT_EQ(hub.pushed, QStringList{"/project-diagnostics"});

  // The flags are still pending here, so the section shows its loading row. Completing them below
  // swaps that row for the summary.
  EXPECT_EQ(hub.titles("settings-hub-sidebar"), QStringList{"Memuat preferensi modul..."});
  flags.complete(SidebarModuleFlags{true, false, false});
  ASSERT_TRUE(waitUntil([&] { return hub.titles("settings-hub-sidebar") == QStringList{"Modul sidebar proyek ini"}; }));
  SettingsListTile* row = hub.tile("settings-hub-sidebar", "Modul sidebar proyek ini");
  // The three flags appear in the order they were given: true, false, false reads as Aktif,
  // Nonaktif, Nonaktif.
  EXPECT_EQ(row->subtitleLabel()->text(),
            QStringLiteral("Wardrobe: Aktif, Weapons: Nonaktif, Story Items: Nonaktif. Ubah dari \"Configure sidebar "
                           "modules\" di Explorer."));
  hub.pushed.clear();
  QTest::mouseClick(row, Qt::LeftButton);
  // The row only tells the user where to change the modules, so a click on it must push nothing.
  EXPECT_TRUE(hub.pushed.isEmpty());
}

TEST(SettingsHub, UnreadableModulePreferencesSaySo) {
  // The override fails when awaited, and the section must turn that into a row of its own instead
  // of staying on the loading text.
  Hub hub({currentProjectIdProvider.overrideWithValue(QStringLiteral("saga")),
           sidebarModuleFlagsProvider.overrideWith(unreadableFlags)});
  ASSERT_TRUE(waitUntil(
      [&] { return hub.titles("settings-hub-sidebar") == QStringList{"Preferensi modul tidak dapat dibaca"}; }));
  EXPECT_EQ(hub.tile("settings-hub-sidebar", "Preferensi modul tidak dapat dibaca")->subtitleLabel()->text(),
            QStringLiteral("Atur ulang dari \"Configure sidebar modules\" di Explorer."));
}

}  // namespace
}  // namespace zelk
