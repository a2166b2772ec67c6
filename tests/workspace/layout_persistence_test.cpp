// Keeping each project's panel layout: restored when the project is shown,
// written once after a burst of changes, and never lost or sent to the
// wrong project when the user leaves or switches.
#include "core/errors.h"
#include "design_system/notice_host.h"
#include "features/workspace/application/layout_preset_repository_provider.h"
#include "features/workspace/data/layout_json.h"
#include "features/workspace/presentation/project_layout_persistence.h"
#include "support/fold_write_hold.h"
#include "workspace/layout_fixture.h"

#include <QLabel>

namespace zelk {
namespace {

using namespace std::chrono_literals;
using testing::blockingWait;
using testing::drainEvents;

// Remembers what was written and answers restores from one stored layout.
class RecordingRepository final : public LayoutPresetRepository {
 public:
  QCoro::Task<std::vector<LayoutPreset>> list(QString) override { co_return std::vector<LayoutPreset>{}; }
  QCoro::Task<void> save(QString, LayoutPreset) override { co_return; }
  QCoro::Task<void> remove(QString, QString) override { co_return; }
  QCoro::Task<std::optional<PanelLayout>> restore(QString) override {
    std::optional<PanelLayout> copy = stored;
    co_return copy;
  }
  QCoro::Task<void> persist(QString projectId, PanelLayout layout) override {
    ++tries;
    if (failing) throw FileSystemException(FileSystemErrorKind::NoSpace, "Cannot write file", "project.db", "full");
    written.emplace_back(projectId, layout);
    co_return;
  }

  bool failing = false;
  int tries = 0;
  std::optional<PanelLayout> stored;
  std::vector<std::pair<QString, PanelLayout>> written;
};

class LayoutPersistenceTest : public testing::LayoutProjectTest {
 protected:
  std::unique_ptr<ProjectLayoutPersistence> persistence(const QString& projectId) {
    auto view = std::make_unique<ProjectLayoutPersistence>(*container, projectId, new QWidget);
    drainEvents();
    return view;
  }
};

TEST_F(LayoutPersistenceTest, QuickChangesGiveOneWriteOfTheLastLayout) {
  auto recording = std::make_shared<RecordingRepository>();
  container = std::make_unique<ProviderContainer>(overrides(
      {layoutPresetRepositoryProvider.overrideWithValue(std::shared_ptr<LayoutPresetRepository>(recording))}));
  auto view = persistence(QStringLiteral("p1"));
  EXPECT_TRUE(recording->written.empty()) << "restoring the layout already shown changes nothing";

  for (double width : {250.0, 260.0, 270.0}) {
    layout()->setLeftWidth(width);
    saveTimers.advance(399ms);
  }
  EXPECT_TRUE(recording->written.empty()) << "each change waits anew";
  saveTimers.advance(1ms);
  ASSERT_EQ(recording->written.size(), 1u);
  EXPECT_EQ(recording->written[0].first, QStringLiteral("p1"));
  EXPECT_EQ(recording->written[0].second.leftWidth, 270);
  saveTimers.advance(10s);
  EXPECT_EQ(recording->written.size(), 1u);

  // Leaving the workspace before the pause is over writes at once.
  layout()->toggleRight();
  view.reset();
  ASSERT_EQ(recording->written.size(), 2u);
  EXPECT_FALSE(recording->written[1].second.rightCollapsed);
  EXPECT_EQ(saveTimers.pendingCount(), 0u);
}

// A layout that could not be written is said once at the window's foot and
// tried again without waiting for another change; the write at the end is
// said too.
TEST_F(LayoutPersistenceTest, AFailedWriteIsShownAndTriedAgain) {
  auto recording = std::make_shared<RecordingRepository>();
  container = std::make_unique<ProviderContainer>(overrides(
      {layoutPresetRepositoryProvider.overrideWithValue(std::shared_ptr<LayoutPresetRepository>(recording))}));
  QWidget window;
  auto* notices = new NoticeHost(&window);
  const auto notice = [&] {
    return notices->current() != nullptr ? notices->current()->findChild<QLabel*>()->text() : QString();
  };
  auto* view = new ProjectLayoutPersistence(*container, QStringLiteral("p1"), new QWidget, &window);
  drainEvents();

  recording->failing = true;
  layout()->setLeftWidth(250);
  saveTimers.advance(ProjectLayoutPersistence::kSaveDelay);
  EXPECT_TRUE(notice().startsWith(QStringLiteral("Save panel layout failed: Cannot write file"))) << notice().toStdString();
  notices->show(QStringLiteral("other"));
  saveTimers.advance(ProjectLayoutPersistence::kRetryDelay);
  EXPECT_EQ(recording->tries, 2);
  EXPECT_EQ(notice(), QStringLiteral("other")) << "said once while it keeps failing";

  recording->failing = false;
  saveTimers.advance(ProjectLayoutPersistence::kRetryDelay);
  ASSERT_EQ(recording->written.size(), 1u);
  EXPECT_EQ(recording->written[0].second.leftWidth, 250);
  EXPECT_EQ(saveTimers.pendingCount(), 0u);

  recording->failing = true;
  layout()->toggleRight();
  delete view;
  EXPECT_TRUE(notice().startsWith(QStringLiteral("Save panel layout failed: Cannot write file"))) << notice().toStdString();
  EXPECT_EQ(saveTimers.pendingCount(), 0u) << "nothing is tried after the view";
}

TEST_F(LayoutPersistenceTest, RestoreShowsTheStoredLayoutOrKeepsTheShownOne) {
  const PanelLayout shown{300, 190, true, false, 0.5, 0};
  const struct Case {
    const char* stored;                   // none: no row
    std::optional<PanelLayout> expected;  // none: the layout shown stays
  } cases[] = {
      {nullptr, PanelLayout::defaults()},
      {R"({"leftWidth":240,"rightWidth":300,"leftCollapsed":false,"rightCollapsed":false,"splitRatio":0.5})",
       PanelLayout{200, 300, false, false, 0.5, 0}},
      {R"({"leftWidth":"wide","rightWidth":300,"leftCollapsed":false,"rightCollapsed":false,"splitRatio":0.5})",
       std::nullopt},
      {R"({"leftWidth":210,"rightWidth":300,"rightCollapsed":false,"splitRatio":0.5})", std::nullopt},
  };
  for (const Case& c : cases) {
    const ProjectPackage package = createPackage();
    if (c.stored != nullptr) storeLayout(package, QString::fromUtf8(c.stored));
    open(package.projectId());
    layout()->setLayout(shown);
    auto view = persistence(package.projectId());
    EXPECT_EQ(layout()->state(), c.expected.value_or(shown)) << (c.stored ? c.stored : "no row");
  }
}

TEST_F(LayoutPersistenceTest, ChangeJustBeforeASwitchIsStoredInTheProjectItWasMadeIn) {
  const ProjectPackage first = createPackage();
  const ProjectPackage second = createPackage();
  const PanelLayout secondStored{320, 260, false, false, 0.5, 0};
  storeLayout(second, encodePanelLayout(secondStored));
  open(first.projectId());
  auto view = persistence(first.projectId());
  layout()->setLeftWidth(250);

  // The switch closes the first project's database before the view hears
  // of the second project.
  open(second.projectId());
  view->setProjectId(second.projectId());
  drainEvents();
  EXPECT_EQ(storedLayout(first), encodePanelLayout(PanelLayout::defaults().copyWith({.leftWidth = 250})));
  EXPECT_EQ(layout()->state(), secondStored);
  saveTimers.advance(1s);
  EXPECT_EQ(storedLayout(second), encodePanelLayout(secondStored)) << "nothing else was written over it";
  EXPECT_EQ(storedLayout(first), encodePanelLayout(PanelLayout::defaults().copyWith({.leftWidth = 250})));

  // Closing the project works the same way.
  layout()->toggleLeft();
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  EXPECT_EQ(decodePanelLayout(storedLayout(second)).leftCollapsed, true);
}


// While a write of the database's own fold holds the owner's gate, the
// layout's write waits for it without holding the window's thread, however
// it was sent; a close begun meanwhile waits for it before the database
// closes, even when the view has gone.
TEST_F(LayoutPersistenceTest, TheWriteWaitsForTheFoldAndACloseWaitsForTheWrite) {
  const struct {
    const char* name;
    // Sends the pending layout; gives what to await for it to land, if
    // anything.
    std::function<std::optional<QCoro::Task<void>>(std::unique_ptr<ProjectLayoutPersistence>&)> send;
  } cases[] = {
      {"after the pause",
       [this](std::unique_ptr<ProjectLayoutPersistence>&) -> std::optional<QCoro::Task<void>> {
         saveTimers.advance(ProjectLayoutPersistence::kSaveDelay);
         return std::nullopt;
       }},
      {"as the view goes",
       [](std::unique_ptr<ProjectLayoutPersistence>& view) -> std::optional<QCoro::Task<void>> {
         view.reset();
         return std::nullopt;
       }},
      {"as the project closes",
       [this](std::unique_ptr<ProjectLayoutPersistence>&) -> std::optional<QCoro::Task<void>> {
         return container->notifier(projectSessionProvider)->closeProject();
       }},
      {"as the view goes and the project closes at once",
       [this](std::unique_ptr<ProjectLayoutPersistence>& view) -> std::optional<QCoro::Task<void>> {
         view.reset();
         return container->notifier(projectSessionProvider)->closeProject();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProjectPackage package = createPackage();
    const std::shared_ptr<ProjectSession> session = open(package.projectId());
    auto view = persistence(package.projectId());
    layout()->setLeftWidth(250);
    const QString expected = encodePanelLayout(PanelLayout::defaults().copyWith({.leftWidth = 250}));
    std::optional<QCoro::Task<void>> closing;
    {
      testing::FoldWriteHold hold(session->database());
      closing = c.send(view);
      testing::waitUntil([] { return false; }, 200);
      EXPECT_TRUE(hold.holding()) << "the write held the window's thread until the fold's write ended";
      EXPECT_NE(storedLayout(package), expected);
    }
    if (closing) {
      EXPECT_NO_THROW(blockingWait(std::move(*closing)));
      EXPECT_TRUE(session->database().isClosed());
      EXPECT_EQ(storedLayout(package), expected);
    } else {
      EXPECT_TRUE(testing::waitUntil([&] { return storedLayout(package) == expected; }));
    }
    view.reset();
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
  }
}

}  // namespace
}  // namespace zelk
