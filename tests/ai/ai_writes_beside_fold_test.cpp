// The pipeline's writes while a write of the database's own fold holds the
// owner's gate (as the one that begins the log's next round does on a slow
// disk): each waits without holding the window's thread and lands, in the
// order it was made, once the fold's write has ended.
#include "ai_test_support.h"

#include "database/sql/sql_value.h"
#include "support/fold_write_hold.h"

#include <functional>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::GenerationHarness;

// Drops the QString so that savePrompt fits the table's column of QCoro::Task<void>. The task is
// taken by value and so lives in this coroutine's frame for as long as it waits.
QCoro::Task<void> withoutValue(QCoro::Task<QString> task) { co_await std::move(task); }

// Both made before either is awaited, as two quick clicks are.
QCoro::Task<void> runningThenCancelled(std::shared_ptr<GenerationRepository> repository) {
  // A QCoro task starts running when it is called, so both writes are under way here before the
  // first co_await. Awaiting the first before making the second would put them in order by itself
  // and prove nothing.
  QCoro::Task<void> first = repository->updateStatus(QStringLiteral("j"), GenerationJobStatus::running);
  QCoro::Task<void> second = repository->updateStatus(QStringLiteral("j"), GenerationJobStatus::cancelled);
  co_await std::move(first);
  co_await std::move(second);
}

// The query must give at least one row, as only its first column of the first row is read. The
// table's queries either count rows or name the job submitted beforehand.
QString queryText(ProjectDatabase& database, const QString& sql) {
  return sql::toText(database.query(sql).at(0).at(0));
}

TEST(AiWritesBesideFoldTest, EachWriteWaitsForTheFoldWithoutHoldingTheThread) {
  const struct {
    const char* name;
    std::function<QCoro::Task<void>(GenerationHarness&)> write;
    QString query;
    QString before;
    QString after;
  } cases[] = {
      {"a submitted prompt",
       [](GenerationHarness& h) {
         return withoutValue(h.history->savePrompt(GenerationHarness::kProject, QStringLiteral("a harbour at dawn"),
                                                   h.provider->id(), QStringLiteral("image")));
       },
       QStringLiteral("SELECT count(*) FROM ai_prompt_history WHERE prompt = 'a harbour at dawn'"), QStringLiteral("0"),
       QStringLiteral("1")},
      {"a new job",
       [](GenerationHarness& h) {
         // A copy of the stored job under a new id has valid values in its other fields, so
         // saveJob has to insert a row and the count for 'k' goes from 0 to 1.
         GenerationJob job = h.stored(QStringLiteral("j"));
         job.jobId = QStringLiteral("k");
         return h.repository->saveJob(job);
       },
       QStringLiteral("SELECT count(*) FROM ai_generation_jobs WHERE id = 'k'"), QStringLiteral("0"),
       QStringLiteral("1")},
      {"a status",
       [](GenerationHarness& h) {
         return h.repository->updateStatus(QStringLiteral("j"), GenerationJobStatus::failed, QStringLiteral("x"));
       },
       QStringLiteral("SELECT status FROM ai_generation_jobs WHERE id = 'j'"), QStringLiteral("queued"),
       QStringLiteral("failed")},
      {"an output",
       [](GenerationHarness& h) {
         return h.repository->saveOutput(QStringLiteral("o"), QStringLiteral("j"), QStringLiteral("image"),
                                         QStringLiteral("assets/o.png"), QStringLiteral("image/png"));
       },
       QStringLiteral("SELECT count(*) FROM ai_generation_outputs WHERE job_id = 'j'"), QStringLiteral("0"),
       QStringLiteral("1")},
      {"a queued job run to its end",
       [](GenerationHarness& h) {
         // The result is scripted before the drain, since the drain may ask the provider as soon
         // as its writes get through.
         h.provider->setResult(QStringLiteral("j"), AiGenerationResult{{testing::textOutput(QStringLiteral("done"))}});
         return h.queue->drain();
       },
       QStringLiteral("SELECT status FROM ai_generation_jobs WHERE id = 'j'"), QStringLiteral("queued"),
       QStringLiteral("completed")},
      {"two statuses in a row land in order",
       [](GenerationHarness& h) { return runningThenCancelled(h.repository); },
       QStringLiteral("SELECT status || '|' || (started_at IS NOT NULL) FROM ai_generation_jobs WHERE id = 'j'"),
       QStringLiteral("queued|0"), QStringLiteral("cancelled|1")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GenerationHarness h;
    // The job is stored before the hold begins, so that the write under test is the one that meets
    // the held gate.
    h.submit(QStringLiteral("j"));
    testing::FoldWriteHold hold(*h.database);
    // The call returns at the write's first real wait. If it blocked instead, the hold would be
    // over by the next line.
    QCoro::Task<void> write = c.write(h);
    EXPECT_TRUE(hold.holding()) << "the write held the window's thread until the fold's write ended";
    // Reading while the fold still holds the gate shows that the write has not landed yet. For the
    // two statuses, "queued|0" must become "cancelled|1": started_at is set by the running write
    // alone, so "cancelled|0" would mean it was lost and "running|1" that it came last.
    EXPECT_EQ(queryText(*h.database, c.query), c.before);
    // The release has to come before the wait below, because the write cannot finish while the
    // gate is held.
    hold.release();
    EXPECT_NO_THROW(blockingWait(std::move(write)));
    testing::drainEvents();
    EXPECT_EQ(queryText(*h.database, c.query), c.after);
  }
}

}  // namespace
}  // namespace zelk
