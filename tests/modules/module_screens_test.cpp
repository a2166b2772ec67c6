// The module hub and the plugin manager: what they list, where a tile leads,
// their empty state, and pictures of both themes.
#include "app/modules/module_catalog.h"
#include "app/modules/module_hub_screen.h"
#include "app/modules/module_tile.h"
#include "app/plugins/plugin_manager_screen.h"
#include "app/router/not_built_yet_page.h"
#include "core/plugin/demo_plugin.h"
#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"

#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace zelk {
namespace {

QStringList texts(const QList<QLabel*>& labels) {
  QStringList result;
  for (const QLabel* label : labels) result << label->text();
  return result;
}

// Where the pictures of these screens go: ZELK_SCREENSHOT_DIR, else a folder
// under the system's temporary folder.
QString pictureFolder() {
  QString folder = qEnvironmentVariable("ZELK_SCREENSHOT_DIR");
  if (folder.isEmpty()) folder = QDir::tempPath() + QStringLiteral("/zelk-module-screens");
  // Creates missing parent folders too and succeeds if the folder exists, so a repeated run writes
  // over the earlier pictures.
  QDir().mkpath(folder);
  return folder;
}

// Every test starts in the light theme. The reset afterwards keeps a theme applied by one test
// from reaching the next, since the context is a single shared instance.
class ModuleScreens : public ::testing::Test {
 protected:
  void SetUp() override { ZelkThemeContext::instance().apply(ZelkTheme::light()); }
  void TearDown() override { ZelkThemeContext::instance().reset(); }
};

// The share of the first group heading's text pixels (those that differ from
// the page) drawn in `ink`.
double headingInk(QWidget& hub, const QImage& image, const QColor& ink) {
  const QLabel* group = hub.findChild<QLabel*>("module-hub-group");
  // The label's box in the hub's coordinates, used directly as image coordinates. This fits an
  // image with one pixel per widget unit.
  const QRect box(group->mapTo(&hub, QPoint(0, 0)), group->size());
  // The top left corner of the label is taken as the page colour, so no glyph may reach that
  // pixel.
  const QColor page = image.pixelColor(box.topLeft());
  int text = 0;
  int inked = 0;
  // The bottom and right of a QRect are its last row and column, so both loops include them.
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel == page) continue;
      ++text;
      // Antialiased edges blend the ink into the page; each channel stays
      // between the two.
      const auto between = [](int value, int a, int b) {
        return value >= std::min(a, b) - 2 && value <= std::max(a, b) + 2;
      };
      // A pixel counts only if all three channels lie between ink and page, with 2 to spare for
      // rounding. With 100 in the ink and 240 in the page, a channel may be anything from 98 to
      // 242. The result is a bool, added as 0 or 1.
      inked += between(pixel.red(), ink.red(), page.red()) && between(pixel.green(), ink.green(), page.green()) &&
               between(pixel.blue(), ink.blue(), page.blue());
    }
  }
  // A heading without any text pixels yields 0, so a blank heading fails the checks for 1.0 and
  // nothing is divided by zero.
  return text == 0 ? 0.0 : double(inked) / text;
}

// Headings drawn before a theme change take the new theme's accent.
TEST_F(ModuleScreens, GroupHeadingsFollowAThemeChange) {
  ModuleHubScreen hub([](const QString&) {});
  hub.resize(1100, 400);
  hub.show();
  // Lets the headings be drawn in the light theme first, so the loop tests a change and not a
  // first painting.
  QCoreApplication::processEvents();
  // Dark comes first because the fixture has applied light, which makes both rounds real changes.
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    ZelkThemeContext::instance().apply(dark ? ZelkTheme::dark() : ZelkTheme::light());
    QCoreApplication::processEvents();
    // Exactly 1.0 means that every text pixel fits the new accent; a single leftover pixel of the
    // old colour outside the range would lower it.
    EXPECT_EQ(headingInk(hub, hub.grab().toImage(), accentText(ZelkThemeContext::palette())), 1.0);
  }
}

TEST_F(ModuleScreens, HubListsEveryGroupAndItsTilesInCatalogueOrder) {
  ModuleHubScreen hub([](const QString&) {});
  EXPECT_EQ(hub.findChild<QLabel*>("module-hub-heading")->text(), QStringLiteral("ALL MODULES"));
  EXPECT_EQ(hub.findChild<QLabel*>("module-hub-count")->text(), QStringLiteral("82 modules"));
  // The headings are the catalogue's group names in capitals, in catalogue order.
  EXPECT_EQ(texts(hub.findChildren<QLabel*>("module-hub-group")),
            QStringList({"CINEMA & PRODUCTION", "CREATOR", "GAME", "MARKETPLACE", "MULTIVERSE", "RELEASE & PUBLISHING",
                         "WORLD SIMULATION", "PLATFORM", "WORKFLOW & AUTOMATION", "AI TOOLS", "ENGINES", "PROJECT"}));

  QStringList tiles;
  for (const ModuleTile* tile : hub.findChildren<ModuleTile*>()) tiles << tile->objectName();
  QStringList expected;
  for (const ModuleCatalogEntry& entry : moduleCatalog()) expected << QStringLiteral("module-") + entry.id;
  // Comparing complete lists also catches a missing, repeated or misplaced tile.
  EXPECT_EQ(tiles, expected);
}

TEST_F(ModuleScreens, GroupsFollowTheFirstEntryOfEachGroupAndTilesWrap) {
  // Entries of one group apart in the list still share its heading.
  const std::vector<ModuleCatalogEntry> catalog = {
      {"a", "Second", "A", "call_split", "/a", {}}, {"b", "First", "B", "call_split", "/b", {}},
      {"c", "Second", "C", "call_split", "/c", {}}, {"d", "Second", "D", "call_split", "/d", {}}};
  ModuleHubScreen hub(catalog, [](const QString&) {});
  // "Second" leads because entry "a" comes first in the list; the groups are not sorted by name.
  EXPECT_EQ(texts(hub.findChildren<QLabel*>("module-hub-group")), QStringList({"SECOND", "FIRST"}));
  EXPECT_EQ(hub.findChild<QLabel*>("module-hub-count")->text(), QStringLiteral("4 modules"));

  // 24 + 200 + 10 + 200 + 24 leaves no room for a third tile in a row.
  hub.resize(24 + 200 + 10 + 200 + 24 + 40, 600);
  hub.show();
  QCoreApplication::processEvents();
  // Gives a tile's place relative to its parent, so the first tile of a group is at (0, 0)
  // whatever lies above the group.
  const auto at = [&](const char* id) { return hub.findChild<ModuleTile*>(id)->geometry(); };
  EXPECT_EQ(at("module-a").size(), QSize(200, 56));
  EXPECT_EQ(at("module-a").topLeft(), QPoint(0, 0));
  // One tile and one gap to the right: 200 + 10 = 210. The window is 498 wide, and a third tile
  // would need 210 more than the 458 that two take with their margins, so "d" starts the next row
  // at 56 + 10 = 66.
  EXPECT_EQ(at("module-c").topLeft(), QPoint(210, 0));
  EXPECT_EQ(at("module-d").topLeft(), QPoint(0, 66));
  const QWidget* body = hub.findChild<QWidget*>("module-hub-body");
  // Mapped to the body this time, which makes the left margin of 24 visible.
  const QPoint firstTile = hub.findChild<ModuleTile*>("module-a")->mapTo(body, QPoint(0, 0));
  EXPECT_EQ(firstTile.x(), 24);
}

TEST_F(ModuleScreens, TappingATileGoesToTheModulesLocation) {
  QStringList visited;
  // Records each location the hub asks for, so the list compared at the end also shows that every
  // click led to exactly one visit.
  ModuleHubScreen hub([&](const QString& location) { visited << location; });
  hub.resize(1000, 700);
  hub.show();
  for (const char* id :
       {"module-donation", "module-welcome", "module-project-lock", "module-cinema", "module-plugins"}) {
    auto* tile = hub.findChild<ModuleTile*>(id);
    ASSERT_NE(tile, nullptr) << id;
    QTest::mouseClick(tile->card(), Qt::LeftButton);
  }
  EXPECT_EQ(visited, QStringList({"/donation", "/onboarding", "/security/lock", "/modules/cinema", "/plugins"}));
}

TEST_F(ModuleScreens, ALongTitleTakesTwoLinesAndIsCutWithAnEllipsis) {
  const ModuleCatalogEntry shortEntry{"s", "G", "Render", "call_split", "/s", {}};
  const ModuleCatalogEntry longEntry{
      "l", "G", "A title far too long to fit on the two lines a module tile has room for", "call_split", "/l", {}};
  // Neither tile is shown or clicked, so an empty callback will do.
  ModuleTile shortTile(shortEntry, {});
  ModuleTile longTile(longEntry, {});
  EXPECT_EQ(shortTile.titleLines(), QStringList({"Render"}));
  const QStringList lines = longTile.titleLines();
  ASSERT_EQ(lines.size(), 2);
  // The first line is an unchanged beginning of the title; only the last line is shortened, ending
  // in the ellipsis character U+2026.
  EXPECT_TRUE(longEntry.title.startsWith(lines[0]));
  EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
}

TEST_F(ModuleScreens, PluginManagerListsTheDemoPlugin) {
  PluginManagerScreen screen(PluginManagerScreen::installedPlugins());
  EXPECT_EQ(screen.findChild<ZelkAppBar*>()->titleLabel()->text(), QStringLiteral("Plugin Manager"));
  QWidget* row = screen.findChild<QWidget*>(QStringLiteral("plugin-") + DemoPlugin::kId);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->findChild<QLabel*>("plugin-name")->text(), QStringLiteral("Demo Plugin"));
  EXPECT_EQ(row->findChild<QLabel*>("plugin-subtitle")->text(), QStringLiteral("v1.0.0 · Zelk Talvenor"));
  EXPECT_EQ(row->findChild<QLabel*>("plugin-status")->text(), QStringLiteral("installed"));
  // The label for the empty state must not exist at all here, not merely be hidden, since
  // findChild() finds hidden widgets too.
  EXPECT_EQ(screen.findChild<QLabel*>("plugin-manager-empty"), nullptr);
  // A divider belongs between two rows, so a single row has none.
  EXPECT_TRUE(screen.findChildren<QWidget*>("plugin-divider").isEmpty());
}

TEST_F(ModuleScreens, PluginManagerPutsADividerBetweenRowsAndShowsTextsAsWritten) {
  const PluginManifest demo = DemoPlugin().manifest();
  // The name contains markup and the author is empty, to see how the row treats both.
  const PluginManifest other("org.example.other", "<b>Other</b>", "2.1", "", demo.apiVersion(), {}, {}, "builtin");
  PluginManagerScreen screen({PluginDescriptor{demo}, PluginDescriptor{other}});
  const auto dividers = screen.findChildren<QWidget*>("plugin-divider");
  ASSERT_EQ(dividers.size(), 1);
  EXPECT_EQ(dividers.front()->height(), 1);
  QWidget* row = screen.findChild<QWidget*>("plugin-org.example.other");
  ASSERT_NE(row, nullptr);
  // With the default format, QLabel would detect the tags and show bold text; plain text shows
  // them as written.
  EXPECT_EQ(row->findChild<QLabel*>("plugin-name")->textFormat(), Qt::PlainText);
  // The separator stays even when there is no author to follow it.
  EXPECT_EQ(row->findChild<QLabel*>("plugin-subtitle")->text(), QStringLiteral("v2.1 · "));
}

TEST_F(ModuleScreens, PluginManagerWithoutPluginsSaysSo) {
  PluginManagerScreen screen({});
  auto* empty = screen.findChild<QLabel*>("plugin-manager-empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text(), QStringLiteral("Belum ada plugin terpasang."));
  // AlignCenter combines the horizontal and the vertical flag, so the masked value equals it only
  // if both are set.
  EXPECT_EQ(empty->alignment() & Qt::AlignCenter, Qt::AlignCenter);
  EXPECT_TRUE(screen.findChildren<QLabel*>("plugin-name").isEmpty());
}

TEST_F(ModuleScreens, PicturesInBothThemesDrawWithTheThemeColours) {
  const QString folder = pictureFolder();
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    ZelkThemeContext::instance().apply(dark ? ZelkTheme::dark() : ZelkTheme::light());
    // Read after the theme has been applied, so the colours compared below are those of this
    // round.
    const ZelkPalette& palette = ZelkThemeContext::palette();
    const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");

    ModuleHubScreen hub([](const QString&) {});
    hub.resize(1100, 760);
    hub.show();
    QCoreApplication::processEvents();
    const QImage hubImage = hub.grab().toImage();
    EXPECT_TRUE(hubImage.save(folder + QStringLiteral("/module-hub") + suffix));
    // At x = 4 the pixel lies within the left margin of 24, where only the page background is
    // drawn.
    EXPECT_EQ(hubImage.pixelColor(4, 4), palette.background);
    EXPECT_EQ(headingInk(hub, hubImage, accentText(palette)), 1.0);
    // The card's surface shows beside the title, below the icon.
    const ModuleTile* tile = hub.findChild<ModuleTile*>("module-cinema");
    // The point is given in the tile's own coordinates and mapped to the hub, so the check follows
    // the tile wherever the layout puts it.
    const QPoint inside = tile->mapTo(&hub, QPoint(14, 4));
    EXPECT_EQ(hubImage.pixelColor(inside), palette.surface);

    PluginManagerScreen plugins(PluginManagerScreen::installedPlugins());
    plugins.resize(720, 400);
    plugins.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(plugins.grab().toImage().save(folder + QStringLiteral("/plugin-manager") + suffix));
    // The label's colour is read from its palette, because antialiasing leaves few pixels of thin
    // text in the pure colour.
    EXPECT_EQ(plugins.findChild<QLabel*>("plugin-status")->palette().color(QPalette::WindowText), palette.textMuted);

    PluginManagerScreen empty({});
    empty.resize(720, 400);
    empty.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(empty.grab().toImage().save(folder + QStringLiteral("/plugin-manager-empty") + suffix));

    NotBuiltYetPage standIn(QStringLiteral("/modules/cinema"), QStringLiteral("Cinema Workspace"),
                            QStringLiteral("movie_outlined"));
    standIn.resize(720, 400);
    standIn.show();
    QCoreApplication::processEvents();
    const QImage standInImage = standIn.grab().toImage();
    EXPECT_TRUE(standInImage.save(folder + QStringLiteral("/module-stand-in") + suffix));
    EXPECT_EQ(standInImage.pixelColor(4, 4), palette.canvas);
  }
}

}  // namespace
}  // namespace zelk
