// The dashboard's reads of a project database: five counts per project and
// the generation activity the two activity cards show.
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "features/ai/data/generation_repository.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "support/async/blocking_wait.h"
#include "support/qt_printers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;

// Runs the dashboard's reads against a real project database in a temporary folder. The
// constructor creates the file and then opens it; a test fills tables through `add` and `job`,
// which write plain SQL, and reads them back through the repositories. Each test gets a fresh
// fixture, so its counts start at zero and a dropped table harms no other test. Rows of a second
// project are mixed in to show that reads keep to the project asked for.
class DashboardRepositoryTest : public ::testing::Test {
 protected:
  DashboardRepositoryTest() {
    const QString file = m_folder.path() + QStringLiteral("/database/project.db");
    createProjectDatabase(file);
    database = ProjectDatabaseService().open(file);
  }

  void add(const char* table, const QString& project, int rows) {
    for (int i = 0; i < rows; ++i) {
      // Gives ids such as "weapons-p1-0". Numbering restarts with each call, so a second call for
      // the same table and project would repeat ids. A project id with a digit after a percent
      // sign would be taken as a marker by the second `arg`; "p%" is not.
      const QString id = QStringLiteral("%1-%2-%3").arg(QLatin1String(table), project).arg(i);
      const QString named = QLatin1String(table) == QLatin1String("characters") ? QStringLiteral("display_name")
                                                                                 : QStringLiteral("name");
      if (QLatin1String(table) == QLatin1String("assets")) {
        database->execute(QStringLiteral("INSERT INTO \"assets\" (\"id\", \"project_id\", \"name\", \"type\", "
                                         "\"created_at\", \"updated_at\") VALUES (?, ?, 'A', 'prop', 0, 0)"),
                          {id, project});
      } else {
        // SQL placeholders stand for values only, so the table and column names are put into the
        // text, while the ids are bound.
        database->execute(QStringLiteral("INSERT INTO \"%1\" (\"asset_id\", \"project_id\", \"%2\") VALUES (?, ?, 'N')")
                              .arg(QLatin1String(table), named),
                          {id, project});
      }
    }
  }

  // Minutes after a fixed instant, as the table stores them.
  void job(const QString& project, const QString& id, const char* status, int minute,
           std::optional<QString> error = std::nullopt, std::optional<QString> model = std::nullopt,
           const QString& provider = QStringLiteral("openai")) {
    // The LL suffix makes the product 64 bits wide; as a 32-bit int it would overflow from minute
    // 36 on.
    database->execute(QStringLiteral("INSERT INTO \"ai_generation_jobs\" (\"id\", \"project_id\", \"provider_id\", "
                                     "\"model_id\", \"prompt_history_id\", \"status\", \"error\", \"created_at\") "
                                     "VALUES (?, ?, ?, ?, 'p', ?, ?, ?)"),
                      {id, project, provider, model, QString::fromUtf8(status), error, kStart.addMicroseconds(
                                                                                           minute * 60'000'000LL)});
  }

  static inline const DateTime kStart = DateTime::utcFromFields(2026, 1, 1);
  // Declared before `database`, so it is destroyed after it: the database closes before its folder
  // is removed.
  QTemporaryDir m_folder;
  std::unique_ptr<ProjectDatabase> database;
  DashboardRepository repository;
};

TEST_F(DashboardRepositoryTest, CountsEachTableOfTheGivenProjectOnly) {
  const QString mine = QStringLiteral("p1");
  const QString other = QStringLiteral("p2");
  EXPECT_EQ(blockingWait(repository.loadProjectSnapshot(*database, mine)), DashboardSnapshot{});

  add("characters", mine, 3);
  add("wardrobes", mine, 2);
  add("weapons", mine, 1);
  add("environments", mine, 4);
  add("assets", mine, 5);
  add("characters", other, 7);
  add("weapons", other, 2);
  add("assets", other, 9);
  // A project id that only looks like a pattern matches nothing else.
  add("assets", QStringLiteral("p%"), 1);

  // The five counts all differ, so two tables read into each other's fields would show. Were
  // stored ids matched as patterns, the "p%" row would raise the assets from 5 to 6.
  EXPECT_EQ(blockingWait(repository.loadProjectSnapshot(*database, mine)), (DashboardSnapshot{3, 2, 1, 4, 5}));
  EXPECT_EQ(repository.readProjectSnapshot(*database, other), (DashboardSnapshot{7, 0, 2, 0, 9}));
  EXPECT_EQ(repository.readProjectSnapshot(*database, QStringLiteral("none")), DashboardSnapshot{});
}

TEST_F(DashboardRepositoryTest, ASchemaFaultFailsTheWholeSnapshot) {
  // The other four tables can still be read, but a snapshot with zero weapons would look like a
  // project that has none, so the read must throw.
  database->execute(QStringLiteral("DROP TABLE \"weapons\""));
  EXPECT_ANY_THROW(blockingWait(repository.loadProjectSnapshot(*database, QStringLiteral("p1"))));
}

TEST_F(DashboardRepositoryTest, ActivityHoldsTheNewestRowsAndTheCountsPerStatus) {
  const QString project = QStringLiteral("p1");
  EXPECT_EQ(GenerationRepository(*database).readGenerationActivity(project), GenerationActivity{});

  job(project, QStringLiteral("done-1"), "completed", 1, std::nullopt, QStringLiteral("sdxl"));
  job(project, QStringLiteral("failed-2"), "failed", 2, QStringLiteral("  quota  "));
  job(project, QStringLiteral("done-3"), "completed", 3);
  job(project, QStringLiteral("done-4"), "completed", 4);
  job(project, QStringLiteral("done-5"), "completed", 5);
  job(project, QStringLiteral("queued-6"), "queued", 6);
  job(project, QStringLiteral("preparing-7"), "preparing", 7);
  job(project, QStringLiteral("running-8"), "running", 8, std::nullopt, std::nullopt, QStringLiteral("mystery"));
  job(project, QStringLiteral("cancelled-9"), "cancelled", 9);
  // The newest row of all, so it would head `latest` if the project were not checked.
  job(QStringLiteral("p2"), QStringLiteral("other"), "completed", 10);

  const GenerationActivity activity = GenerationRepository(*database).readGenerationActivity(project);
  const auto ids = [](const std::vector<GenerationJob>& jobs) {
    QStringList out;
    for (const GenerationJob& j : jobs) out << j.jobId;
    return out;
  };
  EXPECT_EQ(ids(activity.latest), (QStringList{"cancelled-9", "running-8", "preparing-7"}));
  // Holds the newest four jobs that completed or failed, which leaves out the cancelled one and
  // drops done-1 as the fifth. `latest` takes the newest three of whatever status.
  EXPECT_EQ(ids(activity.finished), (QStringList{"done-5", "done-4", "done-3", "failed-2"}));
  EXPECT_EQ(activity.total, 9);
  // Queued, preparing and running jobs all count as running. The cancelled job is in the total
  // alone: 3 + 4 + 1 is 8 of 9.
  EXPECT_EQ(activity.running, 3);
  EXPECT_EQ(activity.done, 4);
  EXPECT_EQ(activity.failed, 1);

  const GenerationJob& running = activity.latest[1];
  EXPECT_EQ(running.providerId, QStringLiteral("mystery"));
  EXPECT_EQ(running.status, GenerationJobStatus::running);
  EXPECT_EQ(running.model, std::nullopt);
  EXPECT_EQ(running.createdAt.microsecondsSinceEpoch(), kStart.addMicroseconds(8 * 60'000'000LL).microsecondsSinceEpoch());
  // The error comes back with its spaces, so trimming is left to whoever shows it.
  EXPECT_EQ(activity.finished[3].error, QStringLiteral("  quota  "));
}

}  // namespace
}  // namespace zelk
