#pragma once
// Kills a store operation at the changes it makes to the disk and checks
// what the next start makes of each remainder.
//
// A fixture is built in `work/` (projects root `work/Projects`, with the
// registry inside it, and a second folder `work/Elsewhere`) and kept as a
// pristine copy. The crash child runs the operation once uncut, which counts
// its changes; then once per chosen change, killed just before it (and once
// killed right after the last). After each run the next start runs here,
// in this process, and the store must be as it was before the operation or
// as the uncut operation left it.
#include "crash_child_runner.h"
#include "next_start.h"
#include "project_store/project_package/project_package.h"
#include "store_state.h"
#include "support/fake_clock.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelk::testing {

// The states a crash of the operation may end in.
struct EndStates {
  StoreState before;
  StoreState after;
  // What the operation would have left had it not failed on purpose.
  std::optional<StoreState> unfailed{};
};

struct CrashPlan {
  QStringList arguments;  // for the crash child
  // What an uncut run ends with: "done", or the start of its error.
  QString outcome = QStringLiteral("done");
  // Keys that may be missing in a crashed run's state, e.g. a complete
  // backup the operation makes on its way.
  QRegularExpression optional{};
  // Whether the uncut operation leaves another state than the one before.
  bool changesState = true;
  // For an operation made to fail part-way: the same operation without the
  // failure. A crash before the failure may end where it would have ended.
  QStringList unfailed{};
  // For an operation that runs on what an earlier crash left: the end
  // states of that earlier operation.
  std::optional<EndStates> endStates{};
  // Whether a kill point that left the state before must also leave the
  // operation able to run again: run uncut on it, it ends in the state after.
  bool runsAgain = false;
};

class CrashHarness {
 public:
  // Kill points per operation at most; above that, a spread is chosen.
  static constexpr int kKillPointBudget = 20;

  CrashHarness();

  QString work() const { return m_work; }
  QString root() const { return m_work + QStringLiteral("/Projects"); }
  QString elsewhere() const { return m_work + QStringLiteral("/Elsewhere"); }
  const FakeClock& clock() const { return m_clock; }

  // Fixture building, at a fixed time.
  ProjectPackage createProject(const QString& folder, const QString& name);
  void registerProject(const ProjectPackage& package);
  // Changes the manifest's name, a database row, the assets and the
  // workspaces to content tagged `tag`; files of other tags are removed.
  void fillPayload(const ProjectPackage& package, const QString& tag);
  QString backUp(const ProjectPackage& package, const QString& type, const QString& note);

  // Keeps the current work folder as the state each run starts from.
  void keepAsPristine();
  void resetToPristine();

  ChildRun runChild(const QStringList& arguments, long killAt);
  StoreState stateAfterNextStart() const;
  NextStartReport nextStart() const;

  // The end states of `plan`, from the pristine fixture; fails the test
  // when either is not a sound store. `uncut` receives the uncut run.
  EndStates endStatesOf(const CrashPlan& plan, ChildRun* uncut = nullptr);
  // Leaves in the work folder what the operation leaves when killed at the
  // first change for which `where` holds; false when none does.
  bool crashAt(const CrashPlan& plan, const std::function<bool(const QString& change)>& where);

  // Runs the whole exploration and fails the test for every kill point
  // whose state is neither end state.
  void explore(const CrashPlan& plan);

  // Runs the operation uncut in power-cut mode (child/power_cut_recorder.h)
  // from the pristine fixture; answers its cuts in order. `run` receives
  // the run.
  QStringList powerCuts(const QStringList& arguments, ChildRun* run = nullptr);
  // Leaves in the work folder the tree the cut describes; answers what the
  // operation had called saved by then.
  QStringList restoreCut(const QString& cut);
  // At most `budget` cuts (all for 0): the first cut after each new claim,
  // where it was said saved last, and the final one always; the rest
  // spread evenly.
  static QStringList chooseCuts(const QStringList& cuts, int budget);

  // Every change when they fit the budget. Else every rename and link, the
  // first and last change of each run of makings or removals, the last
  // three changes and the point after them (spread evenly when even these
  // are too many), then as many of the other changes as still fit; of a
  // run of writes to one file only the first and the last count.
  static std::vector<long> chooseKillPoints(const QStringList& trace, long changes, int budget);

 private:
  StoreNames names() const;
  ChildRun uncutRun(const CrashPlan& plan);
  // Runs the operation uncut on what a kill left; empty when it ends as the
  // uncut operation did, else what went wrong.
  QString againFrom(const CrashPlan& plan, const EndStates& ends);
  // "rename <work>/a -> <work>/b" for a trace line "12 rename /.../a -> /.../b".
  QString describeChange(const QString& traceLine) const;

  QTemporaryDir m_dir;
  QString m_work;
  QString m_pristine;
  QString m_scratch;
  QStringList m_projectIds;
  FakeClock m_clock;
  std::unique_ptr<CrashChildRunner> m_child;
};

}  // namespace zelk::testing
