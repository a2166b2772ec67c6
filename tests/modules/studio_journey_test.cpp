// A user's way from the module hub through the workflow, comments, studio
// and revenue screens, as the app routes them.
#include "app/modules/module_hub_screen.h"
#include "app/modules/module_tile.h"
#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/not_built_yet_page.h"
#include "app/router/router_view.h"
#include "core/state/provider_container.h"
#include "design_system/zelk_card.h"
#include "app/shell/app_navigation_destination.h"
#include "features/collaboration/presentation/project_comments_panel.h"
#include "features/dashboard/presentation/dashboard_cards.h"
#include "projects/screen_window.h"

#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zelk {
namespace {

// Runs the app's real routes in a test window. Each test gets its own container, window and
// router, starts at the hub, and moves on with openFromHub, then reads or presses widgets on
// whatever page the router view shows at that moment.
class StudioJourney : public ::testing::Test {
 protected:
  StudioJourney() {
    AppRouterConfig config;
    AppRouteContext context;
    // The routes receive a pointer to the container, so it has to outlive the router and the
    // pages.
    context.providers = &providers;
    config.routes = appRoutes(context);
    config.initialLocation = QStringLiteral("/modules");
    router = std::make_unique<AppRouter>(std::move(config));
    view = window.show(new RouterView);
    view->setRouter(router.get());
  }
  ~StudioJourney() override {
    // The members are destroyed after this body, the router before the window. The view is
    // detached here so that it does not keep a pointer to a router that is already gone, and
    // pending events then run while all members still exist.
    view->setRouter(nullptr);
    testing::drainEvents();
  }

  // Looked up anew on each call, because navigation changes the current page. A pointer kept
  // across openFromHub may no longer be the page on show.
  QWidget* page() const { return view->currentPageWidget(); }
  // Back to the hub and through the tile of the module `id`.
  void openFromHub(const char* id) {
    router->go(QStringLiteral("/modules"));
    auto* hub = page()->findChild<ModuleHubScreen*>();
    // The assertions in this helper end the helper, not the test, so a missing tile is reported
    // here and the test carries on with its next line.
    ASSERT_NE(hub, nullptr);
    auto* tile = hub->findChild<ModuleTile*>(QStringLiteral("module-") + QString::fromLatin1(id));
    ASSERT_NE(tile, nullptr) << id;
    // The click goes to the tile's card, the widget that takes the mouse press, and the events are
    // run afterwards so that the new page is in place before it is checked.
    QTest::mouseClick(tile->card(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(page()->findChild<NotBuiltYetPage*>(), nullptr) << id;
  }
  // Collects the text of labels not hidden within the page. isVisibleTo considers the widgets
  // between label and page, so the result does not depend on the window itself being shown.
  // Repeated texts are kept, which lets callers count them.
  QStringList visibleTexts() const {
    QStringList texts;
    for (const QLabel* label : page()->findChildren<QLabel*>()) {
      if (label->isVisibleTo(page())) texts << label->text();
    }
    return texts;
  }
  // Both the type W and the object name must match; otherwise the result is null. Many callers use
  // the result directly, so they rely on the widget being there.
  template <class W>
  W* find(const char* name) const {
    return page()->findChild<W*>(QString::fromLatin1(name));
  }

  // The declaration order matters: members are destroyed in reverse, so the router goes first,
  // then the window, and the container last, after everything that was given a pointer to it.
  ProviderContainer providers;
  testing::ScreenWindow window;
  std::unique_ptr<AppRouter> router;
  RouterView* view = nullptr;
};

// One walk through a single running app: the container and router stay the same throughout, and
// each openFromHub goes back to the hub first.
TEST_F(StudioJourney, FromTheHubThroughWorkflowsCommentsStudioAndRevenue) {
  openFromHub("rule-editor");
  QTest::keyClicks(find<QLineEdit>("editor-workflow"), QStringLiteral("wf-1"));
  QTest::mouseClick(find<QPushButton>("editor-save"), Qt::LeftButton);
  // Saving is answered with a notice, as no storage is connected.
  EXPECT_EQ(window.notice(), QStringLiteral("Automation rules are not saved yet: storage not connected."));

  openFromHub("workflow-editor");
  // The untouched editor already reports what is missing.
  EXPECT_TRUE(visibleTexts().contains(QStringLiteral("Incomplete draft: add an ID and at least one step.")));
  QTest::keyClicks(find<QLineEdit>("editor-id"), QStringLiteral("wf-1"));
  QTest::keyClicks(find<QLineEdit>("editor-steps"), QStringLiteral("a,b,a"));
  // A repeated step is listed as such; the default command is known.
  EXPECT_TRUE(visibleTexts().contains(QStringLiteral("Validation issues:")));
  EXPECT_TRUE(visibleTexts().contains(QStringLiteral("• Step a: duplicate step id \"a\"")));
  // Save is hidden while there are issues.
  EXPECT_FALSE(find<QPushButton>("editor-save")->isVisibleTo(page()));
  // The first Backspace turns "a,b,a" into "a,b,", the second into "a,b". That removes the
  // repeated step together with its comma and leaves two distinct steps.
  QTest::keyClick(find<QLineEdit>("editor-steps"), Qt::Key_Backspace);
  QTest::keyClick(find<QLineEdit>("editor-steps"), Qt::Key_Backspace);
  EXPECT_TRUE(visibleTexts().contains(QStringLiteral("Valid so far.")));
  // An ASSERT, because the click on the next line needs a button that is shown.
  ASSERT_TRUE(find<QPushButton>("editor-save")->isVisibleTo(page()));
  QTest::mouseClick(find<QPushButton>("editor-save"), Qt::LeftButton);
  EXPECT_EQ(window.notice(), QStringLiteral("Workflows are not saved yet: storage not connected."));

  openFromHub("workflow-library");
  EXPECT_TRUE(visibleTexts().contains(QStringLiteral("No templates registered")));
  openFromHub("execution-monitor");
  EXPECT_TRUE(visibleTexts().contains(QStringLiteral("No executions")));

  openFromHub("collaboration-comments");
  for (const char* typed : {"first", "second"}) {
    QTest::keyClicks(find<QLineEdit>("project-comments-input"), QString::fromLatin1(typed));
    QTest::mouseClick(find<QToolButton>("project-comments-send"), Qt::LeftButton);
  }
  // Ids count up from 0 in the order of sending: "first" becomes local-0 and "second" local-1.
  for (const auto& [id, body] : {std::pair{"local-0", "first"}, std::pair{"local-1", "second"}}) {
    QWidget* row = page()->findChild<QWidget*>(QStringLiteral("project-comment-") + QString::fromLatin1(id));
    ASSERT_NE(row, nullptr) << id;
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("project-comment-body"))->text(), QString::fromLatin1(body));
    // Only the start of the byline is compared; what follows the dot is left open.
    EXPECT_TRUE(row->findChild<QLabel*>(QStringLiteral("project-comment-byline"))->text().startsWith("me · "));
  }

  openFromHub("studio-command-center");
  for (const char* expected : {"STUDIO COMMAND CENTER", "Zelk Studio", "Plan: enterprise", "AI Agents", "Agents: 2",
                               "Running: 0", "Tasks: 0", "Workspace: Overview"}) {
    // contains compares whole label texts, so "Agents: 2" must be a label of its own and is not
    // met by a longer text that includes it.
    EXPECT_TRUE(visibleTexts().contains(QString::fromLatin1(expected))) << expected;
  }

  openFromHub("revenue");
  const QStringList revenue = visibleTexts();
  // The total is the sum of the six rows checked below: 3,420 + 5,910 + 1,240 + 480 + 2,150 + 890
  // = 14,090. Change one amount and this figure has to follow.
  EXPECT_TRUE(revenue.contains(QStringLiteral("$14,090")));
  for (const auto& [source, amount] :
       {std::pair{"Film", "$3,420"}, std::pair{"Games", "$5,910"}, std::pair{"Marketplace", "$1,240"},
        std::pair{"Support", "$480"}, std::pair{"Subscriptions", "$2,150"}, std::pair{"DLC", "$890"}}) {
    QWidget* row = page()->findChild<QWidget*>(QStringLiteral("revenue-") + QString::fromLatin1(source));
    ASSERT_NE(row, nullptr) << source;
    QStringList cells;
    for (const QLabel* label : row->findChildren<QLabel*>()) cells << label->text();
    // Comparing the full list also proves that a row holds no labels besides the source and its
    // amount, in that order.
    EXPECT_EQ(cells, (QStringList{QString::fromLatin1(source), QString::fromLatin1(amount)}));
  }
}

// Finds the section cards by the prefix of their object names and returns the names of those
// marked as chosen, without the prefix: "creator-section-Archive" gives "Archive". A card lacking
// the "chosen" property counts as not chosen, since an invalid QVariant converts to false.
// Returning a list lets the callers check that exactly one section is chosen.
QStringList chosenSections(QWidget* page) {
  QStringList chosen;
  for (QWidget* card : page->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^creator-section-")))) {
    if (card->property("chosen").toBool()) chosen << card->objectName().mid(QStringLiteral("creator-section-").size());
  }
  return chosen;
}

TEST_F(StudioJourney, FromTheHubThroughCreatorSupportAndMarketplace) {
  openFromHub("creator-workspace");
  EXPECT_EQ(chosenSections(page()), QStringList{"My Projects"});
  QTest::mouseClick(find<QWidget>("creator-section-Archive"), Qt::LeftButton);
  testing::drainEvents();
  EXPECT_EQ(chosenSections(page()), QStringList{"Archive"});
  openFromHub("creator-workspace");
  EXPECT_EQ(chosenSections(page()), QStringList{"Archive"}) << "kept for the run";

  // The app never shows the sample figures as the user's own.
  openFromHub("creator-metrics");
  QStringList figures;
  for (QLabel* value : page()->findChildren<QLabel*>(QStringLiteral("creator-metric-value"))) figures << value->text();
  EXPECT_EQ(figures, (QStringList{"0", "0", "0", "0%", "0 B"}));

  openFromHub("create-product");
  // Finds the heading and the button again on each call, so every comparison sees the wizard as it
  // stands after the latest press.
  const auto wizard = [this] {
    return std::pair{find<QLabel>("product-step-heading")->text(), find<QPushButton>("product-next")->text()};
  };
  EXPECT_EQ(wizard(), (std::pair{QStringLiteral("Step 1: Details"), QStringLiteral("Next")}));
  // Three presses lead from step 1 to step 4, where the button reads "Finish" instead of "Next".
  for (int press = 0; press < 3; ++press) find<QPushButton>("product-next")->click();
  EXPECT_EQ(wizard(), (std::pair{QStringLiteral("Step 4: Review"), QStringLiteral("Finish")}));
  // A press of "Finish" changes neither the step nor the button.
  find<QPushButton>("product-next")->click();
  EXPECT_EQ(wizard(), (std::pair{QStringLiteral("Step 4: Review"), QStringLiteral("Finish")}));
  // Opened by a hub tile, the page is the only one: Cancel leaves it.
  find<QPushButton>("product-cancel")->click();
  testing::drainEvents();
  EXPECT_EQ(router->currentLocation(), QStringLiteral("/modules/create-product"));
  router->go(QStringLiteral("/modules"));
  // Pushed on top of the hub, the page now has one beneath it, so the same Cancel button leads
  // back to /modules.
  router->push(QStringLiteral("/modules/create-product"));
  find<QPushButton>("product-cancel")->click();
  testing::drainEvents();
  EXPECT_EQ(router->currentLocation(), QStringLiteral("/modules"));

  openFromHub("agent-permissions");
  // Counts the labels, so a third required permission would fail here as well as a missing one.
  EXPECT_EQ(visibleTexts().count(QStringLiteral("Required")), 2);
  auto* optional = find<QCheckBox>("permission-switch");
  ASSERT_NE(optional, nullptr);
  EXPECT_EQ(optional->accessibleName(), QStringLiteral("AI Provider"));
  EXPECT_TRUE(optional->isChecked());
  QTest::mouseClick(optional, Qt::LeftButton);
  // The optional permission starts out granted, and a single click withdraws it.
  EXPECT_FALSE(optional->isChecked());
  EXPECT_FALSE(find<QPushButton>("permission-allow-all")->isEnabled());
  EXPECT_FALSE(find<QPushButton>("permission-deny-optional")->isEnabled());

  openFromHub("mobile-navigation");
  find<QToolButton>("mobile-destination-AI")->click();
  EXPECT_EQ(find<QLabel>("mobile-navigation-body")->text(), QStringLiteral("AI"));
  EXPECT_TRUE(find<QToolButton>("mobile-destination-AI")->isChecked());
  // Opening the page again starts at Home: the chosen destination is not kept, unlike the section
  // in the creator workspace.
  openFromHub("mobile-navigation");
  EXPECT_EQ(find<QLabel>("mobile-navigation-body")->text(), QStringLiteral("Home"));

  // The shells' "Support" destination and the dashboard's support card both
  // lead to the support page.
  const auto support = std::find_if(optionalNavigationDestinations().begin(), optionalNavigationDestinations().end(),
                                    [](const AppNavigationDestination& d) { return d.id == AppNavigationId::support; });
  // The iterator is compared with the end of a separate call, so optionalNavigationDestinations
  // must hand out the same list each time.
  ASSERT_NE(support, optionalNavigationDestinations().end());
  // Shared by both ways to the page. The failing ASSERT returns from the lambda, which therefore
  // has to return void.
  const auto expectSupportPage = [this] {
    ASSERT_EQ(router->currentLocation(), QStringLiteral("/donation"));
    const QStringList texts = visibleTexts();
    for (const char* expected : {"DONATIONS", "Payments not connected", "No verified donations yet."}) {
      EXPECT_TRUE(texts.contains(QString::fromLatin1(expected))) << expected;
    }
  };
  router->go(QStringLiteral("/modules"));
  router->push(support->route);
  expectSupportPage();
  // Back to the hub first, so that the second check cannot pass on the page left over from the
  // first.
  router->go(QStringLiteral("/modules"));
  // The callbacks hold a QPointer, which turns null if the router is deleted. Here the card is
  // local to the test and is gone before the fixture destroys the router.
  QPointer<AppRouter> target(router.get());
  std::unique_ptr<QWidget> card(buildDonationCard(DashboardNavigation{
      [target](const QString& location) { target->go(location); },
      [target](const QString& location) { target->push(location); }}));
  // The card's button is picked by its visible text, so rewording it breaks this lookup.
  QPushButton* supportPage = nullptr;
  for (QPushButton* button : card->findChildren<QPushButton*>()) {
    if (button->text() == QLatin1String("Support page")) supportPage = button;
  }
  ASSERT_NE(supportPage, nullptr);
  supportPage->click();
  expectSupportPage();

  openFromHub("marketplace");
  EXPECT_TRUE(visibleTexts().contains(QStringLiteral("No store connected yet.")));
  QStringList categories;
  for (QWidget* category : page()->findChildren<QWidget*>(QStringLiteral("marketplace-category"))) {
    categories << category->findChild<QLabel*>()->text();
  }
  // Both the set of categories and their order are fixed.
  EXPECT_EQ(categories, (QStringList{"AI Agents", "Workflows", "Prompts", "Templates"}));
}

}  // namespace
}  // namespace zelk
