// The task centre follows the open project's job queue.
#include "core/jobs/background_job_controller.h"
#include "features/task_center/presentation/project_task_center_screen.h"
#include "features/task_center/presentation/queue_task_center.h"
#include "resilience/centre_fixture.h"

#include <QLabel>

namespace zelk {
namespace {

using TaskCentre = testing::CentreTest;

TEST_F(TaskCentre, ShowsTheQueueOfWhicheverProjectIsOpen) {
  ProjectTaskCenterScreen screen(*container);
  screen.resize(800, 600);
  screen.show();
  const auto text = [&screen](const char* name) {
    auto* label = screen.findChild<QLabel*>(name);
    return label != nullptr && label->isVisibleTo(&screen) ? label->text() : QString();
  };
  EXPECT_EQ(screen.queueTaskCenter(), nullptr);
  EXPECT_EQ(text("task-center-no-project-text"), "Open a project to see its background tasks.");

  const std::shared_ptr<ProjectSession> first = openNew();
  ASSERT_TRUE(testing::waitUntil([&] { return screen.queueTaskCenter() != nullptr; }));
  EXPECT_EQ(&screen.queueTaskCenter()->queue(), &first->jobQueue());
  // Like the prompt below, the queue view is shown on a later turn than it is built.
  EXPECT_TRUE(testing::waitUntil([&] { return text("taskCenterActiveCount") == "Tasks 0"; }));
  EXPECT_TRUE(testing::waitUntil([&] { return text("taskCenterEmpty") == "No background tasks"; }));

  closeProject();
  ASSERT_TRUE(testing::waitUntil([&] { return screen.queueTaskCenter() == nullptr; }));
  // The prompt is shown on the turn after the queue view is dropped.
  EXPECT_TRUE(testing::waitUntil(
      [&] { return text("task-center-no-project-text") == "Open a project to see its background tasks."; }));

  const std::shared_ptr<ProjectSession> second = openNew();
  ASSERT_TRUE(testing::waitUntil([&] { return screen.queueTaskCenter() != nullptr; }));
  EXPECT_EQ(&screen.queueTaskCenter()->queue(), &second->jobQueue());
}

}  // namespace
}  // namespace zelk
