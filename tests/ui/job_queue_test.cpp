/*
 * Exercises the job queue from three sides: the limits its constructor accepts, the signal path
 * from queue to controller, and the widget tree built on top of an empty queue. The tests emit the
 * queue's updated signal themselves, so no job has to run, and count the controller's changed
 * signals with a spy. Disposing the controller, disposing the queue or destroying the host must
 * each end that forwarding.
 */
#include "core/jobs/background_job_controller.h"
#include "core/jobs/background_job_queue.h"
#include "features/task_center/presentation/queue_task_center.h"
#include "features/task_center/presentation/task_center_screen.h"

#include <QLabel>
#include <QSignalSpy>

namespace zelk {
namespace {

// Sets only the id and leaves the other fields at their defaults, which is enough where a test
// merely counts notifications.
BackgroundJob job(const QString& id) {
  BackgroundJob result;
  result.id = id;
  return result;
}

TEST(BackgroundJobQueue, RefusesALimitNoJobCouldMeet) {
  EXPECT_NO_THROW(BackgroundJobQueue());
  EXPECT_NO_THROW(BackgroundJobQueue({{JobResource::cpu, 1}, {JobResource::network, 4}}));
  struct Case {
    BackgroundJobQueue::ResourceLimits limits;
    const char* name;
    int value;
  };
  // The last case lists network before cpu yet expects cpu to be reported, so "first" does not
  // mean the order written in the initializer.
  const Case cases[] = {
      {{{JobResource::disk, 0}}, "resourceLimits[JobResource.disk]", 0},
      {{{JobResource::cpu, 2}, {JobResource::gpu, -3}}, "resourceLimits[JobResource.gpu]", -3},
      // The first bad entry is the one reported.
      {{{JobResource::network, -1}, {JobResource::cpu, 0}}, "resourceLimits[JobResource.cpu]", 0},
  };
  for (const Case& c : cases) {
    try {
      BackgroundJobQueue queue(c.limits);
      // ADD_FAILURE records the failure without leaving the loop, so the remaining cases still
      // run.
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const ResourceLimitError& error) {
      EXPECT_EQ(error.name(), QString::fromLatin1(c.name));
      EXPECT_EQ(error.invalidValue(), c.value);
      EXPECT_EQ(error.message(), QStringLiteral("must be greater than 0; a satisfiable limit is required"));
      EXPECT_EQ(error.toString(),
                QStringLiteral("ArgumentError: must be greater than 0; a satisfiable limit is required"));
      EXPECT_NE(dynamic_cast<const ArgumentError*>(&error), nullptr);
    }
  }
}

TEST(BackgroundJobQueue, ControllerFollowsUpdatesUntilDisposed) {
  BackgroundJobQueue queue({{JobResource::cpu, 2}});
  EXPECT_TRUE(queue.jobs().empty());
  BackgroundJobController controller(queue);
  EXPECT_TRUE(controller.jobs().isEmpty());
  EXPECT_EQ(controller.activeCount(), 0);

  QSignalSpy changed(&controller, &BackgroundJobController::changed);
  Q_EMIT queue.updated(job(QStringLiteral("job-1")));
  EXPECT_EQ(changed.count(), 1);

  controller.dispose();
  Q_EMIT queue.updated(job(QStringLiteral("job-1")));
  EXPECT_EQ(changed.count(), 1);

  // A disposed queue has closed its stream: earlier listeners hear nothing.
  BackgroundJobController other(queue);
  QSignalSpy otherChanged(&other, &BackgroundJobController::changed);
  queue.dispose();
  queue.dispose();
  EXPECT_TRUE(queue.isDisposed());
  // Emitting directly bypasses any check inside the queue's own methods, so a count of 0 requires
  // the connection itself to be gone.
  Q_EMIT queue.updated(job(QStringLiteral("job-2")));
  EXPECT_EQ(otherChanged.count(), 0);
}

TEST(TaskCenterScreen, EmptyQueueShowsNoTasks) {
  // Declared before the host because the queue must outlive it: the last emission comes after
  // host.reset().
  BackgroundJobQueue queue;
  auto host = std::make_unique<QueueTaskCenter>(queue);
  host->resize(480, 320);
  TaskCenterScreen* screen = host->findChild<TaskCenterScreen*>(QStringLiteral("TaskCenterScreen"));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("appBarTitle"))->text(), QStringLiteral("TASK CENTER"));
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("taskCenterActiveCount"))->text(), QStringLiteral("Tasks 0"));
  QLabel* empty = screen->findChild<QLabel*>(QStringLiteral("taskCenterEmpty"));
  EXPECT_EQ(empty->text(), QStringLiteral("No background tasks"));
  // The host is never shown, so isVisible() would be false here; isHidden() tells whether the
  // label itself was hidden.
  EXPECT_FALSE(empty->isHidden());

  // The host's controller lets go of the queue with the host.
  QSignalSpy controllerChanged(&host->controller(), &BackgroundJobController::changed);
  Q_EMIT queue.updated(job(QStringLiteral("job")));
  EXPECT_EQ(controllerChanged.count(), 1);
  host.reset();
  Q_EMIT queue.updated(job(QStringLiteral("job")));
  // The controller is gone by now, but the spy holds its own record of signals, so the count stays
  // readable.
  EXPECT_EQ(controllerChanged.count(), 1);
}

}  // namespace
}  // namespace zelk
