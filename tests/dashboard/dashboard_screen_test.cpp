// The dashboard's providers and views over a real session manager: counts
// and activity of the open project, the AI provider rows, the hero's
// carousel, the shelf, and the create-character flow.
#include "ai/ai_test_support.h"
#include "core/async/launch.h"
#include "core/images/cover_image_view.h"
#include "dashboard/dashboard_fixture.h"
#include "dashboard/hero_contrast.h"
#include "database/project/project_database.h"
#include "database/project/tables/ai_generation.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_notice.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "features/ai/data/ai_setting_store.h"
#include "features/dashboard/presentation/ai_activity_card.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/elided_label.h"
#include "features/dashboard/presentation/recent_project_shelf.h"
#include "features/dashboard/presentation/statistics_panel.h"
#include "features/projects/application/project_controller.h"
#include "project_store/selection/selection_controller.h"
#include "core/platform/text_scale.h"
#include "core/security/credential_store_provider.h"
#include "support/fake_preferences.h"
#include "support/qt_printers.h"

#include <QAbstractButton>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::listedProject;
using testing::waitUntil;

// Fixture for every test here. It adds helpers for opening a project and reading widgets by object
// name to what DashboardTest supplies. Tests build a provider or view on the inherited container,
// change the data behind it, then wait for the result. A view gets recorder() for navigation, and
// the tests read the routes it took from visited as strings such as "go:/projects".
class DashboardViews : public testing::DashboardTest {
 protected:
  // Blocks until the open has finished and hands back the session, whose database() the tests use
  // to write rows behind the views. A caller that needs the database keeps the returned pointer;
  // one that only needs the project open drops it.
  std::shared_ptr<ProjectSession> open(const QString& id) {
    return blockingWait(container->notifier(projectSessionProvider)->openProject(id));
  }

  // Searches the whole tree under root and gives null when no widget of type T has that object
  // name. Tests call it again after a carousel step instead of keeping an old pointer.
  template <typename T = QWidget>
  T* find(QWidget* root, const QString& key) {
    return root->findChild<T*>(key);
  }

  // Null is accepted: qobject_cast of a null pointer is null, so a widget that is not there reads
  // as an empty string. That lets a test poll for a title before its label exists.
  static QString textOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* line = qobject_cast<ElidedLabel*>(widget)) return line->text();
    return {};
  }

  // Every text shown under `root`, in creation order.
  static QStringList texts(QWidget* root) {
    QStringList out;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
      // isVisibleTo asks whether the widget would show if root were shown, so this also works for
      // a view whose window was not opened, while explicitly hidden widgets are left out.
      if (!widget->isVisibleTo(root)) continue;
      const QString text = textOf(widget);
      if (!text.isEmpty()) out << text;
    }
    return out;
  }
};

TEST_F(DashboardViews, SnapshotFollowsTheOpenSessionAndCountsItsProjectOnly) {
  // The listener does nothing; holding the subscription to the end of the test keeps the provider
  // listened to between the reads below.
  auto keep = container->listen(dashboardSnapshotProvider, [](const auto&) {});
  EXPECT_EQ(blockingWait(container->future(dashboardSnapshotProvider)), std::nullopt);

  const QString first = createPackage().projectId();
  const QString second = createPackage().projectId();
  const auto session = open(first);
  // Three rows go into the first project's database, two under its own id and one under the
  // second's. The expected count of 2, not 3, shows that the snapshot filters on project_id and
  // does not count the whole table.
  for (const QString& project : {first, first, second}) {
    // Static, so it is set to 0 once and keeps counting across the loop's passes: the rows get the
    // ids c1, c2 and c3.
    static int n = 0;
    session->database().execute(
        QStringLiteral("INSERT INTO \"characters\" (\"asset_id\", \"project_id\", \"display_name\") VALUES (?, ?, 'C')"),
        {QStringLiteral("c%1").arg(++n), project});
  }
  ASSERT_TRUE(waitUntil([&] { return container->read(dashboardSnapshotProvider).isData(); }));
  // The provider does not watch the tables: what it read at the open stays.
  container->invalidate(dashboardSnapshotProvider);
  // This future belongs to the read started after the invalidate, so it sees the rows inserted
  // above.
  const std::optional<DashboardSnapshot> counted = blockingWait(container->future(dashboardSnapshotProvider));
  ASSERT_TRUE(counted.has_value());
  EXPECT_EQ(counted->characters, 2);

  open(second);
  // The other row with this project's id was written through the first session, so the second
  // project counts 0. The order of the checks matters: the value is looked at only once the state
  // holds data, and the count only once there is a snapshot.
  ASSERT_TRUE(waitUntil([&] {
    const auto state = container->read(dashboardSnapshotProvider);
    return state.isData() && *state.valueOrNull() && (*state.valueOrNull())->characters == 0;
  }));
}

TEST_F(DashboardViews, GenerationActivityIsNoneWithoutAProjectAndFollowsTheJobTable) {
  auto keep = container->listen(dashboardGenerationJobsProvider, [](const auto&) {});
  // An empty optional means that no project is open. It is a different answer from a summary whose
  // total is 0, which an open project without jobs gives further down.
  EXPECT_EQ(blockingWait(container->future(dashboardGenerationJobsProvider)), std::nullopt);

  const QString project = createPackage().projectId();
  const auto session = open(project);
  // Two layers are checked: the provider has finished reading, and what it read is a summary and
  // not the empty answer of the time before the open.
  ASSERT_TRUE(waitUntil([&] {
    const auto state = container->read(dashboardGenerationJobsProvider);
    return state.isData() && state.valueOrNull()->has_value();
  }));
  EXPECT_EQ((*container->read(dashboardGenerationJobsProvider).valueOrNull())->total, 0);

  // Nothing is invalidated after this insert, in contrast to the snapshot test: the provider has
  // to notice the new row in the job table by itself.
  session->database().insert(db::AiGenerationJobsCompanion::insert(
      QStringLiteral("j1"), project, QStringLiteral("gemini"), QStringLiteral("p"), QStringLiteral("failed"), now));
  ASSERT_TRUE(waitUntil([&] {
    const auto state = container->read(dashboardGenerationJobsProvider);
    return state.isData() && state.valueOrNull()->has_value() && (*state.valueOrNull())->failed == 1;
  }));
  // Closing has to bring back the empty optional; a summary left over from the closed project
  // would keep the wait below from ending.
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  ASSERT_TRUE(waitUntil([&] {
    const auto state = container->read(dashboardGenerationJobsProvider);
    return state.isData() && !state.valueOrNull()->has_value();
  }));
}

TEST_F(DashboardViews, AJobTheQueueRunsShowsOnTheActivityCardOfTheOpenDashboard) {
  const QString project = createPackage().projectId();
  const auto session = open(project);
  QWidget window;
  new AiActivityCard(*container, recorder(), &window);
  window.show();
  // The provider has read the open project before any job exists, so the row looked for at the end
  // can only come from a later change.
  ASSERT_TRUE(waitUntil([&] {
    const auto state = container->read(dashboardGenerationJobsProvider);
    return state.isData() && state.valueOrNull()->has_value();
  }));

  // The repository, prompt history, job store, output service and executor are the real classes
  // working on the open session; only the AI provider is a fake.
  auto repository = std::make_shared<GenerationRepository>(session->database());
  auto history = std::make_shared<AiPromptHistoryService>(session->database());
  auto provider = std::make_shared<testing::FakeAiProvider>(QStringLiteral("gemini"));
  auto executor = std::make_shared<GenerationJobExecutor>(
      std::make_shared<AiProviderRegistry>(std::vector<std::shared_ptr<AiProvider>>{provider}),
      std::make_shared<RepositoryJobStore>(repository),
      std::make_shared<ProjectAiOutputService>(session->package(), SystemClock::instance()),
      historyPromptLoader(history));
  // Both callbacks capture the shared pointer by value, so the queue itself keeps the executor
  // alive for as long as it may run or cancel a job.
  GenerationQueue queue([executor](GenerationJob job) { return executor->execute(std::move(job)); },
                        [executor](GenerationJob job) { return executor->cancel(std::move(job)); });
  // The prompt is saved first because the job carries only its history id, and the executor is
  // given a loader that works from that history.
  const QString historyId =
      blockingWait(history->savePrompt(project, QStringLiteral("a harbour"), provider->id(), QStringLiteral("image")));
  const GenerationJob job{QStringLiteral("queued-job"), project, provider->id(), std::nullopt, historyId,
                          GenerationJobStatus::queued, 0.0, std::nullopt, now, GenerationPriority::normal};
  // The job is stored in the session's database before it is queued under the same id. Draining
  // the queue lets the run finish before the card is examined.
  blockingWait(repository->saveJob(job));
  queue.enqueue(job);
  blockingWait(queue.drain());
  // The row's object name ends in the job id. No provider is invalidated here, so the card has to
  // pick up the job from the database change alone.
  ASSERT_TRUE(waitUntil([&] { return find(&window, QStringLiteral("dashboard-generation-queued-job")) != nullptr; }));
}

TEST_F(DashboardViews, ProviderRowsReadTrimmedSettingsWithDefaults) {
  // Only white space, so after trimming there is no key and the OpenAI row must say noKey. The
  // blank model on the next line falls back to "Built-in model" in the same way.
  blockingWait(credentials->write(QStringLiteral("ai.openai.api_key"), QStringLiteral(" \t ")));
  blockingWait(credentials->write(QStringLiteral("ai.openai.model"), QStringLiteral("   ")));
  blockingWait(credentials->write(QStringLiteral("ai.gemini.api_key"), QStringLiteral("sk-secret")));
  blockingWait(credentials->write(QStringLiteral("ai.gemini.model"), QStringLiteral(" gemini-pro ")));
  // The spaces around the endpoint must not reach the row. ComfyUI gets no setting at all, so its
  // row shows the default endpoint.
  blockingWait(credentials->write(QStringLiteral("ai.ollama.endpoint"), QStringLiteral(" http://gpu:11434 ")));
  auto keep = container->listen(dashboardAiProvidersProvider, [](const auto&) {});
  const std::vector<DashboardAiProvider> rows = blockingWait(container->future(dashboardAiProvidersProvider));
  // The comparison covers order as well as content; other tests rely on that order when they take
  // row 0 as OpenAI.
  const std::vector<DashboardAiProvider> expected = {
      {QStringLiteral("OpenAI"), DashboardProviderState::noKey, QStringLiteral("Built-in model")},
      {QStringLiteral("Gemini"), DashboardProviderState::keySaved, QStringLiteral("gemini-pro")},
      {QStringLiteral("Ollama"), DashboardProviderState::local, QStringLiteral("http://gpu:11434")},
      {QStringLiteral("ComfyUI"), DashboardProviderState::local, QStringLiteral("http://127.0.0.1:8188")},
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(toText(rows[1].state), QStringLiteral("DashboardProviderState.keySaved"));

  // With no preference store, every setting lives in the vault: when it
  // cannot be reached, nothing can be said.
  credentials->failAlways(QStringLiteral("vault locked"));
  // A second container is needed because the preference store is replaced by a null pointer here.
  // It shares the credentials object, which was just told to fail.
  ProviderContainer vaultOnly(withShellOverrides({
      credentialStoreProvider.overrideWithValue(credentials),
      userPreferencesProvider.overrideWithValue(std::shared_ptr<Preferences>()),
  }));
  auto keepVaultOnly = vaultOnly.listen(dashboardAiProvidersProvider, [](const auto&) {});
  // The failure has to come out of the future as an exception; rows that say noKey would claim
  // something that was not read.
  EXPECT_ANY_THROW(blockingWait(vaultOnly.future(dashboardAiProvidersProvider)));
}

// Without a keyring the keys are out of reach while the rest of the
// settings live in the preferences: the card lists the providers, the keyed
// ones without a key, and says no failure.
TEST_F(DashboardViews, WithoutAKeyringTheProvidersAreListedWithoutKeys) {
  // The credential store now fails with the message a desktop without a keyring gives. Unlike the
  // vault-only case above, there is a preference store to read the other settings from.
  credentials->failAlways(QStringLiteral("Cannot autolaunch D-Bus without X11 $DISPLAY"));
  auto preferences = std::make_shared<testing::FakePreferences>();
  // An endpoint unlike the default, so the expected row proves that the value came from the
  // preferences and was not filled in.
  preferences->values.insert(QStringLiteral("ai.ollama.endpoint"), QStringLiteral("http://127.0.0.1:7"));
  // The container is replaced before the card is built, since the card is constructed on it and
  // must see the overrides from its first read.
  container = std::make_unique<ProviderContainer>(withShellOverrides({
      credentialStoreProvider.overrideWithValue(credentials),
      userPreferencesProvider.overrideWithValue(std::static_pointer_cast<Preferences>(preferences)),
  }));
  // Created without a parent; adding it to the layout below makes the window its parent, and the
  // window then deletes it.
  auto* card = new AiActivityCard(*container, recorder());
  QWidget window;
  (new QVBoxLayout(&window))->addWidget(card);
  // The ComfyUI row is the sign that the list has been built. If it does not come, the failure
  // message prints the texts the card shows instead.
  ASSERT_TRUE(waitUntil([&] { return find(card, QStringLiteral("dashboard-provider-comfyui")) != nullptr; }))
      << texts(card).join(" | ").toStdString();
  EXPECT_EQ(blockingWait(container->future(dashboardAiProvidersProvider)),
            (std::vector<DashboardAiProvider>{
                {QStringLiteral("OpenAI"), DashboardProviderState::noKey, QStringLiteral("Built-in model")},
                {QStringLiteral("Gemini"), DashboardProviderState::noKey, QStringLiteral("Built-in model")},
                {QStringLiteral("Ollama"), DashboardProviderState::local, QStringLiteral("http://127.0.0.1:7")},
                {QStringLiteral("ComfyUI"), DashboardProviderState::local, QStringLiteral("http://127.0.0.1:8188")},
            }));
  EXPECT_FALSE(texts(card).contains(QStringLiteral("Provider settings could not be read.")));
}

// The AI settings screen counts its saves; the card's rows follow the count.
TEST_F(DashboardViews, ProviderRowsAreReadAgainAfterTheAiSettingsAreSaved) {
  auto keep = container->listen(dashboardAiProvidersProvider, [](const auto&) {});
  EXPECT_EQ(blockingWait(container->future(dashboardAiProvidersProvider))[0].state, DashboardProviderState::noKey);
  blockingWait(credentials->write(QStringLiteral("ai.openai.api_key"), QStringLiteral("sk-new")));
  // Writing the key alone changes nothing: the provider keeps its earlier answer and does not
  // watch the credential store.
  EXPECT_EQ(blockingWait(container->future(dashboardAiProvidersProvider))[0].state, DashboardProviderState::noKey);

  // Does what a save on the settings screen does to the counter. The provider depends on the
  // count, so a new value makes it read the credentials again, and row 0 now finds the key.
  container->notifier(aiSettingsSavesProvider)->update([](int saves) { return saves + 1; });
  EXPECT_EQ(blockingWait(container->future(dashboardAiProvidersProvider))[0].state, DashboardProviderState::keySaved);
}

TEST_F(DashboardViews, HeroCarouselStepsWrapsPausesAndKeepsTheSixNewest) {
  // Seven projects, a higher day being more recent. The hero shows them newest first and keeps
  // six, p7 to p2, so "Book 1" is the one left out.
  for (int day = 1; day <= 7; ++day) {
    listed->projects.push_back(listedProject(QStringLiteral("p%1").arg(day), QStringLiteral("Book %1").arg(day), day));
  }
  CinematicProjectHero hero(*container, recorder());
  hero.resize(900, 420);
  hero.show();
  ASSERT_TRUE(waitUntil([&] { return hero.count() == 6; }));
  testing::drainEvents();
  // The offscreen pointer may start over the window.
  QEvent leaveFirst(QEvent::Leave);
  // Sent straight to the hero so that it does not count as hovered, which would stop the automatic
  // step tested below.
  QCoreApplication::sendEvent(&hero, &leaveFirst);
  const auto eyebrow = [&] { return textOf(find(&hero, QStringLiteral("dashboard-hero-eyebrow"))); };
  const auto title = [&] { return textOf(find(&hero, QStringLiteral("dashboard-hero-title"))); };
  EXPECT_EQ(eyebrow(), QStringLiteral("Featured project 1 of 6"));
  EXPECT_EQ(title(), QStringLiteral("Book 7"));

  // The fixture's timers are moved by hand, so a whole period passes at once without real waiting.
  heroTimers.advance(CinematicProjectHero::kAdvancePeriod);
  testing::drainEvents();
  EXPECT_EQ(hero.index(), 1);
  EXPECT_EQ(title(), QStringLiteral("Book 6"));

  // Previous twice from the second wraps to the last of the six.
  find<QAbstractButton>(&hero, QStringLiteral("dashboard-hero-previous"))->click();
  // Events are drained and the button is looked up again between the clicks, so the second click
  // goes to the arrow that is there after the first step. The index runs 1, 0, 5, and index 5 is
  // p2.
  testing::drainEvents();
  find<QAbstractButton>(&hero, QStringLiteral("dashboard-hero-previous"))->click();
  testing::drainEvents();
  EXPECT_EQ(hero.index(), 5);
  EXPECT_EQ(title(), QStringLiteral("Book 2"));
  find<QAbstractButton>(&hero, QStringLiteral("dashboard-hero-next"))->click();
  testing::drainEvents();
  EXPECT_EQ(hero.index(), 0);

  // Hovering stops the automatic step; the period keeps running.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(&hero, &enter);
  // A full period passes while the pointer is over the hero and the index stays 0. After the leave
  // event, the next period moves it to 1.
  heroTimers.advance(CinematicProjectHero::kAdvancePeriod);
  EXPECT_EQ(hero.index(), 0);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&hero, &leave);
  heroTimers.advance(CinematicProjectHero::kAdvancePeriod);
  EXPECT_EQ(hero.index(), 1);

  // The list shrinks below the shown index: back to the first.
  hero.go(4);
  // Keeps the first two entries, p1 and p2. The shown index 4 no longer exists among two slides,
  // so the hero returns to 0, where the newer p2 stands; the action button then opens p2.
  listed->projects.erase(listed->projects.begin() + 2, listed->projects.end());
  container->invalidate(projectControllerProvider);
  ASSERT_TRUE(waitUntil([&] { return hero.count() == 2; }));
  EXPECT_EQ(hero.index(), 0);
  EXPECT_EQ(eyebrow(), QStringLiteral("Featured project 1 of 2"));

  find<QAbstractButton>(&hero, QStringLiteral("dashboard-hero-action"))->click();
  EXPECT_EQ(visited, QStringList{QStringLiteral("go:/studio/p2")});
}

// The project shown is the one the user acts on: while keyboard focus is in
// the hero, or a button is held on it, the carousel does not step by itself;
// a step the user takes with the keyboard keeps the focus where it was, and
// a dot taps only for a press that began on it.
TEST_F(DashboardViews, HeroHoldsItsProjectWhileTheUserIsAtIt) {
  for (int day = 1; day <= 3; ++day) {
    listed->projects.push_back(listedProject(QStringLiteral("p%1").arg(day), QStringLiteral("Book %1").arg(day), day));
  }
  QWidget window;
  auto* hero = new CinematicProjectHero(*container, recorder(), &window);
  hero->setGeometry(0, 0, 900, 420);
  window.resize(900, 500);
  window.show();
  ASSERT_TRUE(waitUntil([&] { return hero->count() == 3; }));
  testing::drainEvents();
  // The offscreen pointer starts over the window, and Qt asks where it is
  // whenever widgets appear under it (a new frame): put it below the hero.
  const auto pointAway = [&] {
    // The pointer is moved in two ways, through the cursor position and through a move event to
    // the window. The point at height 480 is below the hero, which ends at 420, but still inside
    // the 500 high window.
    QCursor::setPos(window.mapToGlobal(QPoint(450, 480)));
    QTest::mouseMove(window.windowHandle(), QPoint(450, 480));
    testing::drainEvents();
  };
  pointAway();
  // A precondition for what follows: if the hero were already held here, a carousel that stands
  // still would prove nothing.
  ASSERT_FALSE(hero->held());
  const auto title = [&] { return textOf(find(hero, QStringLiteral("dashboard-hero-title"))); };
  const auto step = [&] {
    heroTimers.advance(CinematicProjectHero::kAdvancePeriod);
    testing::drainEvents();
  };

  // The window gave its first button focus when it was shown: that alone is
  // no user at the hero. Tabbed to "Continue writing", the shown project
  // stays, and Return opens it.
  auto* action = find<QAbstractButton>(hero, QStringLiteral("dashboard-hero-action"));
  // The focus came from showing the window and not from a user, so the step after this must still
  // move the carousel from 0 to 1.
  ASSERT_EQ(window.focusWidget(), action);
  step();
  EXPECT_EQ(hero->index(), 1);
  hero->go(0);
  action = find<QAbstractButton>(hero, QStringLiteral("dashboard-hero-action"));
  // Focus is dropped first because setting it on a widget that already has it changes nothing;
  // only a real change delivers the Tab reason to the button.
  action->clearFocus();
  action->setFocus(Qt::TabFocusReason);
  // Two periods pass and the index must stay at 0, which is the newest project, "Book 3". Return
  // then opens p3, the project the user was looking at.
  step();
  step();
  EXPECT_EQ(hero->index(), 0);
  EXPECT_EQ(title(), QStringLiteral("Book 3"));
  QTest::keyClick(action, Qt::Key_Return);
  EXPECT_EQ(visited, QStringList{QStringLiteral("go:/studio/p3")});

  // A step taken from the keyboard keeps the focus on the arrow, so the
  // carousel still holds the project the user stepped to.
  auto* next = find<QAbstractButton>(hero, QStringLiteral("dashboard-hero-next"));
  next->setFocus(Qt::TabFocusReason);
  QTest::keyClick(next, Qt::Key_Space);
  testing::drainEvents();
  ASSERT_EQ(hero->index(), 1);
  // The window is asked which widget has focus, and the name is compared rather than the pointer,
  // so the check also holds if the step put a new arrow button in place of the old one.
  QWidget* focused = window.focusWidget();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->objectName(), QStringLiteral("dashboard-hero-next"));
  step();
  EXPECT_EQ(hero->index(), 1);
  // Giving up the focus ends the hold: the next period moves from 1 to 2, the last slide, which is
  // p1.
  focused->clearFocus();
  step();
  EXPECT_EQ(hero->index(), 2);

  // A click on "Continue writing" opens the project shown at the press,
  // though a period ends between press and release.
  const QPoint onAction = find(hero, QStringLiteral("dashboard-hero-action"))->mapTo(&window, QPoint(10, 10));
  // Press and release go to the window at a point of the button, so they pass through Qt's normal
  // mouse delivery. The period that ends in between must not swap the project under the press, so
  // p1 is opened.
  QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, onAction);
  step();
  EXPECT_EQ(hero->index(), 2);
  QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, onAction);
  EXPECT_EQ(visited.last(), QStringLiteral("go:/studio/p1"));
  // A button held on the hero holds it while the pointer is dragged off;
  // it comes up elsewhere, opens nothing, and the carousel goes on.
  const int opened = static_cast<int>(visited.size());
  QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, onAction);
  QTest::mouseMove(window.windowHandle(), QPoint(450, 480));
  QCursor::setPos(window.mapToGlobal(QPoint(450, 480)));
  testing::drainEvents();
  // The pointer has left the hero, yet the pressed button still holds it: the index stays 2 for
  // this period. After the release and one more period it wraps from 2 to 0.
  step();
  EXPECT_EQ(hero->index(), 2);
  QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(450, 480));
  EXPECT_EQ(visited.size(), opened);
  pointAway();
  step();
  EXPECT_EQ(hero->index(), 0);

  // A release over a dot after a press elsewhere is no tap.
  QWidget* dot = find(hero, QStringLiteral("dashboard-hero-dot-2"));
  // Only the release is made and handed directly to the dot, without a press before it. The index
  // stays 0, while the complete click further down moves to slide 2.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 4), dot->mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(dot, &release);
  testing::drainEvents();
  EXPECT_EQ(hero->index(), 0);
  QTest::mouseClick(dot, Qt::LeftButton, {}, QPoint(4, 4));
  testing::drainEvents();
  EXPECT_EQ(hero->index(), 2);
}

// The hero's lines read at 4.5:1 against the very pixels under them (the
// hero grabbed without its text), in both themes, over pale, dark and busy
// covers, compact, beside the book cover and between.
TEST_F(DashboardViews, HeroTextReadsAtFourAndAHalfOverEveryCover) {
  QTemporaryDir folder;
  // A real folder with real image files, since the hero must decode the covers before the contrast
  // can be measured. The temporary directory removes them when the test ends.
  const QString package = folder.filePath(QStringLiteral("p1.zelkproject"));
  QDir().mkpath(package);
  // Draws one 400 by 600 cover, saves it in the package folder and returns its file name, so the
  // list below creates the files and names them in one go.
  const auto paint = [&](const QString& name, const std::function<void(QPainter&, QRect)>& draw) {
    QImage image(400, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    draw(painter, image.rect());
    // Painting has to be finished before the image is saved.
    painter.end();
    image.save(package + QLatin1Char('/') + name);
    return name;
  };
  const QStringList covers{
      paint(QStringLiteral("pale.png"),
            [](QPainter& p, QRect r) {
              QLinearGradient g(0, 0, r.width(), r.height());
              g.setColorAt(0, QColor(0xfb, 0xf6, 0xe9));
              g.setColorAt(1, QColor(0xe8, 0xdc, 0xc0));
              p.fillRect(r, g);
            }),
      paint(QStringLiteral("dark.png"), [](QPainter& p, QRect r) { p.fillRect(r, QColor(0x14, 0x12, 0x1c)); }),
      // Light at the top left, dark at the bottom right, white lettering:
      // a cover of the kind people make.
      paint(QStringLiteral("lettered.png"),
            [](QPainter& p, QRect r) {
              QLinearGradient g(0, 0, r.width(), r.height());
              g.setColorAt(0, QColor::fromHsv(100, 120, 210));
              g.setColorAt(1, QColor::fromHsv(240, 180, 70));
              p.fillRect(r, g);
              p.setPen(QColor(255, 255, 255, 220));
              p.setFont(QFont(QString(), 40, QFont::Bold));
              p.drawText(r.adjusted(20, 0, -20, 0), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("WINTER ROAD"));
            }),
      paint(QStringLiteral("stripes.png"),
            [](QPainter& p, QRect r) {
              // White with a black bar 6 pixels wide every 12: the brightest and darkest pixels
              // lie side by side behind the text, so no single text colour suits the bare cover.
              p.fillRect(r, Qt::white);
              for (int x = 0; x < r.width(); x += 12) p.fillRect(x, 0, 6, r.height(), Qt::black);
            }),
  };
  // Two themes, four covers and three sizes give 24 combinations, each with a hero of its own. The
  // trace names the combination in any failure.
  for (const bool dark : {false, true}) {
    ZelkThemeContext::instance().apply(dark ? ZelkTheme::dark() : ZelkTheme::light());
    for (const QString& cover : covers) {
      for (const QSize size : {QSize(560, 370), QSize(700, 330), QSize(980, 390)}) {
        SCOPED_TRACE(QStringLiteral("%1, %2, %3 x %4")
                         .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"), cover)
                         .arg(size.width())
                         .arg(size.height())
                         .toStdString());
        listed->projects = {listedProject(QStringLiteral("p1"), QStringLiteral("The Long Winter Road"), 1, cover,
                                          package,
                                          QStringLiteral("A courier crosses the frozen passes with a letter that "
                                                         "must not arrive, and every inn remembers her."))};
        container->invalidate(projectControllerProvider);
        CinematicProjectHero hero(*container, recorder());
        hero.resize(size);
        hero.show();
        // Measuring waits until the picture is final: frame, backdrop and scrim exist, each cover
        // view has shown its image or given up, the backdrop really shows one, and the scrim
        // reports that it has been measured. Before that, the pixels under the text could still
        // change.
        ASSERT_TRUE(waitUntil([&] {
          auto* frame = find(&hero, QStringLiteral("dashboard-cinematic-hero"));
          auto* backdrop = find<CoverImageView>(&hero, QStringLiteral("hero-backdrop-p1"));
          auto* scrim = find(&hero, QStringLiteral("dashboard-hero-scrim"));
          if (frame == nullptr || backdrop == nullptr || scrim == nullptr) return false;
          for (auto* view : frame->findChildren<CoverImageView*>()) {
            if (!view->showsImage() && !view->failedToRead()) return false;
          }
          return backdrop->showsImage() && scrim->property("measured").toBool();
        }));
        const auto lines = testing::heroLineContrasts(&hero);
        // Without this count, a hero in which no line was found would pass, because the loop below
        // would have nothing to check.
        ASSERT_EQ(lines.size(), 3u);
        // The value is the lowest contrast found for the line, so one poor spot under the text is
        // enough to fail it.
        for (const auto& [key, lowest] : lines) EXPECT_GE(lowest, 4.5) << key.toStdString();
      }
    }
  }
  // The theme context is one shared instance, so it is put back for the tests that run afterwards.
  ZelkThemeContext::instance().reset();
}

TEST_F(DashboardViews, HeroFramesWithoutACarousel) {
  // Three states without slides: no projects, a list that fails to load, and a single project.
  // Each has its own title, description and target for the action button.
  const struct {
    QString failure;
    bool withOne;
    const char* title;
    const char* action;
    const char* description;
  } cases[] = {
      {{}, false, "A place for your next chapter", "go:/projects/create",
       "Start a novel and keep its characters, scenes, and world in one focused desk."},
      {QStringLiteral("registry unreadable"), false, "Your projects could not be loaded", "go:/projects",
       "Open Projects to retry loading your writing library."},
      {{}, true, "Only Book", "go:/studio/only%20one", "Continue writing."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // The cases share the fixture, so routes, failure and project list are set anew before each
    // hero is built.
    visited.clear();
    listed->failure = c.failure;
    listed->projects.clear();
    // The id holds a space to show that it is encoded in the route, as "only%20one". The
    // description is only blanks, so the hero must fall back to "Continue writing."
    if (c.withOne) listed->projects.push_back(listedProject(QStringLiteral("only one"), QStringLiteral("Only Book"), 3,
                                                             std::nullopt, {}, QStringLiteral("   ")));
    container->invalidate(projectControllerProvider);
    CinematicProjectHero hero(*container, recorder());
    hero.resize(640, 360);
    hero.show();
    // The title is different in each case, so its arrival shows that the hero has left its loading
    // state and the other checks can follow.
    ASSERT_TRUE(waitUntil([&] { return textOf(find(&hero, QStringLiteral("dashboard-hero-title"))) == c.title; }));
    EXPECT_EQ(textOf(find(&hero, QStringLiteral("dashboard-hero-description"))), QString::fromUtf8(c.description));
    EXPECT_EQ(find(&hero, QStringLiteral("dashboard-hero-slides")), nullptr);
    // One project has no timer to advance it.
    EXPECT_EQ(heroTimers.pendingCount(), 0u);
    find<QAbstractButton>(&hero, QStringLiteral("dashboard-hero-action"))->click();
    EXPECT_EQ(visited, QStringList{QString::fromUtf8(c.action)});
  }
}

// A step cross-fades the backdrops and moves the dots; when the platform
// asks for no animations the step is immediate and nothing advances by
// itself, while the arrows still work.
TEST_F(DashboardViews, HeroStepsCrossFadeUnlessThePlatformDisablesAnimations) {
  for (int day = 1; day <= 3; ++day) {
    listed->projects.push_back(listedProject(QStringLiteral("p%1").arg(day), QStringLiteral("Book %1").arg(day), day));
  }
  // Collects the names of the backdrops now in the hero, two during a fade and one otherwise.
  // Sorting makes the comparison independent of the order in which they were created.
  const auto backdrops = [](QWidget* hero) {
    QStringList keys;
    for (auto* view : hero->findChildren<CoverImageView*>()) {
      if (view->objectName().startsWith(QStringLiteral("hero-backdrop-"))) keys << view->objectName();
    }
    keys.sort();
    return keys;
  };
  for (const bool off : {false, true}) {
    SCOPED_TRACE(off ? "animations off" : "animations on");
    testing::platformAnimationsOff = off;
    // The provider may hold the answer of the earlier pass, so it is invalidated to read the
    // changed platform flag.
    container->invalidate(platformAnimationsDisabledProvider);
    CinematicProjectHero hero(*container, recorder());
    hero.resize(900, 420);
    hero.show();
    ASSERT_TRUE(waitUntil([&] { return hero.count() == 3; }));
    testing::drainEvents();
    // The offscreen pointer may start over the window.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&hero, &leave);
    // With animations on, one timer waits to advance the carousel; with them off none is started,
    // which is why nothing moves by itself at the end of the pass.
    EXPECT_EQ(heroTimers.pendingCount(), off ? 0u : 1u);

    find<QAbstractButton>(&hero, QStringLiteral("dashboard-hero-next"))->click();
    testing::drainEvents();
    ASSERT_EQ(hero.index(), 1);
    auto* incoming = find<CoverImageView>(&hero, QStringLiteral("hero-backdrop-p2"));
    ASSERT_NE(incoming, nullptr);
    if (off) {
      // The step is complete at once: the old backdrop is gone, the new one is opaque, and the dot
      // of the shown slide already has its full width of 28.
      EXPECT_EQ(backdrops(&hero), QStringList{QStringLiteral("hero-backdrop-p2")});
      EXPECT_EQ(incoming->opacity(), 1.0);
      EXPECT_EQ(find(&hero, QStringLiteral("dashboard-hero-dot-1"))->width(), 28);
    } else {
      // Both backdrops stacked while the new one fades in.
      EXPECT_EQ(backdrops(&hero), (QStringList{QStringLiteral("hero-backdrop-p2"), QStringLiteral("hero-backdrop-p3")}));
      EXPECT_LT(incoming->opacity(), 1.0);
      // The fade ends with the old backdrop removed, leaving one. The dot is waited for
      // separately, as its width may settle later than the backdrop.
      ASSERT_TRUE(waitUntil([&] { return backdrops(&hero).size() == 1; }));
      EXPECT_EQ(incoming->opacity(), 1.0);
      ASSERT_TRUE(waitUntil([&] { return find(&hero, QStringLiteral("dashboard-hero-dot-1"))->width() == 28; }));
    }
    EXPECT_EQ(find(&hero, QStringLiteral("dashboard-hero-dot-0"))->width(), 14);
    heroTimers.advance(CinematicProjectHero::kAdvancePeriod);
    // After another period the carousel has gone from 1 to 2 with animations on and still stands
    // at 1 with them off.
    EXPECT_EQ(hero.index(), off ? 1 : 2);
  }
}

// Beside the book cover the text block keeps to the room left of it: at no
// width the hero takes does a line of text run under the cover.
TEST_F(DashboardViews, HeroTextStaysBesideTheBookCover) {
  // A long title and description, so that the lines want more room than they have. No picture file
  // is written, since only the place of the cover matters here.
  listed->projects = {listedProject(QStringLiteral("p1"), QStringLiteral("The Long Winter Road"), 1,
                                    QStringLiteral("cover.png"), {},
                                    QStringLiteral("A courier crosses the frozen passes with a letter that must not "
                                                   "arrive, and every inn on the way remembers her differently."))};
  CinematicProjectHero hero(*container, recorder());
  hero.resize(1200, 390);
  hero.show();
  ASSERT_TRUE(waitUntil([&] { return hero.count() == 1; }));
  int covered = 0;
  // Steps of 37 give 30 widths from 720 to 1793, each at three heights, so the layout is tried at
  // 90 sizes on the same hero.
  for (int width = 720; width <= 1800; width += 37) {
    for (const int height : {260, 390, 520}) {
      SCOPED_TRACE(QStringLiteral("%1 x %2").arg(width).arg(height).toStdString());
      hero.resize(width, height);
      // Lets the layout settle after the resize; the widgets are then looked up afresh for each
      // size.
      testing::drainEvents();
      QWidget* cover = find(&hero, QStringLiteral("hero-book-p1"));
      ASSERT_NE(cover, nullptr);
      ++covered;
      // Cover and text may sit in different parents, so both are mapped to the hero's coordinates
      // before they are compared.
      const QRect coverRect(cover->mapTo(&hero, QPoint(0, 0)), cover->size());
      ASSERT_GT(coverRect.width(), 0);
      for (const char* key : {"dashboard-hero-description", "dashboard-hero-title", "dashboard-hero-eyebrow"}) {
        QWidget* text = find(&hero, QString::fromLatin1(key));
        ASSERT_NE(text, nullptr);
        const QRect textRect(text->mapTo(&hero, QPoint(0, 0)), text->size());
        // QRect::right() is the last column inside the rectangle. With a cover starting at 500,
        // text may reach column 499 and no further.
        EXPECT_LE(textRect.right(), coverRect.left() - 1) << key << " reaches " << textRect.right()
                                                          << ", the cover starts at " << coverRect.left();
      }
    }
  }
  EXPECT_GT(covered, 0);
}

TEST_F(DashboardViews, ShelfShowsTheLatestCoversAndOpensTheTappedProject) {
  // The list is given out of order, with days 1, 9 and 5, so the order on the shelf must come from
  // the dates. With room for two, "New Tale" and "Mid Tale" appear and "Old Tale" does not.
  listed->projects = {listedProject(QStringLiteral("old"), QStringLiteral("Old Tale"), 1),
                      listedProject(QStringLiteral("new one"), QStringLiteral("New Tale"), 9),
                      listedProject(QStringLiteral("mid"), QStringLiteral("Mid Tale"), 5)};
  RecentProjectShelf shelf(*container, recorder());
  // A body of about 184 by 240: two covers of 100 fit.
  shelf.resize(264, 184 + 60);
  shelf.show();
  ASSERT_TRUE(waitUntil([&] { return find(&shelf, QStringLiteral("dashboard-shelf-mid")) != nullptr; }));
  EXPECT_NE(find(&shelf, QStringLiteral("dashboard-shelf-new one")), nullptr);
  EXPECT_EQ(find(&shelf, QStringLiteral("dashboard-shelf-old")), nullptr);

  QWidget* book = find(&shelf, QStringLiteral("dashboard-shelf-new one"));
  EXPECT_TRUE(book->toolTip().startsWith(QStringLiteral("New Tale · Last opened ")));
  QTest::mouseClick(book, Qt::LeftButton);
  // The space in the id is encoded in the route only; the widget name above and the current
  // project's id below keep it as it is.
  EXPECT_EQ(visited, QStringList{QStringLiteral("go:/studio/new%20one")});
  // A tap does more than navigate: it also makes the tapped project the current one.
  const auto current = container->read(currentProjectProvider);
  ASSERT_TRUE(current.has_value());
  EXPECT_EQ(current->id(), QStringLiteral("new one"));

  // Too low for covers: the header alone.
  shelf.resize(264, RecentProjectShelf::kMinBodyCardHeight - 1);
  testing::drainEvents();
  EXPECT_EQ(find(&shelf, QStringLiteral("dashboard-shelf-body")), nullptr);

  listed->projects.clear();
  container->invalidate(projectControllerProvider);
  // The shelf was left too low to have a body, so it is made higher again; otherwise the text for
  // an empty list would have no place to appear.
  shelf.resize(500, 240);
  ASSERT_TRUE(waitUntil([&] { return find(&shelf, QStringLiteral("dashboard-shelf-empty")) != nullptr; }));
  EXPECT_EQ(textOf(find(&shelf, QStringLiteral("dashboard-shelf-empty"))),
            QStringLiteral("No novels yet. Their covers will line up here."));
}

TEST_F(DashboardViews, StatisticsAskForAProjectThenShowItsCounts) {
  StatisticsPanel panel(*container);
  // One below the width of 280 at which the tiles go from one column to two.
  panel.resize(279, 400);
  panel.show();
  ASSERT_TRUE(waitUntil([&] { return texts(&panel).contains(QStringLiteral("Open a project to calculate statistics.")); }));

  const QString project = createPackage().projectId();
  const auto session = open(project);
  session->database().execute(QStringLiteral("INSERT INTO \"weapons\" (\"asset_id\", \"project_id\", \"name\") "
                                             "VALUES ('w1', ?, 'Blade'), ('w2', ?, 'Bow')"),
                              {project, project});
  // The snapshot does not watch the tables, so it must be told to read again after the rows are
  // inserted.
  container->invalidate(dashboardSnapshotProvider);
  ASSERT_TRUE(waitUntil([&] { return find(&panel, QStringLiteral("dashboard-metric-weapons")) != nullptr; }));
  testing::drainEvents();
  // Two weapons and no characters: each tile has to show the count of its own table.
  EXPECT_EQ(textOf(find(&panel, QStringLiteral("dashboard-metric-weapons"))), QStringLiteral("2"));
  EXPECT_EQ(textOf(find(&panel, QStringLiteral("dashboard-metric-characters"))), QStringLiteral("0"));
  // Below 280 the tiles stand one under another; from 280 on two a row.
  const auto column = [&](const char* label) {
    return find(&panel, QStringLiteral("dashboard-metric-tile-") + QLatin1String(label))->x();
  };
  EXPECT_EQ(column("characters"), column("wardrobes"));
  panel.resize(400, 400);
  testing::drainEvents();
  // At 400 wide, wardrobes stands to the right of characters, while assets begins a later row and
  // is back at the left edge.
  EXPECT_LT(column("characters"), column("wardrobes"));
  EXPECT_EQ(column("characters"), column("assets"));
}

// Adds a window that holds a notice host and, on request, a dashboard screen. The flow under test
// opens a dialog, writes to the open project, then shows a notice and navigates, so its tests look
// at each of these.
class CreateCharacter : public DashboardViews {
 protected:
  CreateCharacter() {
    window.resize(1280, 800);
    // Owned by the window; notice() finds it again through NoticeHost::of, so no pointer is kept.
    new NoticeHost(&window);
  }

  // The window owns the screen. There is no layout, so the screen is given the window's size by
  // hand before the window is shown.
  DashboardScreen* screen() {
    auto* dashboard = new DashboardScreen(*container, recorder(), &window);
    dashboard->resize(window.size());
    window.show();
    return dashboard;
  }

  // Gives the text of the first label in the current notice, or an empty string when no notice is
  // up, so a test can compare it directly in both cases.
  QString notice() {
    ZelkNotice* current = NoticeHost::of(&window)->current();
    if (current == nullptr) return {};
    const QList<QLabel*> labels = current->findChildren<QLabel*>();
    return labels.isEmpty() ? QString() : labels.front()->text();
  }

  QWidget window;
};

TEST_F(CreateCharacter, WithoutAProjectGoesToTheProjectList) {
  DashboardScreen* dashboard = screen();
  // Waiting for the whole flow is possible here because no dialog is opened that the test would
  // have to answer; without a project the flow ends by going to the project list.
  blockingWait(dashboard->createCharacter());
  EXPECT_EQ(dashboard->characterDialog(), nullptr);
  EXPECT_EQ(visited, QStringList{QStringLiteral("go:/projects")});
}

TEST_F(CreateCharacter, CreatesOnlyANamedCharacterAndReportsAFailure) {
  const QString project = createPackage().projectId();
  const auto session = open(project);
  DashboardScreen* dashboard = screen();
  const auto count = [&] {
    return session->database().query(QStringLiteral("SELECT COUNT(*) FROM \"characters\"")).front().at(0).integer();
  };

  bool finished = false;
  // The coroutine lambda captures nothing and takes pointers as parameters, which live in the
  // coroutine's own frame. The flag it writes to belongs to the test, so the test must stay until
  // the flow has finished.
  auto flow = [](DashboardScreen* screen, bool* done) -> QCoro::Task<void> {
    co_await screen->createCharacter();
    *done = true;
  };
  // Started without waiting, since the flow stays suspended until the dialog is answered and the
  // test itself gives the answer. The dialog must already exist when launch returns.
  async::launch(flow(dashboard, &finished));
  ASSERT_NE(dashboard->characterDialog(), nullptr);
  QDialog* dialog = dashboard->characterDialog();
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("dashboard-create-character-name"));
  auto* create = dialog->findChild<QPushButton*>(QStringLiteral("dashboard-create-character-create"));
  // A name of blanks counts as no name: neither the Create button nor Return may close the dialog.
  QTest::keyClicks(field, QStringLiteral("   "));
  create->click();
  QTest::keyClick(field, Qt::Key_Return);
  testing::drainEvents();
  EXPECT_TRUE(dialog->isVisible());
  field->setText(QStringLiteral("  Ilse Varn "));
  // Even with a usable name Return leaves the dialog open; the click on Create below is what
  // finishes it.
  QTest::keyClick(field, Qt::Key_Return);
  testing::drainEvents();
  EXPECT_TRUE(dialog->isVisible());
  create->click();
  ASSERT_TRUE(waitUntil([&] { return finished; }));
  EXPECT_EQ(count(), 1);
  // The blanks typed around the name are trimmed before it is stored.
  EXPECT_EQ(session->database().query(QStringLiteral("SELECT \"display_name\" FROM \"characters\"")).front().at(0).text(),
            QStringLiteral("Ilse Varn"));
  EXPECT_EQ(notice(), QStringLiteral("Character created."));
  EXPECT_EQ(visited, QStringList{QStringLiteral("go:/workspace")});
  // Through the character creation: its five rows, and selected.
  EXPECT_EQ(session->database()
                .query(QStringLiteral("SELECT (SELECT COUNT(*) FROM character_identity_profiles) || '|' || "
                                      "(SELECT COUNT(*) FROM character_modes WHERE is_default) || '|' || "
                                      "(SELECT COUNT(*) FROM character_mode_identity_overrides) || '|' || "
                                      "(SELECT COUNT(*) FROM assets WHERE type = 'character')"))
                .front().at(0).text(),
            QStringLiteral("1|1|1|1"));
  const std::optional<SelectionModel> selection = container->read(selectionProvider);
  ASSERT_TRUE(selection.has_value());
  EXPECT_EQ(selection->type, AssetType::character);
  EXPECT_EQ(selection->workspaceKey, project);

  // A failing write: nothing is left behind and the notice names the error.
  visited.clear();
  // Without its table the insert of a character must fail, which drives the flow into its error
  // branch.
  session->database().execute(QStringLiteral("DROP TABLE \"characters\""));
  finished = false;
  // The same flow runs a second time on the same screen, so the flag was reset first; otherwise
  // the wait below would end at once.
  async::launch(flow(dashboard, &finished));
  dashboard->characterDialog()->findChild<QLineEdit*>(QStringLiteral("dashboard-create-character-name"))
      ->setText(QStringLiteral("Wren"));
  dashboard->characterDialog()->findChild<QPushButton*>(QStringLiteral("dashboard-create-character-create"))->click();
  ASSERT_TRUE(waitUntil([&] { return finished; }));
  EXPECT_TRUE(notice().startsWith(QStringLiteral("Could not create character: "))) << notice().toStdString();
  // The notice has to be longer than its fixed opening, so an empty error text would fail.
  EXPECT_GT(notice().size(), QStringLiteral("Could not create character: ").size());
  EXPECT_TRUE(visited.isEmpty());
  // The one asset left is Ilse Varn's from the first run. A count of 2 would mean that the failed
  // creation had left its asset row behind.
  EXPECT_EQ(session->database().query(QStringLiteral("SELECT COUNT(*) FROM \"assets\" WHERE \"type\" = 'character'"))
                .front().at(0).integer(),
            1);
}

TEST_F(CreateCharacter, CancelLeavesTheProjectAsItWas) {
  const QString project = createPackage().projectId();
  open(project);
  DashboardScreen* dashboard = screen();
  bool finished = false;
  auto flow = [](DashboardScreen* screen, bool* done) -> QCoro::Task<void> {
    co_await screen->createCharacter();
    *done = true;
  };
  async::launch(flow(dashboard, &finished));
  // A valid name is filled in, so it is the Cancel button and not an empty field that keeps the
  // character from being created.
  dashboard->characterDialog()->findChild<QLineEdit*>(QStringLiteral("dashboard-create-character-name"))
      ->setText(QStringLiteral("Wren"));
  dashboard->characterDialog()->findChild<QPushButton*>(QStringLiteral("dashboard-create-character-cancel"))->click();
  ASSERT_TRUE(waitUntil([&] { return finished; }));
  // The flow still ends after a cancel, but without navigating and without a notice of either
  // success or failure.
  EXPECT_TRUE(visited.isEmpty());
  EXPECT_EQ(notice(), QString());
}

}  // namespace
}  // namespace zelk
