// The account centre over an open project: the summary's usage and storage
// figures and the overview poster's come from the project's own usage rows
// and package, through the operational metrics provider.
#include "core/auth/auth_providers.h"
#include "core/errors.h"
#include "core/platform/animation_preference.h"
#include "core/platform/file_dialogs.h"
#include "core/security/credential_store_provider.h"
#include "database/project/project_database.h"
#include "features/account/presentation/account_cloud_center_screen.h"
#include "features/account/presentation/account_overview_poster.h"
#include "features/account/presentation/account_poster_charts.h"
#include "features/account/presentation/account_poster_parts.h"
#include "features/account/presentation/operational_metrics_cards.h"
#include "features/connectors/application/connector_providers.h"
#include "features/poster/presentation/poster_stack.h"
#include "projects/project_controller_fixture.h"
#include "support/async/held_provider.h"
#include "support/async/wait_until.h"
#include "support/in_memory_credential_store.h"

namespace zelk {
namespace {

using testing::blockingWait;
using testing::drainEvents;

// Runs the account screen against a project built by the store fixture and compares its cards and
// poster with rows written straight into the project database. openSample opens a project, inserts
// usage rows and sets the clock; show then builds a screen on the current container, so the
// figures travel from the database through accountOperationalMetricsProvider to the widgets. The
// container, clock and parent window are shared state. Screens hold a reference to the container,
// so useContainer has to run before a screen is built, and the tests delete their screens before
// they replace the container or close the project.
class AccountCentreMetricsTest : public testing::ProjectStoreTest {
 protected:
  AccountCentreMetricsTest() { useContainer(); }

  // `extra` overrides more providers (a held or failing metrics load).
  void useContainer(std::vector<ProviderOverride> extra = {}) {
    // The assignment at the end drops the old container, so its project is closed first and the
    // wait lets that closing finish while the container still exists.
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
    // The clock and timer source are handed over by address and must outlive the container. Path,
    // clock, timers and dialogs come from the fixture, so a replaced container works on the same
    // root and the same settable time; the credential store starts empty each time.
    std::vector<ProviderOverride> overrides{
        projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())),
        projectClockProvider.overrideWithValue(&clock),
        projectStatusTimerSourceProvider.overrideWithValue(&timers),
        fileDialogsProvider.overrideWithValue(std::shared_ptr<FileDialogs>(dialogs)),
        initialAuthSessionProvider.overrideWithValue(std::optional<AuthSession>(AuthSession::guest())),
        credentialStoreProvider.overrideWithValue(
            std::static_pointer_cast<CredentialStore>(std::make_shared<testing::InMemoryCredentialStore>())),
        platformAnimationsDisabledProvider.overrideWith(
            [](Ref) -> QCoro::Task<std::optional<bool>> { co_return true; }),
    };
    // What the tests pass here targets the metrics provider, which the fixed list does not name,
    // so no provider ends up overridden twice.
    overrides.insert(overrides.end(), extra.begin(), extra.end());
    container = std::make_unique<ProviderContainer>(std::move(overrides));
  }

  // A project with usage rows of this month and of the last one.
  void openSample() {
    const ProjectModel project = create(QStringLiteral("Salt Roads"));
    session = blockingWait(container->notifier(projectSessionProvider)->openProject(project.id()));
    ProjectDatabase& db = session->database();
    // All usage rows below carry the generation id 'g-1', so the job they refer to is written
    // first.
    db.execute(QStringLiteral("INSERT INTO \"ai_generation_jobs\" (\"id\", \"project_id\", \"provider_id\", "
                              "\"prompt_history_id\", \"status\", \"created_at\") VALUES ('g-1', ?, 'openai', 'p', "
                              "'completed', 0)"),
               {project.id()});
    // The two December rows add up to 1200 + 34 + 1000 + 300 = 2534 tokens and 0.5 + 0.755 = 1.255
    // in cost, shown as $1.26. The November row is large on purpose: if it were counted, the total
    // would be 202,532.
    const struct {
      const char* id;
      long long prompt;
      long long completion;
      double cost;
      DateTime at;
    } rows[] = {{"u-1", 1200, 34, 0.5, DateTime::utcFromFields(2026, 12, 2)},
                {"u-2", 1000, 300, 0.755, DateTime::utcFromFields(2026, 12, 9)},
                {"u-3", 99999, 99999, 9.0, DateTime::utcFromFields(2026, 11, 30)}};
    for (const auto& row : rows) {
      db.execute(QStringLiteral("INSERT INTO \"ai_usage_logs\" (\"id\", \"generation_id\", \"provider\", \"model\", "
                                "\"prompt_tokens\", \"completion_tokens\", \"cost\", \"created_at\") "
                                "VALUES (?, 'g-1', 'openai', 'm', ?, ?, ?, ?)"),
                 {QString::fromLatin1(row.id), row.prompt, row.completion, row.cost, row.at});
    }
    // Mid-December makes u-1 and u-2 rows of the current month and leaves u-3, dated 30 November,
    // just outside it.
    clock.set(DateTime::utcFromFields(2026, 12, 14, 9));
    // The rows bypassed the providers, so figures loaded before the inserts would be stale;
    // invalidating makes the next read load them again.
    container->invalidate(accountOperationalMetricsProvider);
  }

  // Pass false for waitForFigures when the load is held or fails: waiting on a held load would
  // block before the test could release it. The window is the screen's parent, but the tests
  // delete each screen themselves.
  AccountCloudCenterScreen* show(const QString& tab, QSize size, bool waitForFigures = true) {
    auto* screen = new AccountCloudCenterScreen(*container, tab, {}, &window);
    screen->setGeometry(QRect(QPoint(0, 0), size));
    window.resize(size);
    window.show();
    // A screen added to a window already shown is shown by the one adding
    // it, as the router's stack does.
    screen->show();
    if (waitForFigures) blockingWait(container->future(accountOperationalMetricsProvider));
    drainEvents();
    return screen;
  }

  // Shares ownership of the open session, so a test resets it after closing the project.
  std::shared_ptr<ProjectSession> session;
  QWidget window;
};

TEST_F(AccountCentreMetricsTest, TheSummaryAndThePosterShowTheOpenProjectsFigures) {
  openSample();
  // Storage sizes depend on the files the project really has, so the expected values are taken
  // from this load and not written as constants.
  const std::optional<AccountOperationalMetrics> figures =
      blockingWait(container->future(accountOperationalMetricsProvider));
  ASSERT_TRUE(figures);
  // Without a category, the later donut check would pass by comparing zero segments with zero
  // categories.
  ASSERT_FALSE(figures->storageBytesByCategory.isEmpty());

  AccountCloudCenterScreen* page = show(QStringLiteral("security"), QSize(1500, 900));
  auto* usage = page->findChild<account::AiUsageMetricsCard*>();
  ASSERT_NE(usage, nullptr);
  EXPECT_EQ(usage->message(), QStringLiteral("2,534 tokens\n$1.26 estimated"));
  auto* storage = page->findChild<account::StorageDistributionCard*>();
  ASSERT_NE(storage, nullptr);
  EXPECT_EQ(storage->message(), account::storageMessage(*figures));
  // The line before uses the product's own formatter on both sides; this literal shows that the
  // text really names a category.
  EXPECT_TRUE(storage->message().contains(QStringLiteral("Database"))) << storage->message().toStdString();

  AccountCloudCenterScreen* overview = show(QStringLiteral("overview"), QSize(1536, 1024));
  account::AccountOverviewPoster* poster = overview->poster();
  ASSERT_NE(poster, nullptr);
  const auto line = [poster](const char* key) {
    return poster->stack()->findChild<account::PosterLine*>(QString::fromLatin1(key))->text();
  };
  EXPECT_EQ(line("account-poster-total-usage"), QStringLiteral("2,534"));
  EXPECT_EQ(line("account-poster-estimated-cost"), QStringLiteral("$1.26"));
  EXPECT_EQ(poster->stack()
                ->findChild<QWidget*>(QStringLiteral("account-poster-usage-local-storage"))
                ->findChild<account::PosterLine*>(QStringLiteral("account-poster-usage-value"))
                ->text(),
            account::accountPosterBytes(figures->totalStorageBytes));
  EXPECT_EQ(poster->donut()->segments().size(), figures->storageBytesByCategory.size());

  // New figures reach the poster in place; the same ones paint nothing again.
  const int requests = poster->usageBars()->repaintRequests();
  const int rebuilds = overview->rebuildCount();
  container->invalidate(accountOperationalMetricsProvider);
  blockingWait(container->future(accountOperationalMetricsProvider));
  drainEvents();
  EXPECT_EQ(overview->poster(), poster);
  EXPECT_EQ(overview->rebuildCount(), rebuilds);
  EXPECT_EQ(poster->usageBars()->repaintRequests(), requests);

  // Screens go first because they refer to the container, then the project closes, then the last
  // session reference is dropped; draining at the end runs what these steps queued.
  delete page;
  delete overview;
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  session.reset();
  drainEvents();
}

// Without figures the poster says why: they are on their way, they could
// not be read, or no project is open; a load that ends without figures
// changes what it says in place.
TEST_F(AccountCentreMetricsTest, ThePosterSaysWhetherItsFiguresLoadFailedOrNeedAProject) {
  const auto messages = [](AccountCloudCenterScreen* screen) {
    const auto line = [screen](const char* key) {
      auto* shown = screen->poster()->stack()->findChild<account::PosterLine*>(QString::fromLatin1(key));
      return shown != nullptr ? shown->text() : QStringLiteral("<none>");
    };
    return line("account-poster-usage-message") + " | " + line("account-poster-storage-message");
  };
  const QString failed =
      QStringLiteral("Could not read active project metrics. Retry after checking the project session.");

  // The load stays pending until release is called, which makes the loading texts a stable state
  // to check.
  testing::HeldLoad<std::optional<AccountOperationalMetrics>> held;
  useContainer({held.overriding(accountOperationalMetricsProvider)});
  AccountCloudCenterScreen* loading = show(QStringLiteral("overview"), QSize(1536, 1024), false);
  ASSERT_NE(loading->poster(), nullptr);
  EXPECT_EQ(messages(loading), QStringLiteral("Loading usage from the active project... | "
                                              "Indexing storage for the active project..."));
  // An empty optional is a load that succeeded with nothing to show, which differs from the
  // failing load further down.
  held.release(std::nullopt);
  drainEvents();
  EXPECT_EQ(messages(loading),
            QStringLiteral("Open a project to see its AI usage. | No project storage measured yet."));
  // This screen refers to the container that the next call replaces.
  delete loading;

  useContainer({testing::failingLoad(accountOperationalMetricsProvider,
                                     StateError(QStringLiteral("The project database could not be read")))});
  AccountCloudCenterScreen* broken = show(QStringLiteral("overview"), QSize(1536, 1024), false);
  // The failure arrives asynchronously, so the texts are polled; usage and storage both end up
  // with the same sentence.
  ASSERT_TRUE(testing::waitUntil([&] { return messages(broken) == failed + " | " + failed; }))
      << messages(broken).toStdString();
  delete broken;
  drainEvents();
}

}  // namespace
}  // namespace zelk
