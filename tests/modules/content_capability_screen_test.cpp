// The capability matrix as a user reaches it through the desktop shell, the
// widths its layout changes at, and the engine pages the module hub opens.
#include "app/modules/module_hub_screen.h"
#include "app/modules/module_tile.h"
#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/not_built_yet_page.h"
#include "app/router/router_view.h"
#include "design_system/zelk_card.h"
#include "features/content_capabilities/domain/content_capability_catalog.h"
#include "features/content_capabilities/presentation/content_capability_matrix_screen.h"
#include "features/content_capabilities/presentation/content_capability_views.h"
#include "features/engines/presentation/engine_panel.h"
#include "projects/screen_window.h"
#include "shell/shell_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

namespace zelk {
namespace {

using testing::waitUntil;

class CapabilityJourney : public testing::ShellTest {
 protected:
  ~CapabilityJourney() override {
    if (view != nullptr) view->setRouter(nullptr);
    window.reset();
    appRouter.reset();
    testing::drainEvents();
  }

  void startApp(const QString& location) {
    window = std::make_unique<testing::ScreenWindow>();
    AppRouterConfig config;
    AppRouteContext context;
    context.providers = container.get();
    config.routes = appRoutes(context);
    config.initialLocation = location;
    appRouter = std::make_unique<AppRouter>(std::move(config));
    view = window->show(new RouterView);
    view->setRouter(appRouter.get());
  }
  template <class W>
  W* find(const QString& name = {}) {
    W* found = nullptr;
    waitUntil([&] { return (found = window->window.findChild<W*>(name)) != nullptr && found->isVisible(); });
    return found;
  }
  QString location() const { return appRouter->currentLocation().value_or(QString()); }
  QString text(const char* name) { return find<QLabel>(QString::fromLatin1(name))->text(); }
  QStringList shownCards() {
    QStringList names;
    for (const CapabilityModuleRow* row : window->window.findChildren<CapabilityModuleRow*>()) {
      if (row->isVisible()) names << row->objectName();
    }
    return names;
  }
  QStringList chipLabels() {
    QStringList labels;
    for (const QAbstractButton* chip : find<QWidget>(QStringLiteral("content-capability-filters"))
                                           ->findChildren<QAbstractButton*>()) {
      labels << chip->text() + (chip->isChecked() ? QStringLiteral(" [x]") : QString());
    }
    return labels;
  }
  void click(const QString& name) { QTest::mouseClick(find<QWidget>(name), Qt::LeftButton); }

  std::unique_ptr<testing::ScreenWindow> window;
  std::unique_ptr<AppRouter> appRouter;
  RouterView* view = nullptr;
};

QStringList cards(const QStringList& ids) {
  QStringList names;
  for (const QString& id : ids) names << QStringLiteral("content-module-") + id;
  return names;
}

TEST_F(CapabilityJourney, ModuleCoverageFiltersSearchesAndExpandsThroughTheScreens) {
  startApp(QStringLiteral("/modules"));
  auto* tools = find<QToolButton>(QStringLiteral("top-bar-optional-tools"));
  ASSERT_NE(tools, nullptr);
  QAction* coverage = nullptr;
  for (QAction* action : tools->menu()->actions()) {
    if (action->data().toString() == QLatin1String("content-capabilities")) coverage = action;
  }
  ASSERT_NE(coverage, nullptr);
  EXPECT_EQ(coverage->text(), QStringLiteral("Module Coverage"));
  coverage->trigger();
  ASSERT_TRUE(waitUntil([&] { return location() == QLatin1String("/content-capabilities"); }));
  auto* screen = find<ContentCapabilityMatrixScreen>();
  ASSERT_NE(screen, nullptr);

  QStringList all;
  for (const ContentModuleCapability& module : ContentCapabilityCatalog::modules()) all << module.id;
  const QStringList everyChip = {"Semua", "Full 0", "Partial 9", "Domain Only 6", "UI Only 1", "Planned 1"};
  const auto chips = [&](int selected) {
    QStringList labels = everyChip;
    labels[selected] += QStringLiteral(" [x]");
    return labels;
  };
  EXPECT_EQ(shownCards(), cards(all));
  EXPECT_EQ(text("content-capability-result-count"), QStringLiteral("17 dari 17 modul ditampilkan"));
  EXPECT_EQ(chipLabels(), chips(0));

  click(QStringLiteral("maturity-full"));
  EXPECT_EQ(shownCards(), QStringList());
  EXPECT_EQ(text("content-capability-empty-text"), QStringLiteral("Tidak ada modul yang cocok dengan filter ini."));
  EXPECT_EQ(text("content-capability-result-count"), QStringLiteral("0 dari 17 modul ditampilkan"));

  QTest::keyClicks(screen->searchField(), QStringLiteral("xyz"));
  click(QStringLiteral("content-capability-reset"));
  EXPECT_EQ(screen->searchField()->text(), QString());
  EXPECT_EQ(chipLabels(), chips(0));
  EXPECT_EQ(shownCards(), cards(all));

  click(QStringLiteral("maturity-domainOnly"));
  EXPECT_EQ(shownCards(), cards(all.mid(9, 6)));
  // Choosing the selected chip again keeps it.
  click(QStringLiteral("maturity-domainOnly"));
  EXPECT_EQ(chipLabels(), chips(3));
  QTest::keyClicks(screen->searchField(), QStringLiteral("dialogue"));
  EXPECT_EQ(shownCards(), cards({"dialogue"}));
  EXPECT_EQ(text("content-capability-result-count"), QStringLiteral("1 dari 17 modul ditampilkan"));
  EXPECT_EQ(chipLabels(), chips(3)) << "the counts describe the whole catalogue";

  screen->searchField()->clear();
  QTest::keyClicks(screen->searchField(), QStringLiteral("validasi"));
  click(QStringLiteral("maturity-partial"));
  EXPECT_EQ(shownCards(), cards(all.mid(0, 9)));

  click(QStringLiteral("maturity-all"));
  screen->searchField()->clear();
  auto* reader = find<CapabilityModuleRow>(QStringLiteral("content-module-reader-annotations"));
  EXPECT_FALSE(reader->isExpanded());
  QTest::mouseClick(reader->header(), Qt::LeftButton);
  ASSERT_TRUE(reader->isExpanded());
  EXPECT_EQ(reader->findChild<QLabel*>("content-module-summary")->text(),
            QStringLiteral("0 tersedia, 2 sebagian, dari 10 alur"));
  EXPECT_EQ(reader->findChild<QLabel*>("content-module-evidence")->text(),
            QStringLiteral("Bukti: Roadmap reader/creator boundary"));
  auto* story = find<CapabilityModuleRow>(QStringLiteral("content-module-story"));
  QTest::keyClick(story->header(), Qt::Key_Return);
  EXPECT_EQ(story->findChild<QLabel*>("content-module-evidence")->text(),
            QStringLiteral("Bukti: features/story • features/export"));
}

TEST(CapabilityLayout, SearchAreaAndGridFollowTheirWidth) {
  const struct {
    int width;
    bool sideBySide;
  } areas[] = {{700, false}, {800, true}};
  for (const auto& row : areas) {
    SCOPED_TRACE(row.width);
    auto* field = new QLineEdit;
    auto* chips = new QWidget;
    chips->setMinimumHeight(30);
    ContentCapabilitySearchArea area(field, chips);
    area.resize(row.width, 200);
    area.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(area.sideBySide(), row.sideBySide);
    if (row.sideBySide) {
      EXPECT_EQ(field->y(), chips->y());
      EXPECT_LT(field->geometry().right(), chips->x());
      // Four parts of the width to the field, six to the chips.
      EXPECT_NEAR(double(field->width()) / chips->width(), 4.0 / 6.0, 0.05);
    } else {
      EXPECT_LE(field->geometry().bottom(), chips->y());
      EXPECT_EQ(field->width(), row.width);
    }
  }

  const struct {
    int width;
    int perLine;
  } grids[] = {{800, 3}, {500, 2}, {470, 1}};
  for (const auto& row : grids) {
    SCOPED_TRACE(row.width);
    CapabilityGrid grid(ContentCapabilityCatalog::modules().front());
    grid.resize(row.width, grid.heightForWidth(row.width));
    grid.show();
    QCoreApplication::processEvents();
    const QList<QWidget*> cells = grid.cells();
    ASSERT_EQ(cells.size(), 10);
    int firstLine = 0;
    for (const QWidget* cell : cells) firstLine += cell->y() == 0;
    EXPECT_EQ(firstLine, row.perLine);
    EXPECT_EQ(cells[0]->width(), (row.width - (row.perLine - 1) * 12) / row.perLine);
    if (row.perLine > 1) {
      EXPECT_EQ(cells[1]->x(), cells[0]->width() + 12);
    }
    EXPECT_EQ(grid.heightForWidth(row.width), cells.back()->geometry().bottom() + 1);
  }
}

// A phone-narrow window: every card, chip and word of the matrix lies
// inside the page, closed and with cards opened, nothing cut at its right;
// an opened card shows its description whole.
TEST(CapabilityLayout, ANarrowWindowCutsNoCardChipOrWord) {
  for (const bool expanded : {false, true}) {
    SCOPED_TRACE(expanded ? "cards opened" : "cards closed");
    QWidget window;
    window.resize(460, 820);
    auto* screen = new ContentCapabilityMatrixScreen(&window);
    screen->setGeometry(window.rect());
    if (expanded) {
      for (CapabilityModuleRow* row : screen->findChildren<CapabilityModuleRow*>()) row->setExpanded(true);
    }
    window.show();
    testing::drainEvents();
    auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("content-capability-scroll"));
    ASSERT_NE(scroll, nullptr);
    QWidget* page = scroll->widget();
    const int right = scroll->viewport()->width();
    EXPECT_LE(page->width(), right);
    QStringList cut;
    for (QWidget* part : page->findChildren<QWidget*>()) {
      if (!part->isVisibleTo(page)) continue;
      auto* label = qobject_cast<QLabel*>(part);
      if (label == nullptr && qobject_cast<QAbstractButton*>(part) == nullptr && qobject_cast<ZelkCard*>(part) == nullptr) {
        continue;
      }
      const QRect at(part->mapTo(scroll->viewport(), QPoint(0, 0)), part->size());
      const QString name = part->objectName().isEmpty() ? QString::fromLatin1(part->metaObject()->className())
                                                         : part->objectName();
      if (at.left() < 0 || at.right() >= right) cut << QStringLiteral("%1 at %2..%3").arg(name).arg(at.left()).arg(at.right());
      // A line that does not wrap shows whole only at its own width.
      if (label != nullptr && !label->wordWrap() && !label->text().isEmpty() &&
          label->width() < label->sizeHint().width()) {
        cut << QStringLiteral("\"%1\" %2 of %3 px").arg(label->text()).arg(label->width()).arg(label->sizeHint().width());
      }
      // An opened card is read whole: its description too, however long.
      if (expanded && label != nullptr && label->text().contains(QChar(0x2026))) {
        cut << QStringLiteral("\"%1\" cut short").arg(label->text());
      }
    }
    cut.removeDuplicates();
    EXPECT_TRUE(cut.isEmpty()) << cut.mid(0, 12).join('\n').toStdString();
  }
}

TEST_F(CapabilityJourney, EachEnginePageOpensFromItsTileOnTheModuleHub) {
  const struct {
    const char* id;
    const char* route;
    const char* title;
    QStringList lines;
  } pages[] = {
      {"publishing", "/publishing", "Publishing", {"Channels: 3", "Latest release: 1.2.0"}},
      {"virtual-production",
       "/virtual-production",
       "Virtual Production",
       {"Shots: 3", "Takes: 0", "Total duration: 20.0s"}},
      {"animation", "/animation", "Animation Preview", {"Time: 0.00s / 2.00s", "Tracks: 2"}},
      {"audio", "/audio", "Audio Meter", {"RMS: -18.0 dB", "Gain: -6.0 dB"}},
      {"render", "/render", "Render Preview", {"Draw calls: 0", "Culled: 0", "Resolution: 320x180"}},
      {"creative-os", "/creative-os", "Creative OS", {"Briefs: 1", "Stage: idea"}},
      {"knowledge", "/knowledge", "Knowledge Engine", {"Entities: 3", "Relations: 2"}},
      {"metaverse", "/metaverse", "Metaverse Studio", {"Worlds: 1", "Zones: 2"}},
      {"xr-studio", "/xr-studio", "XR Studio", {"Session: idle", "Anchors: 2"}},
  };
  startApp(QStringLiteral("/modules"));
  for (const auto& page : pages) {
    SCOPED_TRACE(page.route);
    appRouter->go(QStringLiteral("/modules"));
    auto* hub = find<ModuleHubScreen>();
    ASSERT_NE(hub, nullptr);
    QTest::mouseClick(hub->findChild<ModuleTile*>(QStringLiteral("module-") + page.id)->card(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return location() == QLatin1String(page.route); }));
    auto* panel = qobject_cast<EnginePanel*>(view->currentPageWidget());
    ASSERT_NE(panel, nullptr) << "a whole page, without shell";
    EXPECT_EQ(panel->findChild<QLabel*>("engine-panel-title")->text(), QLatin1String(page.title));
    EXPECT_EQ(panel->lines(), page.lines);
  }
}

TEST(CapabilityRoutes, NoneOfTheReplacedRoutesSaysNotBuiltYet) {
  AppRouterConfig config;
  config.routes = appRoutes();
  config.initialLocation = QStringLiteral("/about");
  AppRouter router(std::move(config));
  RouterView view;
  view.setRouter(&router);
  for (const char* route : {"/content-capabilities", "/knowledge", "/creative-os", "/xr-studio", "/metaverse",
                            "/render", "/animation", "/audio", "/virtual-production", "/publishing"}) {
    SCOPED_TRACE(route);
    router.go(QString::fromLatin1(route));
    ASSERT_NE(view.currentPageWidget(), nullptr);
    EXPECT_EQ(view.currentPageWidget()->findChild<NotBuiltYetPage*>(), nullptr);
    EXPECT_EQ(qobject_cast<NotBuiltYetPage*>(view.currentPageWidget()), nullptr);
  }
}

}  // namespace
}  // namespace zelk
