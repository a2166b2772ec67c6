/*
 * Exercises the providers behind the status bar's figures and the overview data, with a project
 * store and timers the test moves by hand. Writes to the open session's database start a delay,
 * and only when it has run out are new figures read and delivered to listeners. After each step
 * the events must be drained before the provider's value is checked. With no project open, or
 * another one open, both providers give the empty value.
 */
#include "features/projects/application/project_overview_providers.h"
#include "projects/overview_seed.h"
#include "projects/project_controller_fixture.h"

namespace zelk {
namespace {

using testing::blockingWait;
using testing::drainEvents;
using Figures = AsyncValue<ProjectOverviewData>;

class ProjectStatusFiguresTest : public testing::ProjectStoreTest {
 protected:
  // Drains the events after the open, so that providers which follow the session have settled
  // before the caller looks at them.
  std::shared_ptr<ProjectSession> open(const ProjectModel& project) {
    auto session = blockingWait(container->notifier(projectSessionProvider)->openProject(project.id()));
    drainEvents();
    return session;
  }
};

TEST_F(ProjectStatusFiguresTest, ABurstOfChangesIsReadOnceAfterAShortWait) {
  const ProjectModel demo = create(QStringLiteral("Demo"));
  const auto figures = projectStatusFiguresProvider(demo.id());
  int reads = 0;
  const auto subscription = container->listen(figures, [&reads](const Figures& value) {
    // Counts delivered data values, which stand for the reads; loading and error states are left
    // out.
    if (value.isData()) ++reads;
  });
  drainEvents();
  ASSERT_TRUE(container->read(figures).isData());
  EXPECT_EQ(*container->read(figures).valueOrNull(), ProjectOverviewData::empty()) << "nothing open";

  const std::shared_ptr<ProjectSession> session = open(demo);
  ASSERT_TRUE(container->read(figures).isData());
  EXPECT_EQ(*container->read(figures).valueOrNull(), ProjectOverviewData::empty());

  // Typing: a story, then the draft beat written once per keystroke.
  testing::OverviewSeed seed(session->database(), demo.id());
  const QString story = seed.story();
  const QString scene = seed.scene(story, seed.chapter(story));
  QString draft;
  for (const char* word : {"Kabut", "turun", "di", "lembah", "Talvenor"}) {
    draft += QString::fromLatin1(word) + QLatin1Char(' ');
    // Each pass adds a beat with the whole draft so far, so the scene ends with 1 + 2 + 3 + 4 + 5
    // = 15 words, not 5.
    seed.beat(scene, draft);
  }
  drainEvents();
  // Forgets the deliveries made while the project opened, so the count below covers the burst
  // alone.
  reads = 0;
  EXPECT_EQ(*container->read(figures).valueOrNull(), ProjectOverviewData::empty()) << "no read on each keystroke";
  // One millisecond short of the delay nothing may be read; the single millisecond added next
  // completes it.
  timers.advance(ProjectStatusFiguresController::kRecomputeDelay - std::chrono::milliseconds(1));
  drainEvents();
  EXPECT_EQ(reads, 0);
  timers.advance(std::chrono::milliseconds(1));
  drainEvents();
  EXPECT_EQ(reads, 1);
  ProjectOverviewData typed = ProjectOverviewData::counts(1, 1, 15, 1);
  typed.sceneWords = {{scene, 15}};
  EXPECT_EQ(*container->read(figures).valueOrNull(), typed);

  // A table outside the four counted ones starts no read.
  seed.era(QStringLiteral("Era of Mist"), 1);
  // The burst's timer has already fired, so a pending one could only come from the era just
  // written.
  EXPECT_EQ(timers.pendingCount(), 0u);

  // Closing the project ends the figures without an error.
  seed.beat(scene, QStringLiteral("pending when closed"));
  // The beat above is still waiting out its delay when the project closes. Moving the time past
  // that delay afterwards shows that a late read neither fails nor brings old figures back.
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  drainEvents();
  timers.advance(ProjectStatusFiguresController::kRecomputeDelay);
  drainEvents();
  ASSERT_TRUE(container->read(figures).isData());
  EXPECT_EQ(*container->read(figures).valueOrNull(), ProjectOverviewData::empty());
}

TEST_F(ProjectStatusFiguresTest, OverviewDataIsTheOpenProjectsOnly) {
  const ProjectModel demo = create(QStringLiteral("Demo"));
  const ProjectModel other = create(QStringLiteral("Other"));
  const std::shared_ptr<ProjectSession> session = open(demo);
  testing::OverviewSeed seed(session->database(), demo.id());
  seed.character(QStringLiteral("Ayu"), 1);

  ProjectOverviewData data = blockingWait(container->future(projectOverviewDataProvider(demo.id())));
  EXPECT_EQ(data.assets, 1);
  ASSERT_EQ(data.characters.size(), 1u);
  EXPECT_EQ(data.characters[0].name, QStringLiteral("Ayu"));
  // The second project exists but is not the open one, so it must not be answered with the first
  // project's character.
  EXPECT_EQ(blockingWait(container->future(projectOverviewDataProvider(other.id()))), ProjectOverviewData::empty());
}

}  // namespace
}  // namespace zelk
