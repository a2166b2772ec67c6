// The generation queue and the job executor over the real repository and
// output store, driven by a scripted provider.
#include "ai_test_support.h"

#include "support/sqlite_shell.h"

namespace zelk {
namespace {

using testing::blockingWait;
using testing::drainEvents;
using testing::GenerationHarness;
using testing::startInBackground;
using testing::waitUntil;

using Started = std::vector<QString>;

// An ASSERT that fails inside a case returns from that case's lambda only, so the loop at the end
// still runs the cases after it.
TEST(GenerationQueueTest, RunsAtMostTwoJobsByPriorityAndTracksCancelAndRetry) {
  const struct {
    const char* name;
    std::function<void(GenerationHarness&)> run;
  } cases[] = {
      {"three jobs run two at a time; the drain ends after all three",
       [](GenerationHarness& h) {
         // With everything held, a started job keeps its slot until the test releases it by id,
         // which makes the number of running jobs exact at each step.
         h.provider->holdAll();
         for (const char* id : {"j1", "j2", "j3"}) h.submit(QString::fromLatin1(id));
         const auto done = startInBackground(h.queue->drain());
         ASSERT_TRUE(waitUntil([&] { return h.provider->started.size() == 2; }));
         // Gives a third job the chance to start wrongly before the list is compared.
         drainEvents();
         EXPECT_EQ(h.provider->started, (Started{"j1", "j2"}));
         h.provider->release(QStringLiteral("j1"));
         ASSERT_TRUE(waitUntil([&] { return h.provider->started.size() == 3; }));
         // j2 and j3 are both running here, and after the next release j3 still is, so the drain
         // may not have ended at either check.
         EXPECT_FALSE(*done);
         h.provider->release(QStringLiteral("j2"));
         drainEvents();
         EXPECT_FALSE(*done);
         h.provider->release(QStringLiteral("j3"));
         ASSERT_TRUE(waitUntil([&] { return *done; }));
         for (const char* id : {"j1", "j2", "j3"}) {
           EXPECT_EQ(h.stored(QString::fromLatin1(id)).status, GenerationJobStatus::completed) << id;
         }
       }},
      {"a drain during a drain returns at once",
       [](GenerationHarness& h) {
         h.provider->holdAll();
         h.submit(QStringLiteral("j1"));
         const auto first = startInBackground(h.queue->drain());
         ASSERT_TRUE(waitUntil([&] { return h.provider->started.size() == 1; }));
         // One slot is free when j2 arrives, so a second drain that did any work of its own would
         // start j2 and show up in the list below.
         h.submit(QStringLiteral("j2"));
         blockingWait(h.queue->drain());
         EXPECT_EQ(h.provider->started, (Started{"j1"}));
         h.provider->release(QStringLiteral("j1"));
         // The first drain takes up j2 after j1 has ended, and it is not finished until j2 is.
         ASSERT_TRUE(waitUntil([&] { return h.provider->isWaiting(QStringLiteral("j2")); }));
         h.provider->release(QStringLiteral("j2"));
         ASSERT_TRUE(waitUntil([&] { return *first; }));
       }},
      {"a job enqueued while two run starts only after one ends",
       [](GenerationHarness& h) {
         h.provider->holdAll();
         h.submit(QStringLiteral("j1"));
         h.submit(QStringLiteral("j2"));
         const auto done = startInBackground(h.queue->drain());
         ASSERT_TRUE(waitUntil([&] { return h.provider->started.size() == 2; }));
         h.submit(QStringLiteral("j3"));
         drainEvents();
         EXPECT_EQ(h.provider->started.size(), 2u);
         // Releases the later of the two running jobs, so the test does not depend on the oldest
         // one ending first.
         h.provider->release(QStringLiteral("j2"));
         ASSERT_TRUE(waitUntil([&] { return h.provider->started.size() == 3; }));
         EXPECT_EQ(h.provider->started.back(), QStringLiteral("j3"));
         h.provider->release(QStringLiteral("j1"));
         h.provider->release(QStringLiteral("j3"));
         ASSERT_TRUE(waitUntil([&] { return *done; }));
       }},
      {"pending priorities low, high, normal, high start high, high, normal, low",
       [](GenerationHarness& h) {
         // Submitting does not start anything here; all four are pending when the drain makes its
         // first choice. The two high ones keep the order in which they were submitted.
         h.submit(QStringLiteral("low"), GenerationPriority::low);
         h.submit(QStringLiteral("high-1"), GenerationPriority::high);
         h.submit(QStringLiteral("normal"), GenerationPriority::normal);
         h.submit(QStringLiteral("high-2"), GenerationPriority::high);
         blockingWait(h.queue->drain());
         EXPECT_EQ(h.provider->started, (Started{"high-1", "high-2", "normal", "low"}));
       }},
      {"equal priorities keep their order in a long list",
       [](GenerationHarness& h) {
         Started expected;
         // An unstable sort can leave a short list in order by luck, hence 40 jobs. Each fifth one
         // is high: n4, n9 and so on to n39, which makes 8 high and 32 normal.
         for (int i = 0; i < 40; ++i) {
           const QString id = QStringLiteral("n%1").arg(i);
           h.submit(id, i % 5 == 4 ? GenerationPriority::high : GenerationPriority::normal);
         }
         for (const GenerationPriority priority : {GenerationPriority::high, GenerationPriority::normal}) {
           for (int i = 0; i < 40; ++i) {
             // Both sides of the comparison are true in the first pass for the high jobs and both
             // false in the second for the normal ones. The expected order is therefore n4, n9 ...
             // n39, then n0, n1, n2, n3, n5 and so on.
             if ((i % 5 == 4) == (priority == GenerationPriority::high)) expected.push_back(QStringLiteral("n%1").arg(i));
           }
         }
         blockingWait(h.queue->drain());
         EXPECT_EQ(h.provider->started, expected);
       }},
      {"cancel of a waiting, a running, an unknown and a completed job",
       [](GenerationHarness& h) {
         h.provider->hold(QStringLiteral("running"));
         h.submit(QStringLiteral("done"));
         // Runs "done" to its end in a drain of its own, so that the cancel further down meets a
         // completed job.
         blockingWait(h.queue->drain());
         h.submit(QStringLiteral("running"));
         h.submit(QStringLiteral("other"));
         h.provider->hold(QStringLiteral("other"));
         h.submit(QStringLiteral("waiting"));
         const auto done = startInBackground(h.queue->drain());
         // The count includes "done" from the first drain. The other two fill both slots, which
         // leaves "waiting" pending.
         ASSERT_TRUE(waitUntil([&] { return h.provider->started.size() == 3; }));
         EXPECT_TRUE(blockingWait(h.queue->cancel(QStringLiteral("waiting"))));
         // The first cancel already took the job out of the pending ones, so a repeat has nothing
         // to cancel and answers false.
         EXPECT_FALSE(blockingWait(h.queue->cancel(QStringLiteral("waiting"))));
         EXPECT_TRUE(blockingWait(h.queue->cancel(QStringLiteral("running"))));
         EXPECT_FALSE(blockingWait(h.queue->cancel(QStringLiteral("never-seen"))));
         EXPECT_FALSE(blockingWait(h.queue->cancel(QStringLiteral("done"))));
         // "running" is never released: its cancel has to end the request, or the drain would not
         // finish after this.
         h.provider->release(QStringLiteral("other"));
         ASSERT_TRUE(waitUntil([&] { return *done; }));
         EXPECT_EQ(h.provider->started, (Started{"done", "running", "other"}));
         EXPECT_EQ(h.queue->statusOf(QStringLiteral("waiting")), GenerationJobStatus::cancelled);
         EXPECT_EQ(h.stored(QStringLiteral("running")).status, GenerationJobStatus::cancelled);
         // Cancelling a job that has not started changes the queue's status for it but not its
         // row, which stays queued. A running job's row does become cancelled, as the check above
         // shows.
         EXPECT_EQ(h.stored(QStringLiteral("waiting")).status, GenerationJobStatus::queued);
         // The provider is told about the running job alone, since it never got a request for the
         // waiting one.
         EXPECT_EQ(h.provider->cancelled, (Started{"running"}));
         // The cancel named its request: the other job of the provider ran on.
         EXPECT_EQ(h.stored(QStringLiteral("other")).status, GenerationJobStatus::completed);
       }},
      {"retry of a failed, a cancelled and a completed job",
       [](GenerationHarness& h) {
         h.provider->setError(QStringLiteral("failed"), std::make_exception_ptr(StateError(QStringLiteral("quota"))));
         h.submit(QStringLiteral("failed"));
         h.submit(QStringLiteral("done"));
         h.submit(QStringLiteral("cancelled"));
         // Cancelled before any drain, so this job never reaches the provider and is absent from
         // the started list below.
         EXPECT_TRUE(blockingWait(h.queue->cancel(QStringLiteral("cancelled"))));
         blockingWait(h.queue->drain());
         EXPECT_EQ(h.queue->statusOf(QStringLiteral("failed")), GenerationJobStatus::failed);
         // Only a failed job can be retried; a cancelled or completed one is refused and keeps its
         // status.
         EXPECT_FALSE(h.queue->retry(QStringLiteral("cancelled")));
         EXPECT_FALSE(h.queue->retry(QStringLiteral("done")));
         EXPECT_TRUE(h.queue->retry(QStringLiteral("failed")));
         EXPECT_EQ(h.queue->statusOf(QStringLiteral("failed")), GenerationJobStatus::queued);
         // A null exception pointer removes the scripted error, so the second attempt can succeed.
         h.provider->setError(QStringLiteral("failed"), nullptr);
         h.provider->setResult(QStringLiteral("failed"), {});
         blockingWait(h.queue->drain());
         // "failed" appears twice, once for each attempt, while the refused retry of "done" added
         // no second run.
         EXPECT_EQ(h.provider->started, (Started{"failed", "done", "failed"}));
         const GenerationJob retried = h.stored(QStringLiteral("failed"));
         EXPECT_EQ(retried.status, GenerationJobStatus::completed);
         // The error text of the first attempt must not outlive the successful one.
         EXPECT_EQ(retried.error, std::nullopt);
       }},
      {"a result without outputs completes with progress 1.0 and no files",
       [](GenerationHarness& h) {
         // No result is scripted for this id, and the provider then answers without outputs.
         h.submit(QStringLiteral("empty"));
         blockingWait(h.queue->drain());
         const GenerationJob job = h.stored(QStringLiteral("empty"));
         EXPECT_EQ(job.status, GenerationJobStatus::completed);
         EXPECT_EQ(job.progress, 1.0);
         EXPECT_TRUE(h.outputIds(QStringLiteral("empty")).empty());
         // The job's folder is not even created when there is nothing to put in it.
         EXPECT_FALSE(QDir(h.jobFolder(QStringLiteral("empty"))).exists());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new harness for each case lets the cases use the same job ids and keeps one case's holds
    // and started list out of the next.
    GenerationHarness harness;
    c.run(harness);
  }
}

TEST(GenerationQueueTest, CancellingAJobWhoseProviderNeverAnswersFreesItsSlotAtOnce) {
  GenerationHarness h;
  h.provider->holdAll();
  // The provider goes on holding the request after a cancel, so the queue cannot count on an
  // answer to free the slot.
  h.provider->ignoreCancel();
  // The late answer carries an output on purpose: if it were stored, it would leave a row and a
  // file for the checks at the end to find.
  h.provider->setResult(QStringLiteral("hung"), {{testing::textOutput(QStringLiteral("late"))}});
  h.submit(QStringLiteral("hung"));
  h.submit(QStringLiteral("other"));
  h.submit(QStringLiteral("next"));
  const auto done = startInBackground(h.queue->drain());
  ASSERT_TRUE(waitUntil([&] { return h.provider->started.size() == 2; }));

  EXPECT_TRUE(blockingWait(h.queue->cancel(QStringLiteral("hung"))));
  // "hung" and "other" are both still unanswered, so "next" can start only in the slot that the
  // cancel freed.
  ASSERT_TRUE(waitUntil([&] { return h.provider->started.size() == 3; }));
  EXPECT_EQ(h.provider->started.back(), QStringLiteral("next"));
  EXPECT_EQ(h.stored(QStringLiteral("hung")).status, GenerationJobStatus::cancelled);

  // The answer that comes after all stores nothing.
  h.provider->release(QStringLiteral("hung"));
  // "hung" was released first, so its late answer comes while the drain still has two jobs
  // running.
  h.provider->release(QStringLiteral("other"));
  h.provider->release(QStringLiteral("next"));
  ASSERT_TRUE(waitUntil([&] { return *done; }));
  // Lets whatever the late answer set off run its course before the row and files are checked.
  drainEvents();
  EXPECT_EQ(h.stored(QStringLiteral("hung")).status, GenerationJobStatus::cancelled);
  EXPECT_TRUE(h.outputIds(QStringLiteral("hung")).empty());
  EXPECT_TRUE(h.filesOf(QStringLiteral("hung")).isEmpty());
}

// Holds the pipeline at one wait until released.
struct Gate {
  // A gate that is not armed lets everything through. The first pass disarms it, so it stops the
  // pipeline at most once.
  bool armed = false;
  // Tells the test that the pipeline now stands at the gate, so a cancel made from here on falls
  // into that wait.
  bool reached = false;
  // Completed by the test to let the waiting coroutine go on.
  Completer<void> open;
};

// Takes the shared pointer by value, which keeps the gate alive in the coroutine's frame while it
// is suspended.
QCoro::Task<void> passGate(std::shared_ptr<Gate> gate) {
  if (!gate->armed) co_return;
  gate->armed = false;
  gate->reached = true;
  co_await gate->open.future();
}

// Waits before the prompt is read, so the cancel comes ahead of the load. A free function with
// parameters by value is used because a coroutine lambda's captures live in the lambda object,
// which may be gone when it resumes.
QCoro::Task<LoadedPrompt> gatedLoad(std::shared_ptr<Gate> gate, PromptLoader inner, QString historyId) {
  co_await passGate(gate);
  co_return co_await inner(historyId);
}

// Wraps the real store and stops at the gate after the output at one position has been stored but
// before persist returns. A cancel then finds the output written while the executor still waits
// for it. Position -1 matches no output and so never stops.
class GatedOutputStore final : public AiOutputStore {
 public:
  GatedOutputStore(std::shared_ptr<AiOutputStore> inner, std::shared_ptr<Gate> gate, int atPosition)
      : m_inner(std::move(inner)), m_gate(std::move(gate)), m_position(atPosition) {}
  QCoro::Task<SavedGenerationOutput> persist(int position, GenerationJob job, AiGeneratedOutput output) override {
    SavedGenerationOutput saved = co_await m_inner->persist(position, job, output);
    if (position == m_position) co_await passGate(m_gate);
    co_return saved;
  }

 private:
  std::shared_ptr<AiOutputStore> m_inner;
  std::shared_ptr<Gate> m_gate;
  int m_position;
};

TEST(GenerationQueueTest, ACancelAtAnyWaitOfTheExecutorEndsTheJobCancelledWithNoLaterOutputRow) {
  // For a cancel during the first persist no row is expected, although that output is already
  // stored; during the second, the row of the first, "j1-0", stays. Row ids are the job id and the
  // output's position.
  enum class At { promptLoad, generate, firstPersist, secondPersist };
  const struct {
    const char* name;
    At at;
    std::vector<QString> rowsKept;
  } cases[] = {
      {"loading the prompt", At::promptLoad, {}},
      {"waiting for the provider", At::generate, {}},
      {"storing the first output", At::firstPersist, {}},
      {"storing the second output", At::secondPersist, {QStringLiteral("j1-0")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GenerationHarness h;
    auto gate = std::make_shared<Gate>();
    // While the provider is being waited for, its own hold does the stopping and the gate stays
    // open.
    gate->armed = c.at != At::generate;
    PromptLoader inner = historyPromptLoader(h.history);
    // The persist cases arm the same gate, which the load would reach first and use up. They
    // therefore get a fresh, unarmed gate for the load.
    PromptLoader loader = [gate, inner, at = c.at](QString historyId) {
      return gatedLoad(at == At::promptLoad ? gate : std::make_shared<Gate>(), inner, historyId);
    };
    // Outputs are counted from 0, so the first persist is position 0 and the second position 1.
    // The other two cases use -1, which never matches.
    const int position = c.at == At::firstPersist ? 0 : c.at == At::secondPersist ? 1 : -1;
    h.build(std::make_shared<GatedOutputStore>(h.outputs, gate, position), loader);
    if (c.at == At::generate) h.provider->hold(QStringLiteral("j1"));
    h.provider->setResult(QStringLiteral("j1"), {{testing::textOutput(QStringLiteral("one")),
                                                  testing::textOutput(QStringLiteral("two"))}});
    h.submit(QStringLiteral("j1"));
    const auto done = startInBackground(h.queue->drain());
    // Either sign means that the executor has arrived at the wait under test; cancelling earlier
    // would test a different moment.
    ASSERT_TRUE(waitUntil([&] { return gate->reached || h.provider->isWaiting(QStringLiteral("j1")); }));

    EXPECT_TRUE(blockingWait(h.queue->cancel(QStringLiteral("j1"))));
    // In the provider's case nobody stands at the gate, and the cancel itself has to end the wait.
    if (gate->reached) gate->open.complete();
    ASSERT_TRUE(waitUntil([&] { return *done; }));
    drainEvents();
    EXPECT_EQ(h.stored(QStringLiteral("j1")).status, GenerationJobStatus::cancelled);
    // The gate was opened after the cancel, so the executor had its chance to go on and write more
    // rows. The list must still hold no more than what was there before.
    EXPECT_EQ(h.outputIds(QStringLiteral("j1")), c.rowsKept);
  }
}

TEST(GenerationQueueTest, StatusWritesFollowTheColumnRules) {
  GenerationHarness h;
  const QString file = h.root + QStringLiteral("/database/project.db");
  // Times written by the code under test are ten-digit seconds from 1600000000 to 1999999999 and
  // are shown as NOW. The planted 1000 and 2000 do not match the pattern, so a kept time differs
  // visibly from a new one.
  const auto row = [&] {
    // quote() shows an SQL NULL as NULL and puts text in quotes, so a cleared error cannot be
    // mistaken for an empty one.
    return testing::sqliteShell(file, QStringLiteral("SELECT status, progress, quote(error), quote(started_at), "
                                                     "quote(completed_at) FROM ai_generation_jobs WHERE id = 'j';"))
        .trimmed()
        .replace(QRegularExpression(QStringLiteral("\\b1[6-9][0-9]{8}\\b")), QStringLiteral("NOW"));
  };
  // Fills each column with a known value, so that the expected text tells for each whether the
  // write kept, cleared or replaced it.
  const auto setTimes = [&] {
    h.database->execute(QStringLiteral("UPDATE ai_generation_jobs SET started_at = 1000, completed_at = 2000, "
                                       "progress = 0.5, error = 'old' WHERE id = 'j'"));
  };
  using Repo = GenerationRepository;
  // For example, running turns queued|0.5|'old'|1000|2000 into running|0.5|NULL|NOW|2000: the
  // error is cleared and started_at replaced, while the progress and completed_at stay.
  const struct {
    const char* name;
    std::function<void(Repo&)> write;
    QString expected;
  } cases[] = {
      {"running without a progress keeps it, clears the error, sets started_at",
       [](Repo& r) { blockingWait(r.updateStatus(QStringLiteral("j"), GenerationJobStatus::running)); },
       QStringLiteral("running|0.5|NULL|NOW|2000")},
      {"queued with progress 0.0 sets no time and keeps completed_at",
       [](Repo& r) { blockingWait(r.updateStatus(QStringLiteral("j"), GenerationJobStatus::queued, {}, 0.0)); },
       QStringLiteral("queued|0.0|NULL|1000|2000")},
      {"failed stores the error and sets completed_at, progress kept",
       [](Repo& r) {
         blockingWait(r.updateStatus(QStringLiteral("j"), GenerationJobStatus::failed, QStringLiteral("Bad state: x")));
       },
       QStringLiteral("failed|0.5|'Bad state: x'|1000|NOW")},
      {"completed with progress 1.0",
       [](Repo& r) { blockingWait(r.updateStatus(QStringLiteral("j"), GenerationJobStatus::completed, {}, 1.0)); },
       QStringLiteral("completed|1.0|NULL|1000|NOW")},
      {"cancelled clears the error and sets completed_at",
       [](Repo& r) { blockingWait(r.updateStatus(QStringLiteral("j"), GenerationJobStatus::cancelled)); },
       QStringLiteral("cancelled|0.5|NULL|1000|NOW")},
      {"saveJob over the row keeps both times",
       [](Repo& r) {
         // Starts from the stored job and changes the status and the error alone. Unlike
         // updateStatus with failed, which sets completed_at to the present, saveJob leaves both
         // times at 1000 and 2000.
         GenerationJob job = blockingWait(r.getJob(QStringLiteral("j"))).value();
         job.status = GenerationJobStatus::failed;
         job.error = QStringLiteral("again");
         blockingWait(r.saveJob(job));
       },
       QStringLiteral("failed|0.5|'again'|1000|2000")},
      {"a status for another id changes nothing",
       [](Repo& r) { blockingWait(r.updateStatus(QStringLiteral("nobody"), GenerationJobStatus::running)); },
       QStringLiteral("queued|0.5|'old'|1000|2000")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so the row of the case before has to go first.
    h.database->execute(QStringLiteral("DELETE FROM ai_generation_jobs"));
    // The last argument keeps the job out of the queue; the row is only stored, and nothing but
    // the write under test changes its status.
    h.submit(QStringLiteral("j"), GenerationPriority::normal, false);
    EXPECT_EQ(row(), QStringLiteral("queued|0.0|NULL|NULL|NULL"));
    // Comes after the check of the fresh row and before the write, which would otherwise have its
    // values overwritten.
    setTimes();
    c.write(*h.repository);
    EXPECT_EQ(row(), c.expected);
  }
}

TEST(GenerationQueueTest, FailuresAreStoredInTheirTextForm) {
  const struct {
    const char* name;
    std::function<void(GenerationHarness&)> arrange;
    QString error;
  } cases[] = {
      {"a provider's state error",
       [](GenerationHarness& h) {
         h.provider->setError(QStringLiteral("j"), std::make_exception_ptr(StateError(QStringLiteral("no key"))));
       },
       QStringLiteral("Bad state: no key")},
      {"an unregistered provider",
       [](GenerationHarness& h) {
         // Needs no WHERE, as the new harness holds a single job.
         h.database->execute(QStringLiteral("UPDATE ai_generation_jobs SET provider_id = 'gone'"));
       },
       QStringLiteral("Bad state: AI provider \"gone\" is not registered.")},
      {"a prompt history row that is missing",
       [](GenerationHarness& h) { h.database->execute(QStringLiteral("DELETE FROM ai_prompt_history")); },
       QStringLiteral("Bad state: Prompt history %1 does not exist.")},
  };
  // The error expected for the missing prompt contains %1, because the history id is known only
  // once the job has been submitted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GenerationHarness h;
    // Stored but not queued yet, so that arrange can still change the database under it.
    GenerationJob job = h.submit(QStringLiteral("j"), GenerationPriority::normal, false);
    c.arrange(h);
    // Reads the job again because arrange may have changed its row; the copy from submit would
    // still name the old provider.
    job = h.stored(QStringLiteral("j"));
    h.queue->enqueue(job);
    // The drain ends normally although the job fails; the failure is found in the row, where a
    // StateError of "no key" reads "Bad state: no key".
    blockingWait(h.queue->drain());
    const GenerationJob failed = h.stored(QStringLiteral("j"));
    EXPECT_EQ(failed.status, GenerationJobStatus::failed);
    EXPECT_EQ(failed.error, c.error.contains(QLatin1String("%1")) ? c.error.arg(job.promptHistoryId) : c.error);
  }
}

}  // namespace
}  // namespace zelk
