/*
 * Pins down how a failed account link is worded, how the files of a project package are added up
 * by category, and how AI usage is totalled per month. The storage test writes files of known
 * sizes into a temporary folder, walks it with ProjectStorageAnalyzer::analyzeFolder and feeds the
 * report to buildOperationalMetrics. The usage test inserts rows straight into an open project's
 * database, asks AiUsageLogRepository for single months, then reads the same figures through
 * accountOperationalMetricsProvider. That last step needs an open session and the fixture clock
 * set inside the wanted month.
 */
#include "core/auth/auth_exceptions.h"
#include "features/connectors/application/account_link_failure_message.h"
#include "features/connectors/application/connector_providers.h"
#include "features/connectors/application/operational_metrics_builder.h"
#include "features/ai/data/ai_usage_log_repository.h"
#include "features/project_resilience/application/project_storage_analyzer.h"
#include "database/project/project_database.h"
#include "projects/project_controller_fixture.h"
#include "support/thrown.h"

#include <QFile>
#include <QTemporaryDir>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::drainEvents;

// An error without a known reason, be it a plain exception, a null exception_ptr or an unlisted
// code such as teapot, gives the bare sentence with a full stop. A known code or exception type
// turns that stop into a colon and a reason, so the raw code teapot does not show up in the text.
TEST(ConnectorLinkFailure, NamesTheReasonForKnownSignInCodes) {
  const struct {
    std::exception_ptr error;
    const char* provider;
    const char* sentence;
  } cases[] = {
      {std::make_exception_ptr(std::runtime_error("boom")), "Google", "Could not connect Google account."},
      {std::make_exception_ptr(StateError(QStringLiteral("x"))), "Google", "Could not connect Google account."},
      {std::exception_ptr(), "Google", "Could not connect Google account."},
      {std::make_exception_ptr(AuthRemoteRequestFailed(QStringLiteral("teapot"))), "GitHub",
       "Could not connect GitHub account."},
      {std::make_exception_ptr(AuthRemoteRequestFailed(QStringLiteral("session_unavailable"))), "GitHub",
       "Could not connect GitHub account: session expired."},
      {std::make_exception_ptr(AuthRemoteRequestFailed(QStringLiteral("provider_already_linked"))), "GitHub",
       "Could not connect GitHub account: already linked."},
      {std::make_exception_ptr(AuthRemoteRequestFailed(QStringLiteral("email_already_used"))), "Google",
       "Could not connect Google account: email already belongs to another account."},
      {std::make_exception_ptr(AuthRemoteRequestFailed(QStringLiteral("provider_not_configured"))), "Google",
       "Could not connect Google account: provider is not configured."},
      {std::make_exception_ptr(AuthRemoteRequestFailed(QStringLiteral("timeout"))), "Google",
       "Could not connect Google account: request timed out."},
      {std::make_exception_ptr(AuthRemoteRequestFailed(QStringLiteral("network_error"))), "Google",
       "Could not connect Google account: network unavailable."},
      {std::make_exception_ptr(AuthProviderCancelled()), "Google",
       "Could not connect Google account: authorization cancelled."},
      {std::make_exception_ptr(AuthOAuthStateMismatch()), "Google",
       "Could not connect Google account: authorization state mismatch."},
      {std::make_exception_ptr(AuthBrowserLaunchFailed()), "Google",
       "Could not connect Google account: browser could not be opened."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(accountLinkFailureMessage(QString::fromUtf8(c.provider), c.error), QString::fromUtf8(c.sentence));
  }
}

// Parent folders are created first, so files can be listed in any order. The content is exactly
// `bytes` long, which lets a test assert sizes, and the QFile destructor closes the file before
// the caller walks the folder. ASSERT_TRUE returns from this helper only; the calling test carries
// on after a failure.
void writeFile(const QString& path, qsizetype bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(bytes, 'z'));
}

TEST(ConnectorStorageMetrics, FilesAreLabelledByWhereTheyLie) {
  QTemporaryDir package;
  // No two sizes are equal, so a file put under the wrong label shows up in the sums. The paths
  // cover the edges: the -wal and -shm files beside the database, a folder that differs only in
  // case, a file directly under assets, a nested file and dot files.
  const struct {
    const char* path;
    qsizetype bytes;
  } files[] = {
      {"database/project.db", 1000},       {"database/project.db-wal", 3},  {"database/project.db-shm", 2},
      {"assets/images/a.png", 50},         {"assets/Images/b.png", 7},      {"assets/c.txt", 11},
      {"assets/references/r/deep.jpg", 20}, {"assets/audio/x.ogg", 30},     {"assets/video/x.mp4", 40},
      {"assets/generated/g.png", 60},      {"exports/e.pdf", 70},           {"backups/.prune", 80},
      {"cache/thumbs/t.png", 90},          {"trash/old.txt", 5},            {"manifest/project.json", 13},
      {".project.lock", 1},
  };
  for (const auto& f : files) writeFile(package.path() + u'/' + QString::fromUtf8(f.path), f.bytes);
  // If the walk followed the link, a.png would count twice: 17 files, and 100 bytes under Images
  // instead of 50.
  ASSERT_TRUE(QFile::link(package.path() + QStringLiteral("/assets/images/a.png"),
                          package.path() + QStringLiteral("/assets/images/link.png")));

  const ProjectStorageReport report = ProjectStorageAnalyzer::analyzeFolder(package.path());
  EXPECT_EQ(report.files.size(), 16u) << "the link is not listed";
  const AccountOperationalMetrics metrics = buildOperationalMetrics({}, report);
  using Entry = QPair<QString, std::int64_t>;
  // The list is compared in order, and that order is fixed rather than sorted by size: References
  // with 20 bytes comes before Images with 50. Only project.db counts as Database; its side files,
  // assets/Images and assets/c.txt fall under Other, which adds up to 42.
  EXPECT_EQ(metrics.storageBytesByCategory,
            (QList<Entry>{{QStringLiteral("Database"), 1000},
                          {QStringLiteral("References"), 20},
                          {QStringLiteral("Images"), 50},
                          {QStringLiteral("Video"), 40},
                          {QStringLiteral("Audio"), 30},
                          {QStringLiteral("Generated"), 60},
                          {QStringLiteral("Exports"), 70},
                          {QStringLiteral("Backups"), 80},
                          {QStringLiteral("Cache"), 90},
                          {QStringLiteral("Other"), 3 + 2 + 7 + 11 + 5 + 13 + 1}}));
  // The nine named categories hold 1440 bytes and Other holds 42, so each listed file is counted
  // exactly once.
  EXPECT_EQ(metrics.totalStorageBytes, 1482);

  // A category without files is left out instead of being listed with 0 bytes.
  QTemporaryDir onlyDatabase;
  writeFile(onlyDatabase.path() + QStringLiteral("/database/project.db"), 4096);
  EXPECT_EQ(buildOperationalMetrics({}, ProjectStorageAnalyzer::analyzeFolder(onlyDatabase.path())).storageBytesByCategory,
            (QList<Entry>{{QStringLiteral("Database"), 4096}}));
  // A folder that does not exist gives an empty report, not an exception.
  EXPECT_TRUE(ProjectStorageAnalyzer::analyzeFolder(onlyDatabase.path() + QStringLiteral("/gone")).files.empty());
}

class ConnectorUsageMetricsTest : public testing::ProjectStoreTest {
 protected:
  // Queued events are run before the session is handed out, so what opening the project set off
  // has been delivered when the test goes on.
  std::shared_ptr<ProjectSession> open(const ProjectModel& project) {
    auto session = blockingWait(container->notifier(projectSessionProvider)->openProject(project.id()));
    drainEvents();
    return session;
  }
  // Usage rows carry no project id. The job row is what ties a generation id to its project, so a
  // usage row counts for a project only if a job with the same generation id names it.
  static void job(ProjectDatabase& db, const QString& id, const QString& projectId) {
    db.execute(QStringLiteral("INSERT INTO \"ai_generation_jobs\" (\"id\", \"project_id\", \"provider_id\", "
                              "\"prompt_history_id\", \"status\", \"created_at\") VALUES (?, ?, 'openai', 'p', "
                              "'completed', 0)"),
               {id, projectId});
  }
  static void usage(ProjectDatabase& db, const QString& generationId, std::int64_t prompt, std::int64_t completion,
                    double cost, const DateTime& at) {
    // The counter lives as long as the test process, so row ids stay unique however many rows are
    // inserted.
    static int next = 0;
    db.execute(QStringLiteral("INSERT INTO \"ai_usage_logs\" (\"id\", \"generation_id\", \"provider\", \"model\", "
                              "\"prompt_tokens\", \"completion_tokens\", \"cost\", \"created_at\") "
                              "VALUES (?, ?, 'openai', 'm', ?, ?, ?, ?)"),
               {QStringLiteral("u-%1").arg(++next), generationId, static_cast<long long>(prompt),
                static_cast<long long>(completion), cost, at});
  }
};

// Token counts are powers of two, so a sum tells which rows went into it: 6 can only be 2 + 4. The
// costs are binary fractions, which add up without rounding and may be compared exactly.
TEST_F(ConnectorUsageMetricsTest, TheMonthIsTheCalendarMonthInUtc) {
  const ProjectModel demo = create(QStringLiteral("Demo"));
  const ProjectModel other = create(QStringLiteral("Other"));
  const std::shared_ptr<ProjectSession> session = open(demo);
  ProjectDatabase& db = session->database();
  job(db, QStringLiteral("g-1"), demo.id());
  // The second job sits in the same database but names the other project, so its usage must not
  // leak into Demo's totals.
  job(db, QStringLiteral("g-2"), other.id());
  // 06:30 on 1 December at UTC+7 is still November in UTC.
  usage(db, QStringLiteral("g-1"), 1, 10, 0.5, DateTime::parse(QStringLiteral("2026-12-01T06:30:00+07:00")));
  usage(db, QStringLiteral("g-1"), 2, 20, 0.25, DateTime::utcFromFields(2026, 12, 1));
  // This row and the one before it mark both ends of December: the first instant is inside, and so
  // is the last millisecond. The next row, at midnight on 1 January, already belongs to January.
  usage(db, QStringLiteral("g-1"), 4, 40, 0.125, DateTime::utcFromFields(2026, 12, 31, 23, 59, 59, 999));
  usage(db, QStringLiteral("g-1"), 8, 80, 1.0, DateTime::utcFromFields(2027, 1, 1));
  usage(db, QStringLiteral("g-2"), 16, 160, 2.0, DateTime::utcFromFields(2026, 12, 10));
  // No job has the id g-x, so this row cannot be tied to a project and is counted nowhere.
  usage(db, QStringLiteral("g-x"), 32, 320, 4.0, DateTime::utcFromFields(2026, 12, 10));

  // `now` only selects the month and does not cut it off: at midnight on 1 December the row of 31
  // December is already included. 05:00 on 1 January at UTC+7 is 22:00 on 31 December in UTC,
  // hence December's totals. October has no rows and gives zeros.
  const struct {
    DateTime now;
    AiUsageTotals expected;
  } cases[] = {
      {DateTime::utcFromFields(2026, 11, 30, 23, 59), {1, 10, 0.5}},
      {DateTime::utcFromFields(2026, 12, 1), {6, 60, 0.375}},
      {DateTime::parse(QStringLiteral("2027-01-01T05:00:00+07:00")), {6, 60, 0.375}},
      {DateTime::utcFromFields(2027, 1, 15), {8, 80, 1.0}},
      {DateTime::utcFromFields(2026, 10, 15), {0, 0, 0.0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AiUsageLogRepository(db).monthTotals(demo.id(), c.now), c.expected) << c.now.toIso8601String().toStdString();
  }

  // Through the provider, with the project clock and the package walk.
  clock.set(DateTime::utcFromFields(2026, 12, 14, 9));
  const std::optional<AccountOperationalMetrics> metrics =
      blockingWait(container->future(accountOperationalMetricsProvider));
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics->promptTokensThisMonth, 6);
  EXPECT_EQ(metrics->completionTokensThisMonth, 60);
  EXPECT_DOUBLE_EQ(metrics->costThisMonth, 0.375);
  // A second walk of the same package gives the expected size, because the real database file has
  // no size known in advance. It has to run while nothing writes to the package.
  const ProjectStorageReport walked = ProjectStorageAnalyzer::analyzeFolder(session->package().root());
  EXPECT_EQ(metrics->totalStorageBytes, walked.totalBytes());
  ASSERT_FALSE(metrics->storageBytesByCategory.isEmpty());
  EXPECT_EQ(metrics->storageBytesByCategory.front().first, QStringLiteral("Database"));

  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  drainEvents();
  // With no project open the provider yields nullopt, which is different from metrics that are all
  // zero.
  EXPECT_EQ(blockingWait(container->future(accountOperationalMetricsProvider)), std::nullopt);
}

}  // namespace
}  // namespace zelk
