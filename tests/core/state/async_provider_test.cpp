/*
 * Tests providers whose values arrive later, driven by fake timers so that the loaders' delays
 * take no real time. The loaders depend on a chapter number; setting it makes what watches it load
 * again, drainEvents lets queued work run, and advancing the timers lets pending delays finish.
 * The tests therefore go through change, drain, advance, drain to make each state visible. The
 * global counters and the failure flag are shared with the loaders and reset before each test.
 */
#include "core/async/delay.h"
#include "core/errors.h"
#include "core/state/async_notifier.h"
#include "core/state/future_provider.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "core/state/provider_container.h"
#include "support/async/blocking_wait.h"
#include "support/async/fake_timer_source.h"

namespace zelk {
namespace {

using namespace std::chrono_literals;
using testing::blockingWait;
using testing::drainEvents;
using testing::FakeTimerSource;

struct Counts {
  int titleLoads = 0;
  int lengthBuilds = 0;
};
Counts counts;
bool loadsFail = false;

// Defaults to the system timers; the fixture overrides it, and without that the delays would run
// in real time and advance() would not end them.
const Provider<TimerSource*> timersProvider{"timersProvider", [](Ref) { return &TimerSource::system(); }};
const StateProvider<int> chapterProvider{"chapterProvider", [](Ref) { return 2; }};

// Both watches come before the wait, so a change during the delay already supersedes this load.
// titleLoads counts starts, superseded ones included, and loadsFail is read only after the delay,
// so its value at that moment decides.
QCoro::Task<QString> loadTitle(Ref ref) {
  ++counts.titleLoads;
  TimerSource* timers = ref.watch(timersProvider);
  const int chapter = ref.watch(chapterProvider);
  co_await async::delay(100ms, *timers);
  if (loadsFail) throw StateError(QStringLiteral("disk offline"));
  co_return QStringLiteral("chapter %1").arg(chapter);
}
const FutureProvider<QString> titleProvider{"titleProvider", loadTitle};

// Waits for the title's future instead of watching its state, so the title's arrival completes
// this build rather than starting another.
QCoro::Task<int> loadTitleLength(Ref ref) {
  ++counts.lengthBuilds;
  const QString title = co_await ref.watchFuture(titleProvider);
  co_return static_cast<int>(title.size());
}
const FutureProvider<int> titleLengthProvider{"titleLengthProvider", loadTitleLength};

QCoro::Task<QString> loadSceneName(Ref ref, QString sceneId) {
  co_await async::delay(10ms, *ref.read(timersProvider));
  co_return QStringLiteral("scene ") + sceneId;
}
const FutureProviderFamily<QString, QString> sceneNameProvider{"sceneNameProvider", loadSceneName,
                                                               {.autoDispose = true}};

class TitleController final : public AsyncNotifier<QString> {
 public:
  QCoro::Task<QString> build() override { return loadTitle(ref()); }

  QCoro::Task<void> rename(QString title) {
    // Held across the wait because the container may be disposed meanwhile; mounted() then has to
    // be asked on a live object, and a false answer drops the title.
    const auto alive = retain();
    co_await async::delay(10ms, *ref().read(timersProvider));
    if (!mounted()) co_return;
    setData(title);
  }
};
const AsyncNotifierProvider<TitleController> titleControllerProvider{"titleControllerProvider"};

// A value that counts its copies, as a whole project's rows would pay for
// each.
struct Rows {
  static inline int copies = 0;
  std::vector<int> ids;
  explicit Rows(std::vector<int> values = {}) : ids(std::move(values)) {}
  // Copying adds to the counter and moving does not, so the count shows real duplication of the
  // ids.
  Rows(const Rows& other) : ids(other.ids) { ++copies; }
  Rows(Rows&&) noexcept = default;
  Rows& operator=(const Rows& other) {
    ids = other.ids;
    ++copies;
    return *this;
  }
  Rows& operator=(Rows&&) noexcept = default;
  bool operator==(const Rows&) const = default;
};

QCoro::Task<Rows> loadRows(Ref ref) {
  const int chapter = ref.watch(chapterProvider);
  co_await async::delay(10ms, *ref.read(timersProvider));
  co_return Rows({chapter, chapter + 1});
}
const FutureProvider<Rows> rowsProvider{"rowsProvider", loadRows};

class AsyncProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    counts = Counts();
    loadsFail = false;
  }
  FakeTimerSource timers;
  // Declared after timers, whose address it is given: it is built later and destroyed first, so
  // the pointer stays valid for its whole life.
  ProviderContainer container{{timersProvider.overrideWithValue(&timers)}};
};

// Writes the state, then a kept value, then an error after "!". A reload thus reads "loading
// chapter 2", and one after a failure "loading !StateError: disk offline".
QString describe(const AsyncValue<QString>& state) {
  QString text = state.isLoading() ? "loading" : state.isError() ? "error" : "data";
  if (state.hasValue()) text += " " + *state.valueOrNull();
  if (state.hasError()) text += " !" + async::describeException(state.errorOrNull());
  return text;
}

TEST_F(AsyncProviderTest, AReloadKeepsThePreviousValueVisibleAndAStaleResultIsDropped) {
  QStringList states;
  ListenOptions options;
  options.fireImmediately = true;
  auto subscription = container.listen(
      titleProvider, [&](const AsyncValue<QString>& state) { states.push_back(describe(state)); }, options);
  timers.advance(100ms);
  drainEvents();
  EXPECT_EQ(states, (QStringList{"loading", "data chapter 2"}));

  container.notifier(chapterProvider)->set(3);
  // Lets the load for chapter 3 start, so that there is a late result to drop.
  drainEvents();
  container.notifier(chapterProvider)->set(4);  // supersedes the load for chapter 3
  drainEvents();
  timers.advance(100ms);
  drainEvents();
  EXPECT_EQ(states, (QStringList{"loading", "data chapter 2", "loading chapter 2", "data chapter 4"}));
  EXPECT_EQ(counts.titleLoads, 3);
}

TEST_F(AsyncProviderTest, AFailedLoadStaysFailedUntilInvalidatedAndTheReloadKeepsTheError) {
  loadsFail = true;
  QStringList states;
  // Without fireImmediately the first loading state is not reported, so the list begins with the
  // error.
  auto subscription = container.listen(titleProvider, [&](const AsyncValue<QString>& state) {
    states.push_back(describe(state));
  });
  timers.advance(100ms);
  drainEvents();
  EXPECT_THROW(blockingWait(container.future(titleProvider)), StateError);

  loadsFail = false;
  // The cause is gone and ten times the load's delay passes, yet the count stays at 1: a failed
  // load is not retried on its own.
  timers.advance(1000ms);
  drainEvents();
  EXPECT_EQ(counts.titleLoads, 1);

  container.invalidate(titleProvider);
  drainEvents();
  timers.advance(100ms);
  drainEvents();
  EXPECT_EQ(states, (QStringList{"error !StateError: disk offline", "loading !StateError: disk offline",
                                 "data chapter 2"}));
}

TEST_F(AsyncProviderTest, AwaitingAFutureFollowsNewComputationsNotEverySettledValue) {
  auto first = container.future(titleLengthProvider);
  timers.advance(100ms);
  EXPECT_EQ(blockingWait(std::move(first)), 9);  // "chapter 2"
  EXPECT_EQ(counts.lengthBuilds, 1);             // not rebuilt when the title arrived

  container.notifier(chapterProvider)->set(12);
  // Asked for before the drain, when the last settled length is still 9; the future must
  // nevertheless answer for chapter 12.
  auto second = container.future(titleLengthProvider);
  drainEvents();
  timers.advance(100ms);
  EXPECT_EQ(blockingWait(std::move(second)), 10);  // "chapter 12"
  EXPECT_EQ(counts.lengthBuilds, 2);
}

TEST_F(AsyncProviderTest, EveryReadListenerAndReloadSharesTheLoadedValueWithoutCopyingIt) {
  std::vector<const Rows*> heard;
  ListenOptions options;
  options.fireImmediately = true;
  auto subscription = container.listen(
      rowsProvider, [&](const AsyncValue<Rows>& state) { heard.push_back(state.valueOrNull()); }, options);
  timers.advance(10ms);
  drainEvents();
  // Reset after loading, so that only copies made by sharing the finished value are counted.
  Rows::copies = 0;

  const AsyncValue<Rows> first = container.read(rowsProvider);
  const AsyncValue<Rows> second = container.read(rowsProvider);
  ASSERT_TRUE(first.isData());
  // Compares addresses, not contents: both reads must point at one stored object.
  EXPECT_EQ(first.valueOrNull(), second.valueOrNull());
  EXPECT_EQ(first.valueOrNull(), heard.back());
  EXPECT_EQ(first, second);

  // A reload shows the same value while it runs, then the new one.
  container.notifier(chapterProvider)->set(7);
  drainEvents();
  const AsyncValue<Rows> reloading = container.read(rowsProvider);
  EXPECT_TRUE(reloading.isLoading());
  EXPECT_EQ(reloading.valueOrNull(), first.valueOrNull());
  timers.advance(10ms);
  drainEvents();
  EXPECT_EQ(container.read(rowsProvider).requireValue().ids, (std::vector<int>{7, 8}));
  EXPECT_EQ(first.requireValue().ids, (std::vector<int>{2, 3}));
  EXPECT_EQ(Rows::copies, 0);

  // Awaiting the value hands out one copy of its own.
  EXPECT_EQ(blockingWait(container.future(rowsProvider)).ids, (std::vector<int>{7, 8}));
  EXPECT_EQ(Rows::copies, 1);
}

TEST_F(AsyncProviderTest, AnAsyncNotifierLoadsChangesAndIsRebuiltByItsDependencies) {
  auto subscription = container.listen(titleControllerProvider, [](const AsyncValue<QString>&) {});
  EXPECT_TRUE(container.read(titleControllerProvider).isLoading());
  timers.advance(100ms);
  drainEvents();
  EXPECT_EQ(describe(container.read(titleControllerProvider)), "data chapter 2");

  auto controller = container.notifier(titleControllerProvider);
  auto renaming = controller->rename("Prolog");
  // The fake time has to move before the blocking wait, since nothing else would end the delay.
  timers.advance(10ms);
  blockingWait(std::move(renaming));
  EXPECT_EQ(describe(container.read(titleControllerProvider)), "data Prolog");

  container.notifier(chapterProvider)->set(5);
  drainEvents();
  // The renamed value, not the loaded one, is what stays visible during the rebuild.
  EXPECT_EQ(describe(container.read(titleControllerProvider)), "loading Prolog");
  timers.advance(100ms);
  drainEvents();
  EXPECT_EQ(describe(container.read(titleControllerProvider)), "data chapter 5");
  EXPECT_EQ(container.notifier(titleControllerProvider), controller);
}

TEST_F(AsyncProviderTest, DisposalEndsWaitsAndDropsLateResults) {
  auto scene = container.future(sceneNameProvider("s1"));
  timers.advance(10ms);
  EXPECT_EQ(blockingWait(std::move(scene)), "scene s1");
  drainEvents();
  EXPECT_FALSE(container.exists(sceneNameProvider("s1")));  // nobody watches it any more

  auto waiting = container.future(titleProvider);
  auto renaming = container.notifier(titleControllerProvider)->rename("late");
  container.dispose();
  // Disposal ends the pending wait with an error; the title load would otherwise need 100 ms of
  // fake time that has not passed.
  EXPECT_THROW(blockingWait(std::move(waiting)), StateError);
  timers.advance(1000ms);
  blockingWait(std::move(renaming));  // finds its notifier unmounted and stops
}

}  // namespace
}  // namespace zelk
