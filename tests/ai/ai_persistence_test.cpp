// The job model, the registry, the state view, the job watch and the usage
// reads over a real project database.
#include "ai_test_support.h"

#include "database/project/tables/ai_usage_catalog_reviews.h"
#include "features/ai/data/ai_usage_log_repository.h"
#include "features/ai/domain/generation_job_state_view.h"
#include "core/diagnostics/ai_error_text.h"

namespace zelk {
namespace {

using testing::blockingWait;
using testing::drainEvents;
using testing::GenerationHarness;
using testing::waitUntil;

// Checks the AI job code at two levels: the registry, the job state view and the job copy are
// tested as plain values, while the job watch, the output list and the usage log run over the
// database that each GenerationHarness owns. Rows go in through the repository or as raw SQL, the
// latter where a test needs another project's rows or exact ids and times. Repository calls are
// tasks, so blockingWait runs each to its end. The watch reports through the event loop, so its
// results are looked at only after waitUntil or drainEvents has let the loop turn.
TEST(AiJobModelTest, RegistryRefusesRepeatedIdsAndNamesAMissingOne) {
  const auto provider = [](const char* id) { return std::make_shared<testing::FakeAiProvider>(QString::fromLatin1(id)); };
  try {
    AiProviderRegistry({provider("openai"), provider("gemini"), provider("openai")});
    // Without this line a constructor that accepts the repeated id would let the test pass, since
    // the checks sit in the handler alone.
    ADD_FAILURE() << "built";
  } catch (const ArgumentError& error) {
    // Only the repeated id is named, and once: "gemini" is unique and stays out of the text.
    EXPECT_EQ(error.message(), QStringLiteral("Provider ids must be unique. (providers: openai)"));
  }
  const AiProviderRegistry registry({provider("openai"), provider("ollama")});
  EXPECT_EQ(registry.require(QStringLiteral("ollama")).id(), QStringLiteral("ollama"));
  try {
    registry.require(QString());
    ADD_FAILURE() << "found";
  } catch (const StateError& error) {
    // std::current_exception() is null outside a handler, so the text has to be taken here. The
    // empty id shows as an empty pair of quotes.
    EXPECT_EQ(aiErrorText(std::current_exception()), QStringLiteral("Bad state: AI provider \"\" is not registered."));
  }
}

TEST(AiJobModelTest, StateViewJsonPerStatus) {
  GenerationJob job{QStringLiteral("j"), QStringLiteral("p"), QStringLiteral("openai"), std::nullopt, QStringLiteral("h"),
                    GenerationJobStatus::queued, 0.0, std::nullopt, DateTime::utcFromFields(2024), GenerationPriority::normal};
  // The part of the JSON that does not depend on the status. The comparison is on text, so key
  // order, spacing and the form "0.0" all count.
  QString head = QStringLiteral(R"({"id":"j","project_id":"p","provider_id":"openai","model_id":null,)");
  // Cancelling is offered for queued and running but not for preparing, whose next action is
  // "wait"; retrying is offered for failed alone.
  const struct {
    GenerationJobStatus status;
    QString tail;
  } cases[] = {
      {GenerationJobStatus::queued,
       R"("status":"queued","progress":0.0,"error":null,"can_cancel":true,"can_retry":false,"is_terminal":false,"next_action":"cancel"})"},
      {GenerationJobStatus::preparing,
       R"("status":"preparing","progress":0.0,"error":null,"can_cancel":false,"can_retry":false,"is_terminal":false,"next_action":"wait"})"},
      {GenerationJobStatus::running,
       R"("status":"running","progress":0.0,"error":null,"can_cancel":true,"can_retry":false,"is_terminal":false,"next_action":"cancel"})"},
      {GenerationJobStatus::completed,
       R"("status":"completed","progress":0.0,"error":null,"can_cancel":false,"can_retry":false,"is_terminal":true,"next_action":"none"})"},
      {GenerationJobStatus::failed,
       R"("status":"failed","progress":0.0,"error":null,"can_cancel":false,"can_retry":true,"is_terminal":true,"next_action":"retry"})"},
      {GenerationJobStatus::cancelled,
       R"("status":"cancelled","progress":0.0,"error":null,"can_cancel":false,"can_retry":false,"is_terminal":true,"next_action":"none"})"},
  };
  for (const auto& c : cases) {
    job.status = c.status;
    EXPECT_EQ(GenerationJobStateView::fromJob(job).toJson(), head + c.tail);
  }
  // The job still has the status of the last case, which is why the text expected below says
  // "cancelled".
  job.model = QStringLiteral("m");
  job.progress = 1.0;
  job.error = QStringLiteral("Bad state: \"x\"");
  // The replace changes head itself, turning its one "null," into the model, so head no longer
  // fits a job without one. The backslashes in the raw string are literal: quotes inside an error
  // must come out escaped. An error text alone does not make a cancelled job retryable.
  EXPECT_EQ(GenerationJobStateView::fromJob(job).toJson(),
            head.replace(QStringLiteral("null,"), QStringLiteral("\"m\",")) +
                R"("status":"cancelled","progress":1.0,"error":"Bad state: \"x\"","can_cancel":false,"can_retry":false,"is_terminal":true,"next_action":"none"})");

  // The requeue copy.
  job.status = GenerationJobStatus::failed;
  // Differs from the priority the job was built with, so the check on the copy shows that the
  // value is carried over and not reset to normal.
  job.priority = GenerationPriority::high;
  const GenerationJob copy = job.copyWith(true);
  EXPECT_EQ(copy.status, GenerationJobStatus::queued);
  EXPECT_EQ(copy.progress, 0.0);
  EXPECT_EQ(copy.error, std::nullopt);
  EXPECT_EQ(copy.createdAt, job.createdAt);
  EXPECT_EQ(copy.priority, GenerationPriority::high);
  EXPECT_EQ(job.copyWith(false).error, job.error);
}

TEST(AiJobWatchTest, ReadsOncePerTurnAndReportsAnUnreadableRow) {
  GenerationHarness h;
  const auto watch = h.repository->watchProjectJobs(GenerationHarness::kProject);
  // Declared before the subscription, whose callback holds references to both vectors, so they are
  // destroyed after it.
  std::vector<std::size_t> sizes;
  std::vector<QString> errors;
  StreamSubscription subscription = watch->stream().listen([&](const WatchedRead<std::vector<GenerationJob>>& read) {
    if (read.error) {
      errors.push_back(aiErrorText(read.error));
    } else {
      sizes.push_back(read.value->size());
    }
  });
  // The first read has to arrive before the count is taken, or it would be mixed up with the
  // re-read measured below.
  ASSERT_TRUE(waitUntil([&] { return sizes.size() == 1; }));
  EXPECT_EQ(sizes.front(), 0u);

  // Three jobs with three writes each in one turn: one re-read.
  const int readsBefore = watch->readCount();
  for (const char* id : {"a", "b", "c"}) {
    const GenerationJob job = h.submit(QString::fromLatin1(id), GenerationPriority::normal, false);
    blockingWait(h.repository->updateStatus(job.jobId, GenerationJobStatus::running));
  }
  drainEvents();
  // The count would be higher if the blocking waits in the loop let the watch read between the
  // jobs.
  EXPECT_EQ(watch->readCount(), readsBefore + 1);
  EXPECT_EQ(sizes.back(), 3u);

  // A typed write, so that the watchers hear of it.
  h.database->update(db::AiGenerationJobsCompanion{.status = QStringLiteral("paused")},
                     db::AiGenerationJobsTable::id.equals(QStringLiteral("b")));
  // "paused" is none of the six statuses, so the row cannot become a job and the read arrives as
  // an error. The assert also guards front(), which is undefined on an empty vector.
  ASSERT_TRUE(waitUntil([&] { return !errors.empty(); }));
  EXPECT_TRUE(errors.front().contains(QLatin1String("paused"))) << errors.front().toStdString();
}

TEST(AiJobWatchTest, ProjectOutputsComeJobByJobFromOneProject) {
  GenerationHarness h;
  EXPECT_TRUE(blockingWait(h.repository->getProjectOutputs(GenerationHarness::kProject)).empty());
  for (const char* id : {"first", "second", "bare"}) h.submit(QString::fromLatin1(id), GenerationPriority::normal, false);
  h.database->execute(QStringLiteral("INSERT INTO ai_generation_jobs (id, project_id, provider_id, prompt_history_id, "
                                     "status, created_at) VALUES ('theirs', 'other', 'fake', 'h', 'completed', 0)"));
  const auto save = [&](const char* id, const char* job) {
    blockingWait(h.repository->saveOutput(QString::fromLatin1(id), QString::fromLatin1(job), QStringLiteral("image"),
                                          QStringLiteral("x.png"), QStringLiteral("image/png")));
  };
  // The saves alternate between jobs, so plain save order would give s-0, f-0, s-1, f-1 and fail
  // the check below.
  save("s-0", "second");
  save("t-0", "theirs");
  save("f-0", "first");
  save("s-1", "second");
  save("f-1", "first");
  QStringList ids;
  for (const db::AiGenerationOutput& row : blockingWait(h.repository->getProjectOutputs(GenerationHarness::kProject))) {
    ids << row.id();
  }
  // "first" was submitted before "second", and each job's outputs keep their save order. "bare"
  // has no output and adds nothing; t-0 belongs to the other project.
  EXPECT_EQ(ids, (QStringList{"f-0", "f-1", "s-0", "s-1"}));
}

TEST(AiUsageLogTest, ForProjectReadsOnlyTheProjectsRowsNewestFirstPastTheBoundParameterLimit) {
  GenerationHarness h;
  AiUsageLogRepository usage(*h.database);
  const QString mine = GenerationHarness::kProject;
  EXPECT_TRUE(blockingWait(usage.forProject(mine)).empty());

  h.database->transaction([&] {
    // SQLite allows 32,766 bound parameters in a statement by default, so a query binding one per
    // job id would fail with 40,000 jobs.
    for (int i = 0; i < 40'000; ++i) {
      h.database->execute(QStringLiteral("INSERT INTO ai_generation_jobs (id, project_id, provider_id, "
                                         "prompt_history_id, status, created_at) VALUES (?, ?, 'openai', 'h', "
                                         "'completed', 0)"),
                          {QStringLiteral("job-%1").arg(i), mine});
    }
    h.database->execute(QStringLiteral("INSERT INTO ai_generation_jobs (id, project_id, provider_id, "
                                       "prompt_history_id, status, created_at) VALUES ('theirs', 'other', 'openai', "
                                       "'h', 'completed', 0)"));
  });
  const DateTime month = DateTime::utcFromFields(2026, 12, 1);
  // The day is an offset from 1 December: 2 gives 3 December and -3 gives 28 November. Costs are
  // quarters, which a double holds exactly, so sums can be compared for equality.
  const auto addUsage = [&](const QString& id, const QString& job, int tokens, int day) {
    h.database->execute(QStringLiteral("INSERT INTO ai_usage_logs (id, generation_id, provider, model, "
                                       "prompt_tokens, completion_tokens, cost, created_at) "
                                       "VALUES (?, ?, 'openai', 'm', ?, ?, ?, ?)"),
                        {id, job, tokens, tokens * 2, tokens / 4.0, month.addMicroseconds(day * 86'400'000'000LL)});
  };
  // Token counts are powers of two, so a total tells which rows went into it.
  addUsage(QStringLiteral("u-old"), QStringLiteral("job-7"), 1, 2);
  addUsage(QStringLiteral("u-new"), QStringLiteral("job-39999"), 2, 20);
  addUsage(QStringLiteral("u-mid"), QStringLiteral("job-0"), 4, 10);
  addUsage(QStringLiteral("u-last-month"), QStringLiteral("job-1"), 8, -3);
  addUsage(QStringLiteral("u-theirs"), QStringLiteral("theirs"), 16, 5);
  // No job has this id, so the row belongs to no project and must not appear.
  addUsage(QStringLiteral("u-orphan"), QStringLiteral("nobody"), 32, 5);

  const std::vector<db::AiUsageLog> rows = blockingWait(usage.forProject(mine));
  QStringList ids;
  AiUsageTotals summed;
  for (const db::AiUsageLog& row : rows) {
    ids << row.id();
    if (row.createdAt().microsecondsSinceEpoch() >= month.microsecondsSinceEpoch()) {
      summed.promptTokens += row.promptTokens();
      summed.completionTokens += row.completionTokens();
      summed.cost += row.cost();
    }
  }
  // The rows were added in the order old, new, mid, last month, so this order has to come from
  // their times.
  EXPECT_EQ(ids, (QStringList{"u-new", "u-mid", "u-old", "u-last-month"}));
  // The moment passed is 2 December, yet the rows of 3, 11 and 21 December count: it picks the
  // month and is no upper bound. The totals are 7 prompt tokens, 14 completion tokens and a cost
  // of 1.75.
  EXPECT_EQ(usage.monthTotals(mine, month.addMicroseconds(86'400'000'000LL)), summed);
  // Fixes the sum at 1 + 2 + 4, since two empty totals would also be equal.
  EXPECT_EQ(summed.promptTokens, 7);
  EXPECT_TRUE(blockingWait(usage.forProject(QStringLiteral("empty"))).empty());
}

}  // namespace
}  // namespace zelk
