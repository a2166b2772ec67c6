#pragma once
// Keeps generation jobs and their outputs in the project database. Holds
// only the database; every read runs on the UI thread's one connection, and
// every write first waits for the fold's gate without holding the thread.
#include "core/async/event_stream.h"
#include "features/ai/domain/generation_activity.h"
#include "features/ai/domain/generation_job.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelk {

class ProjectDatabase;
namespace db {
class AiGenerationOutput;
class AiGenerationJob;
}

// One emission of a watch: the value read, or the error of a read that failed.
template <typename T>
struct WatchedRead {
  std::optional<T> value;
  std::exception_ptr error;
};

// A read of the job table delivered at once and again after changes to it.
// However many writes one turn of the event loop makes, the read runs once,
// on a later turn. Dropping the watch ends it.
template <typename T>
class JobTableWatch {
 public:
  virtual ~JobTableWatch() = default;
  EventStream<WatchedRead<T>>& stream() { return m_stream; }
  // How many reads the watch has run, for checks of the coalescing.
  int readCount() const { return m_reads; }

 protected:
  EventStream<WatchedRead<T>> m_stream{StreamDelivery::asynchronous};
  int m_reads = 0;
};

class GenerationRepository {
 public:
  explicit GenerationRepository(ProjectDatabase& database) : m_database(&database) {}

  // Inserts, or replaces the values of the row with the same id; the start
  // and end times are never written here.
  QCoro::Task<void> saveJob(GenerationJob job);
  // Always writes the error (none clears it); the progress only when given;
  // sets started_at for running and completed_at for completed, failed and
  // cancelled, never clearing either. No row: nothing happens.
  QCoro::Task<void> updateStatus(QString jobId, GenerationJobStatus status, std::optional<QString> error = {},
                                 std::optional<double> progress = {});
  QCoro::Task<std::optional<GenerationJob>> getJob(QString jobId);
  // Newest created_at first.
  QCoro::Task<std::vector<GenerationJob>> listProjectJobs(QString projectId);
  QCoro::Task<void> saveOutput(QString outputId, QString jobId, QString outputType, QString localPath,
                               QString mimeType);
  QCoro::Task<std::optional<db::AiGenerationOutput>> getOutput(QString outputId);
  QCoro::Task<std::vector<db::AiGenerationOutput>> getOutputs(QString jobId);
  // Every output of the project's jobs, job by job, in one query.
  QCoro::Task<std::vector<db::AiGenerationOutput>> getProjectOutputs(QString projectId);

  // The few newest jobs and the counts per status the dashboard's cards
  // show, counted in SQL.
  GenerationActivity readGenerationActivity(const QString& projectId) const;
  std::vector<GenerationJob> readProjectJobs(const QString& projectId) const;
  std::vector<db::AiGenerationOutput> readProjectOutputs(const QString& projectId) const;

  // The project's job list at once and after every change of the job table.
  std::shared_ptr<JobTableWatch<std::vector<GenerationJob>>> watchProjectJobs(QString projectId) const;
  // The dashboard's activity, re-read on the same changes.
  std::shared_ptr<JobTableWatch<GenerationActivity>> watchGenerationActivity(QString projectId) const;

  static GenerationJob mapJob(const db::AiGenerationJob& row);

 private:
  ProjectDatabase* m_database;
};

}  // namespace zelk
