/*
 * Checks the rules by which a ProviderContainer builds, caches, refreshes and disposes provider
 * values. The providers are constants at namespace scope and hold no values: each container keeps
 * its own, so one test can give two containers different results. Their functions capture nothing
 * and report through the global builds record, where a test can tell a fresh run from a cached
 * value. Most tests follow one path: read or listen, change sourceProvider through its notifier,
 * then read again or drain the event loop. Scheduled refreshes and automatic disposal show only
 * after that drain, while a read pulls a pending change through at once.
 */
#include "core/errors.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "core/state/provider_container.h"
#include "support/async/blocking_wait.h"

namespace zelk {
namespace {

using testing::drainEvents;

// The counters rise inside provider functions, so an unchanged number proves that a cached value
// was served. labelDisposals adds up the dispose callbacks of all labelFamily members, and log
// keeps the order of events where a count would not be enough.
struct BuildCounts {
  int doubled = 0;
  int parity = 0;
  int parityLabel = 0;
  int loudUser = 0;
  int flaky = 0;
  int labels = 0;
  int labelDisposals = 0;
  QStringList log;
};
BuildCounts builds;
// Switches flakyProvider between throwing and returning. It is a plain global, not a watched
// provider, so flipping it triggers no rebuild.
bool flakyFails = true;

const StateProvider<int> sourceProvider{"sourceProvider", [](Ref) { return 2; }};

const Provider<int> doubledProvider{"doubledProvider", [](Ref ref) {
                                      ++builds.doubled;
                                      return ref.watch(sourceProvider) * 2;
                                    }};

// Turns many source values into two results: going from 2 to 4 reruns this function, but the
// result stays true.
const Provider<bool> parityProvider{"parityProvider", [](Ref ref) {
                                      ++builds.parity;
                                      return ref.watch(sourceProvider) % 2 == 0;
                                    }};

const Provider<QString> parityLabelProvider{"parityLabelProvider", [](Ref ref) {
                                              ++builds.parityLabel;
                                              return ref.watch(parityProvider) ? QStringLiteral("even")
                                                                               : QStringLiteral("odd");
                                            }};

// Computes the same value as parityProvider, but alwaysNotify passes an equal result on to
// dependents as well.
const Provider<bool> loudParityProvider{
    "loudParityProvider", [](Ref ref) { return ref.watch(sourceProvider) % 2 == 0; }, {.alwaysNotify = true}};

// Ignores the watched value and returns its own run number, so a read shows directly how often it
// was rebuilt.
const Provider<int> loudUserProvider{"loudUserProvider", [](Ref ref) {
                                       ref.watch(loudParityProvider);
                                       return ++builds.loudUser;
                                     }};

const Provider<int> flakyProvider{"flakyProvider", [](Ref ref) -> int {
                                    ++builds.flaky;
                                    // The watch comes before the throw, so a failing run has also
                                    // asked for its source.
                                    const int source = ref.watch(sourceProvider);
                                    if (flakyFails) throw StateError(QStringLiteral("offline"));
                                    return source;
                                  }};

const ProviderFamily<QString, int> labelFamily{"labelFamily",
                                               [](Ref ref, int id) {
                                                 ++builds.labels;
                                                 // Registered anew in each build, so every disposed
                                                 // member adds one to the count.
                                                 ref.onDispose([] { ++builds.labelDisposals; });
                                                 return QStringLiteral("label %1").arg(id);
                                               },
                                               {.autoDispose = true}};

// The counterpart of labelFamily without autoDispose: a member stays after a single read, with no
// listener.
const ProviderFamily<QString, int> keptLabelFamily{"keptLabelFamily",
                                                   [](Ref, int id) { return QStringLiteral("kept %1").arg(id); }};

// An auto-disposed provider that only another auto-disposed one watches.
const Provider<int> innerTransientProvider{"innerTransientProvider", [](Ref) { return 1; }, {.autoDispose = true}};
const Provider<int> outerTransientProvider{
    "outerTransientProvider", [](Ref ref) { return ref.watch(innerTransientProvider) + 1; }, {.autoDispose = true}};

// Uses listen instead of watch: a new source value calls the callback and logs "heard", but does
// not run the function again.
const Provider<int> listeningProvider{"listeningProvider", [](Ref ref) {
                                        builds.log.push_back(QStringLiteral("build"));
                                        ref.listen(sourceProvider, [](int value) {
                                          builds.log.push_back(QStringLiteral("heard %1").arg(value));
                                        });
                                        ref.onDispose([] { builds.log.push_back(QStringLiteral("dispose")); });
                                        return 0;
                                      }};

// Declared ahead because the two providers refer to each other. The lambdas call the accessor
// functions only when a container builds the value, so constructing one static never enters the
// construction of the other.
const Provider<int>& cycleA();
const Provider<int>& cycleB() {
  static const Provider<int> provider{"cycleB", [](Ref ref) { return ref.watch(cycleA()) + 1; }};
  return provider;
}
const Provider<int>& cycleA() {
  static const Provider<int> provider{"cycleA", [](Ref ref) { return ref.watch(cycleB()) + 1; }};
  return provider;
}

class CounterController : public Notifier<int> {
 public:
  // Watching the source makes a source change rebuild the state: 2 gives 200 and 3 gives 300,
  // replacing whatever increment() had set.
  int build() override { return ref().watch(sourceProvider) * 100; }
  virtual void increment() { setState(state() + 1); }
};
// Watches nothing and starts at -1, a value the real build cannot give for the sources used here.
// increment() is inherited, so the override test also covers changing a substituted notifier.
class FakeCounterController final : public CounterController {
 public:
  int build() override { return -1; }
};
// autoDispose lets a test end the notifier's life by closing its only subscription.
const NotifierProvider<CounterController> counterProvider{"counterProvider", {.autoDispose = true}};

class ProviderContainerTest : public ::testing::Test {
 protected:
  // The record and the switch are globals shared by all tests in this program, so without this
  // reset the counts would depend on which tests ran before.
  void SetUp() override {
    builds = BuildCounts();
    flakyFails = true;
  }
};

TEST_F(ProviderContainerTest, ADependentIsRecomputedOnlyWhenAWatchedValueChanges) {
  ProviderContainer container;
  EXPECT_EQ(container.read(doubledProvider), 4);
  EXPECT_EQ(container.read(doubledProvider), 4);
  // Two reads, one run: the second read got the cached 4.
  EXPECT_EQ(builds.doubled, 1);

  // Declared before the subscription, so the list captured by reference outlives it. The callback
  // is not called for the current value: 4 never appears in the list.
  QList<int> heard;
  auto subscription = container.listen(doubledProvider, [&](int value) { heard.push_back(value); });
  container.notifier(sourceProvider)->set(3);
  container.notifier(sourceProvider)->set(5);
  drainEvents();
  EXPECT_EQ(heard, QList<int>{10});  // both changes in one turn: one refresh
  EXPECT_EQ(builds.doubled, 2);

  container.notifier(sourceProvider)->set(5);  // equal: nobody hears of it
  drainEvents();
  EXPECT_EQ(heard, QList<int>{10});
  EXPECT_EQ(builds.doubled, 2);

  // Read without waiting for the event loop: the change is pulled through.
  container.notifier(sourceProvider)->set(6);
  EXPECT_EQ(container.read(doubledProvider), 12);
  // The read itself also notified the listener; no drain was needed for 12 to arrive.
  EXPECT_EQ(heard, (QList<int>{10, 12}));
}

TEST_F(ProviderContainerTest, AnEqualIntermediateStateStopsTheRebuildUnlessItAlwaysNotifies) {
  ProviderContainer container;
  EXPECT_EQ(container.read(parityLabelProvider), "even");
  EXPECT_EQ(container.read(loudUserProvider), 1);

  // From 2 to 4 parityProvider must run again to learn that its result is still true. The label
  // then keeps its single build, while loudUserProvider, behind alwaysNotify, goes from 1 to 2.
  container.notifier(sourceProvider)->set(4);
  EXPECT_EQ(container.read(parityLabelProvider), "even");
  EXPECT_EQ(builds.parity, 2);
  EXPECT_EQ(builds.parityLabel, 1);
  EXPECT_EQ(container.read(loudUserProvider), 2);

  // 7 is odd, so the parity really changes and the label is built a second time.
  container.notifier(sourceProvider)->set(7);
  EXPECT_EQ(container.read(parityLabelProvider), "odd");
  EXPECT_EQ(builds.parityLabel, 2);
}

TEST_F(ProviderContainerTest, AFailedProviderStaysFailedUntilInvalidatedOrADependencyChanges) {
  ProviderContainer container;
  // The first run throws, and the container keeps that failure as the provider's state.
  EXPECT_THROW(container.read(flakyProvider), StateError);
  QStringList errors;
  ListenOptions options;
  // Hands the stored error to the new listener at once. This does not run the provider again, as
  // the build count of 1 further down shows.
  options.fireImmediately = true;
  options.onError = [&](std::exception_ptr error) { errors.push_back(async::describeException(error)); };
  auto subscription = container.listen(flakyProvider, [](int) {}, options);
  EXPECT_EQ(errors, QStringList{"StateError: offline"});

  flakyFails = false;  // the cause is gone, but nothing retries on its own
  drainEvents();
  EXPECT_THROW(container.read(flakyProvider), StateError);
  EXPECT_EQ(builds.flaky, 1);

  // Invalidating discards the stored failure, and the next read runs the function again, now
  // returning the source's 2.
  container.invalidate(flakyProvider);
  EXPECT_EQ(container.read(flakyProvider), 2);
  EXPECT_EQ(builds.flaky, 2);

  // The subscription is still open, so the drain alone reruns the provider without a read. That
  // third run fails, and the listener hears a second error.
  flakyFails = true;
  container.notifier(sourceProvider)->set(9);
  drainEvents();
  EXPECT_EQ(builds.flaky, 3);
  EXPECT_EQ(errors, (QStringList{"StateError: offline", "StateError: offline"}));
}

TEST_F(ProviderContainerTest, AFamilyMemberIsDisposedWhenItsLastListenerGoesAndRebuiltOnTheNextWatch) {
  ProviderContainer container;
  // Two separate subscriptions to one member: closing the first must not dispose what the second
  // still uses.
  auto first = container.listen(labelFamily(1), [](const QString&) {});
  auto second = container.listen(labelFamily(1), [](const QString&) {});
  EXPECT_EQ(container.read(labelFamily(1)), "label 1");
  EXPECT_EQ(container.read(labelFamily(2)), "label 2");
  EXPECT_EQ(builds.labels, 2);  // equal arguments share one member

  drainEvents();
  EXPECT_TRUE(container.exists(labelFamily(1)));
  EXPECT_FALSE(container.exists(labelFamily(2)));  // read once, never watched

  first.close();
  drainEvents();
  EXPECT_TRUE(container.exists(labelFamily(1)));
  second.close();
  drainEvents();
  EXPECT_FALSE(container.exists(labelFamily(1)));
  // One disposal for member 2, which was only read, and one for member 1 after its second
  // subscription closed.
  EXPECT_EQ(builds.labelDisposals, 2);

  auto again = container.listen(labelFamily(1), [](const QString&) {});
  // Listening builds the member at once; no drain is needed before the third build is counted.
  EXPECT_EQ(builds.labels, 3);

  // Kept for the container's life: no listener needed.
  EXPECT_EQ(container.read(keptLabelFamily(1)), "kept 1");
  drainEvents();
  EXPECT_TRUE(container.exists(keptLabelFamily(1)));

  // A chain of auto-disposed providers goes as a whole.
  auto outer = container.listen(outerTransientProvider, [](int) {});
  EXPECT_EQ(container.read(outerTransientProvider), 2);
  drainEvents();
  EXPECT_TRUE(container.exists(innerTransientProvider));
  outer.close();
  // One drain is enough for both: disposing the outer provider ends the only watch on the inner
  // one.
  drainEvents();
  EXPECT_FALSE(container.exists(outerTransientProvider));
  EXPECT_FALSE(container.exists(innerTransientProvider));
}

TEST_F(ProviderContainerTest, OverridesReplaceProvidersFamiliesAndNotifiersInOneContainer) {
  ProviderContainer plain;
  // Covers four kinds of override: a fixed value, a whole family, a single family member and a
  // notifier's factory.
  ProviderContainer overridden({sourceProvider.overrideWithValue(10),
                                labelFamily.overrideWith([](Ref, int id) { return QStringLiteral("fake %1").arg(id); }),
                                keptLabelFamily(7).overrideWithValue("seven"),
                                counterProvider.overrideWith([] { return std::make_shared<FakeCounterController>(); })});
  // doubledProvider itself is not overridden; it sees the replaced source, 10 * 2 = 20.
  EXPECT_EQ(overridden.read(doubledProvider), 20);
  EXPECT_EQ(overridden.read(labelFamily(3)), "fake 3");
  EXPECT_EQ(overridden.read(keptLabelFamily(7)), "seven");
  // The override for argument 7 leaves the other members of the family on the original function.
  EXPECT_EQ(overridden.read(keptLabelFamily(8)), "kept 8");
  EXPECT_EQ(overridden.read(counterProvider), -1);
  overridden.notifier(counterProvider)->increment();
  // The inherited increment() works on the fake's state: -1 + 1 = 0.
  EXPECT_EQ(overridden.read(counterProvider), 0);

  // The other container still gives the original results, 2 * 2 = 4 and 2 * 100 = 200, so
  // overrides do not leak through the shared constants.
  EXPECT_EQ(plain.read(doubledProvider), 4);
  EXPECT_EQ(plain.read(labelFamily(3)), "label 3");
  EXPECT_EQ(plain.read(counterProvider), 200);
}

TEST_F(ProviderContainerTest, ANotifierKeepsItsObjectAcrossRebuildsAndRefusesChangesOnceDisposed) {
  ProviderContainer container;
  QList<int> heard;
  auto subscription = container.listen(counterProvider, [&](int value) { heard.push_back(value); });
  // Kept past the provider's disposal on purpose, to check how the object behaves afterwards.
  auto counter = container.notifier(counterProvider);
  counter->increment();
  EXPECT_EQ(heard, QList<int>{201});  // a notifier's change is heard at once

  container.notifier(sourceProvider)->set(3);
  drainEvents();
  // The rebuild calls build() on the same object. It starts the state over at 3 * 100 = 300, so
  // the earlier increment is gone.
  EXPECT_EQ(container.notifier(counterProvider), counter);
  EXPECT_EQ(heard, (QList<int>{201, 300}));

  subscription.close();
  drainEvents();
  EXPECT_FALSE(container.exists(counterProvider));
  EXPECT_FALSE(counter->mounted());
  EXPECT_THROW(counter->increment(), StateError);
}

TEST_F(ProviderContainerTest, ListenersAndDisposeCallbacksBelongToOneBuild) {
  ProviderContainer container;
  container.read(listeningProvider);
  // Ends the first build: its dispose callback is logged before the second "build", and its
  // listener on the source goes with it. A listener left behind would log "heard 8" twice.
  container.invalidate(listeningProvider);
  container.read(listeningProvider);
  container.notifier(sourceProvider)->set(8);
  EXPECT_EQ(builds.log, (QStringList{"build", "dispose", "build", "heard 8"}));
}

// Reading cycleA builds cycleB, which asks for cycleA while that is still being built. The
// container has to notice this and throw instead of recursing.
TEST_F(ProviderContainerTest, ACycleIsAnErrorNotAHang) {
  ProviderContainer container;
  try {
    container.read(cycleA());
    ADD_FAILURE() << "no error";
  } catch (const StateError& error) {
    EXPECT_TRUE(error.message().startsWith("Circular dependency")) << error.message().toStdString();
  }
}

TEST_F(ProviderContainerTest, DisposingTheContainerDisposesEveryProvider) {
  ProviderContainer container;
  container.read(listeningProvider);
  container.read(keptLabelFamily(1));
  // Called explicitly rather than left to the destructor, so the log and the refused read can be
  // checked while the object still exists.
  container.dispose();
  EXPECT_EQ(builds.log, (QStringList{"build", "dispose"}));
  EXPECT_THROW(container.read(sourceProvider), StateError);
}

}  // namespace
}  // namespace zelk
