#include "core/async/completer.h"
#include "core/async/delay.h"
#include "core/async/event_stream.h"
#include "core/async/generation_counter.h"
#include "core/async/launch.h"
#include "core/async/single_flight.h"
#include "core/async/worker.h"
#include "core/errors.h"
#include "support/async/blocking_wait.h"
#include "support/async/fake_timer_source.h"

#include <QThread>

namespace zelk {
namespace {

using namespace std::chrono_literals;
using testing::blockingWait;
using testing::drainEvents;
using testing::FakeTimerSource;

// Captures what reaches the unhandled-error hook while a test runs.
class HookCapture {
 public:
  HookCapture() {
    m_previous = async::setUnhandledErrorHook([this](std::exception_ptr error) {
      messages.push_back(async::describeException(error));
    });
  }
  ~HookCapture() { async::setUnhandledErrorHook(m_previous); }
  QStringList messages;

 private:
  async::UnhandledErrorHook m_previous;
};

QCoro::Task<int> failAfter(std::chrono::milliseconds wait, TimerSource& timers, QString message) {
  co_await async::delay(wait, timers);
  throw StateError(message);
}

QCoro::Task<int> valueAfter(std::chrono::milliseconds wait, TimerSource& timers, int value) {
  co_await async::delay(wait, timers);
  co_return value;
}

TEST(Launch, ReportsAnEscapingErrorToTheHookOnceTheTaskFails) {
  HookCapture hook;
  FakeTimerSource timers;
  async::launch(failAfter(50ms, timers, QStringLiteral("boom")));
  async::launch(valueAfter(50ms, timers, 1));
  drainEvents();
  EXPECT_TRUE(hook.messages.isEmpty());

  timers.advance(50ms);
  drainEvents();
  EXPECT_EQ(hook.messages, QStringList{QStringLiteral("StateError: boom")});
}

TEST(BlockingWait, ReturnsTheValueAndRethrowsTheTasksOwnError) {
  FakeTimerSource timers;
  auto value = valueAfter(10ms, timers, 7);
  timers.advance(10ms);
  EXPECT_EQ(blockingWait(std::move(value)), 7);

  auto failing = failAfter(10ms, timers, QStringLiteral("not found"));
  timers.advance(10ms);
  try {
    blockingWait(std::move(failing));
    ADD_FAILURE() << "no exception";
  } catch (const StateError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("not found"));
  }
}

QCoro::Task<void> appendAfter(std::chrono::milliseconds wait, TimerSource& timers, std::shared_ptr<QStringList> log,
                              QString entry) {
  co_await async::delay(wait, timers);
  log->push_back(entry);
}

TEST(Delay, WaitsForTheInjectedTimersAndWakesInDueOrder) {
  FakeTimerSource timers;
  auto log = std::make_shared<QStringList>();
  async::launch(appendAfter(300ms, timers, log, QStringLiteral("slow")));
  async::launch(appendAfter(100ms, timers, log, QStringLiteral("fast")));
  timers.advance(99ms);
  drainEvents();
  EXPECT_TRUE(log->isEmpty());

  timers.advance(1ms);
  drainEvents();
  EXPECT_EQ(*log, QStringList{QStringLiteral("fast")});

  timers.advance(1000ms);
  drainEvents();
  EXPECT_EQ(*log, (QStringList{QStringLiteral("fast"), QStringLiteral("slow")}));
}

TEST(Delay, RealTimersResumeTheCoroutine) {
  // No timing is asserted: the wait only has to end.
  blockingWait(async::delay(1ms));
}

TEST(Worker, RunsOffTheUiThreadAndCarriesAnyExceptionBack) {
  QThread* ui = QThread::currentThread();
  QThread* used = blockingWait(async::runOnWorker([] { return QThread::currentThread(); }));
  EXPECT_NE(used, ui);

  EXPECT_THROW(blockingWait(async::runOnWorker([]() -> int { throw FormatException(QStringLiteral("bad")); })),
               FormatException);
  EXPECT_THROW(blockingWait(async::runOnWorker([] { throw 42; })), int);
}

QCoro::Task<QString> awaitShared(SharedFuture<QString> future) { co_return co_await future; }

TEST(Completer, EveryAwaiterGetsTheValueAndAnAbandonedOneFails) {
  std::optional<SharedFuture<QString>> future;
  {
    Completer<QString> completer;
    future = completer.future();
    auto first = awaitShared(*future);
    auto second = awaitShared(*future);
    completer.complete(QStringLiteral("done"));
    EXPECT_THROW(completer.complete(QStringLiteral("again")), StateError);
    EXPECT_EQ(blockingWait(std::move(first)), QStringLiteral("done"));
    EXPECT_EQ(blockingWait(std::move(second)), QStringLiteral("done"));
  }

  std::optional<QCoro::Task<QString>> waiting;
  {
    Completer<QString> abandoned;
    waiting = awaitShared(abandoned.future());
  }
  EXPECT_THROW(blockingWait(std::move(*waiting)), StateError);
}

struct Counter {
  int starts = 0;
};

QCoro::Task<QString> countedLoad(std::shared_ptr<Counter> counter, TimerSource& timers, bool fail) {
  ++counter->starts;
  co_await async::delay(20ms, timers);
  if (fail) throw StateError(QStringLiteral("load failed"));
  co_return QStringLiteral("result %1").arg(counter->starts);
}

TEST(SingleFlight, ConcurrentCallersShareOneExecutionAndItsOutcome) {
  FakeTimerSource timers;
  auto counter = std::make_shared<Counter>();
  SingleFlight<QString> flight;
  auto start = [&] { return countedLoad(counter, timers, false); };

  auto first = flight.run(start);
  auto second = flight.run(start);
  EXPECT_EQ(counter->starts, 1);
  EXPECT_TRUE(flight.isPending());
  timers.advance(20ms);
  EXPECT_EQ(blockingWait(std::move(first)), QStringLiteral("result 1"));
  EXPECT_EQ(blockingWait(std::move(second)), QStringLiteral("result 1"));
  EXPECT_FALSE(flight.isPending());

  // Finished: the next call runs the operation again, and shares a failure.
  auto failing = [&] { return countedLoad(counter, timers, true); };
  auto third = flight.run(failing);
  auto fourth = flight.run(failing);
  timers.advance(20ms);
  EXPECT_THROW(blockingWait(std::move(third)), StateError);
  EXPECT_THROW(blockingWait(std::move(fourth)), StateError);
  EXPECT_EQ(counter->starts, 2);
}

QCoro::Task<QString> finishedAtOnce(std::shared_ptr<Counter> counter, bool fail) {
  ++counter->starts;
  if (fail) throw StateError(QStringLiteral("failed at once"));
  co_return QStringLiteral("at once");
}

TEST(SingleFlight, AnOperationThatFinishesBeforeItsFirstWaitStillReachesItsCaller) {
  auto counter = std::make_shared<Counter>();
  SingleFlight<QString> flight;
  EXPECT_EQ(blockingWait(flight.run([&] { return finishedAtOnce(counter, false); })), QStringLiteral("at once"));
  EXPECT_THROW(blockingWait(flight.run([&] { return finishedAtOnce(counter, true); })), StateError);
  EXPECT_FALSE(flight.isPending());
  EXPECT_EQ(counter->starts, 2);
}

struct SearchScreen {
  GenerationCounter generation;
  QString shown;
};

QCoro::Task<void> search(SearchScreen& screen, TimerSource& timers, QString query, std::chrono::milliseconds wait) {
  const auto generation = screen.generation.next();
  co_await async::delay(wait, timers);
  if (!screen.generation.isCurrent(generation)) co_return;
  screen.shown = query;
}

TEST(GenerationCounter, ALaterRequestDiscardsTheResultOfAnEarlierSlowerOne) {
  FakeTimerSource timers;
  SearchScreen screen;
  auto slow = search(screen, timers, QStringLiteral("first"), 200ms);
  auto fast = search(screen, timers, QStringLiteral("second"), 50ms);
  timers.advance(200ms);
  blockingWait(std::move(fast));
  blockingWait(std::move(slow));
  EXPECT_EQ(screen.shown, QStringLiteral("second"));
}

TEST(EventStream, SynchronousListenersRunInsideAdd) {
  HookCapture hook;
  EventStream<int> stream;
  QList<int> seen;
  auto failing = stream.listen([](int) { throw StateError(QStringLiteral("listener failed")); });
  auto recording = stream.listen([&](int value) { seen.push_back(value); });
  stream.add(1);
  EXPECT_EQ(seen, QList<int>{1});
  EXPECT_EQ(hook.messages, QStringList{QStringLiteral("StateError: listener failed")});

  recording.cancel();
  stream.add(2);
  EXPECT_EQ(seen, QList<int>{1});

  stream.close();
  EXPECT_THROW(stream.add(3), StateError);
}

TEST(EventStream, AsynchronousListenersGetEventsInOrderOnALaterTurn) {
  EventStream<int> stream(StreamDelivery::asynchronous);
  QList<int> first;
  QList<int> second;
  bool done = false;
  auto a = stream.listen([&](int value) { first.push_back(value); }, [&] { done = true; });
  auto b = std::make_unique<StreamSubscription>(stream.listen([&](int value) { second.push_back(value); }));
  stream.add(1);
  stream.add(2);
  EXPECT_TRUE(first.isEmpty());

  b.reset();  // cancelled before delivery: it receives nothing
  stream.close();
  EXPECT_FALSE(done);
  drainEvents();
  EXPECT_EQ(first, (QList<int>{1, 2}));
  EXPECT_TRUE(second.isEmpty());
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace zelk
