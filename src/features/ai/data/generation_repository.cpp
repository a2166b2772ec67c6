#include "features/ai/data/generation_repository.h"

#include "core/async/event_loop.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/project_database_handle.h"
#include "database/project/tables/ai_generation.h"
#include "database/sql/fold_gate_pass.h"
#include "database/sql/result_row.h"
#include "database/sql/sql_value.h"
#include "database/sql/table_watchers.h"

namespace zelk {

namespace {

using Jobs = db::AiGenerationJobsTable;
using Outputs = db::AiGenerationOutputsTable;

std::vector<GenerationJob> selectJobs(ProjectDatabase& database, const sql::Expr& where,
                                      std::optional<std::int64_t> limit) {
  std::vector<GenerationJob> jobs;
  // The id breaks ties so that two jobs of the same instant keep one order.
  database.selectEach<Jobs>({.where = where, .orderBy = {Jobs::createdAt.desc(), Jobs::id.desc()}, .limit = limit},
                            [&jobs](const db::AiGenerationJob& row) {
                              jobs.push_back(GenerationRepository::mapJob(row));
                              return true;
                            });
  return jobs;
}

template <typename T>
class ReadingWatch final : public JobTableWatch<T>, public std::enable_shared_from_this<ReadingWatch<T>> {
 public:
  ReadingWatch(ProjectDatabase& database, std::function<T()> read) : m_database(&database), m_read(std::move(read)) {}

  void start() {
    const std::weak_ptr<ReadingWatch> weak = this->weak_from_this();
    m_subscription = m_database->watchTables({QStringLiteral("ai_generation_jobs")}, [weak](const std::vector<QString>&) {
      if (const auto self = weak.lock()) self->schedule();
    });
    schedule();
  }

 private:
  // One read per turn: writes after the first of a turn find it scheduled.
  void schedule() {
    if (m_scheduled) return;
    m_scheduled = true;
    const std::weak_ptr<ReadingWatch> weak = this->weak_from_this();
    async::post([weak] {
      if (const auto self = weak.lock()) self->emitRead();
    });
  }

  void emitRead() {
    m_scheduled = false;
    // The subscription ends with the database object, so it says whether
    // the pointer may still be used.
    if (!m_subscription.isActive() || m_database->isClosed() || this->m_stream.isClosed()) return;
    ++this->m_reads;
    WatchedRead<T> event;
    try {
      event.value = m_read();
    } catch (...) {
      event.error = std::current_exception();
    }
    this->m_stream.add(event);
  }

  ProjectDatabase* m_database;
  std::function<T()> m_read;
  sql::TableSubscription m_subscription;
  bool m_scheduled = false;
};

template <typename T>
std::shared_ptr<JobTableWatch<T>> startWatch(ProjectDatabase& database, std::function<T()> read) {
  auto watch = std::make_shared<ReadingWatch<T>>(database, std::move(read));
  watch->start();
  return watch;
}

}  // namespace

GenerationJob GenerationRepository::mapJob(const db::AiGenerationJob& row) {
  GenerationJob job;
  job.jobId = row.id();
  job.projectId = row.projectId();
  job.providerId = row.providerId();
  job.model = row.modelId();
  job.promptHistoryId = row.promptHistoryId();
  job.status = parseGenerationJobStatus(row.status());
  job.progress = row.progress();
  job.error = row.error();
  job.createdAt = row.createdAt();
  job.priority = generationPriorityFromPosition(row.priority());
  return job;
}

QCoro::Task<void> GenerationRepository::saveJob(GenerationJob job) {
  db::AiGenerationJobsCompanion row = db::AiGenerationJobsCompanion::insert(
      job.jobId, job.projectId, job.providerId, job.promptHistoryId, toText(job.status), job.createdAt);
  row.modelId = job.model;
  row.progress = job.progress;
  row.error = job.error;
  row.priority = toStoredPosition(job.priority);
  const ProjectDatabaseHandle database(*m_database);
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(*database);
  database->insertOnConflictUpdate(row);
}

QCoro::Task<void> GenerationRepository::updateStatus(QString jobId, GenerationJobStatus status,
                                                     std::optional<QString> error, std::optional<double> progress) {
  db::AiGenerationJobsCompanion changes{.status = toText(status), .error = error};
  if (progress) changes.progress = *progress;
  const DateTime now = SystemClock().now();
  if (status == GenerationJobStatus::running) changes.startedAt = std::optional<DateTime>(now);
  if (status == GenerationJobStatus::completed || status == GenerationJobStatus::failed ||
      status == GenerationJobStatus::cancelled) {
    changes.completedAt = std::optional<DateTime>(now);
  }
  const ProjectDatabaseHandle database(*m_database);
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(*database);
  database->update(changes, Jobs::id.equals(jobId));
}

QCoro::Task<std::optional<GenerationJob>> GenerationRepository::getJob(QString jobId) {
  const std::optional<db::AiGenerationJob> row = m_database->selectOne<Jobs>({.where = Jobs::id.equals(jobId)});
  if (!row) co_return std::nullopt;
  co_return mapJob(*row);
}

QCoro::Task<std::vector<GenerationJob>> GenerationRepository::listProjectJobs(QString projectId) {
  co_return readProjectJobs(projectId);
}

std::vector<GenerationJob> GenerationRepository::readProjectJobs(const QString& projectId) const {
  return selectJobs(*m_database, Jobs::projectId.equals(projectId), std::nullopt);
}

QCoro::Task<void> GenerationRepository::saveOutput(QString outputId, QString jobId, QString outputType,
                                                   QString localPath, QString mimeType) {
  db::AiGenerationOutputsCompanion row = db::AiGenerationOutputsCompanion::insert(outputId, jobId, outputType);
  row.localPath = std::optional<QString>(localPath);
  row.mimeType = std::optional<QString>(mimeType);
  row.remoteUrl = std::optional<QString>();
  row.sortOrder = std::int64_t{0};
  const ProjectDatabaseHandle database(*m_database);
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(*database);
  database->insertOnConflictUpdate(row);
}

QCoro::Task<std::optional<db::AiGenerationOutput>> GenerationRepository::getOutput(QString outputId) {
  co_return m_database->selectOne<Outputs>({.where = Outputs::id.equals(outputId)});
}

QCoro::Task<std::vector<db::AiGenerationOutput>> GenerationRepository::getOutputs(QString jobId) {
  co_return m_database->select<Outputs>({.where = Outputs::jobId.equals(jobId), .orderBy = {Outputs::sortOrder.asc()}});
}

QCoro::Task<std::vector<db::AiGenerationOutput>> GenerationRepository::getProjectOutputs(QString projectId) {
  co_return readProjectOutputs(projectId);
}

std::vector<db::AiGenerationOutput> GenerationRepository::readProjectOutputs(const QString& projectId) const {
  // Jobs in table order, each job's outputs by sort order, as separate reads
  // per job would give them, in one statement whose rows are read straight
  // from it.
  return m_database->select<Outputs>(
      {.where = sql::Expr::raw(QStringLiteral("\"ai_generation_outputs\".\"job_id\" IN (SELECT \"id\" FROM "
                                              "\"ai_generation_jobs\" WHERE \"project_id\" = ?)"),
                               {projectId}),
       .orderBy = {sql::Expr::raw(QStringLiteral("(SELECT j.rowid FROM \"ai_generation_jobs\" AS j WHERE j.\"id\" = "
                                                 "\"ai_generation_outputs\".\"job_id\")"))
                       .asc(),
                   Outputs::sortOrder.asc()}});
}

GenerationActivity GenerationRepository::readGenerationActivity(const QString& projectId) const {
  GenerationActivity activity;
  const sql::Expr ofProject = Jobs::projectId.equals(projectId);
  activity.latest = selectJobs(*m_database, ofProject, GenerationActivity::kLatestShown);
  activity.finished = selectJobs(*m_database,
                                 ofProject && Jobs::status.isIn({toText(GenerationJobStatus::completed),
                                                                 toText(GenerationJobStatus::failed)}),
                                 GenerationActivity::kNoticesShown);
  for (const sql::ResultRow& row :
       m_database->query(QStringLiteral("SELECT \"status\", COUNT(*) FROM \"ai_generation_jobs\" "
                                        "WHERE \"project_id\" = ? GROUP BY \"status\""),
                         {projectId})) {
    const QString status = sql::toText(row.at(0));
    const std::int64_t count = sql::countAt(row, 1);
    activity.total += count;
    if (status == toText(GenerationJobStatus::queued) || status == toText(GenerationJobStatus::preparing) ||
        status == toText(GenerationJobStatus::running)) {
      activity.running += count;
    } else if (status == toText(GenerationJobStatus::completed)) {
      activity.done += count;
    } else if (status == toText(GenerationJobStatus::failed)) {
      activity.failed += count;
    }
  }
  return activity;
}

std::shared_ptr<JobTableWatch<std::vector<GenerationJob>>> GenerationRepository::watchProjectJobs(
    QString projectId) const {
  const GenerationRepository self = *this;
  return startWatch<std::vector<GenerationJob>>(*m_database,
                                                [self, projectId] { return self.readProjectJobs(projectId); });
}

std::shared_ptr<JobTableWatch<GenerationActivity>> GenerationRepository::watchGenerationActivity(
    QString projectId) const {
  const GenerationRepository self = *this;
  return startWatch<GenerationActivity>(*m_database,
                                        [self, projectId] { return self.readGenerationActivity(projectId); });
}

}  // namespace zelk
